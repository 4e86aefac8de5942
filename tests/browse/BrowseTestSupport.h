#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "browse/BrowseState.h"
#include "model/AppState.h"
#include "platform/foundation/Console.h"
#include "platform/json/JsonValue.h"
#include "platform/foundation/NSBundle.h"
#include "shell/AppClasses.h"
#include "tests/support/TempDir.h"

namespace browsetest {

namespace fs = std::filesystem;

inline platform::JsonValue parsed(std::string_view json) {
    platform::JsonParseResult result = platform::JsonValue::parse(json);
    EXPECT_TRUE(result.value.has_value()) << json << ": " << result.error;
    return result.value ? *result.value : platform::JsonValue{};
}

using TemporaryDirectory = testsupport::TempDir;

// Fresh app and browse state, the key lists filled as the browse screen fills them, and the
// console captured.
class BrowseTest : public ::testing::Test {
protected:
    BrowseTest() : console_([this](std::string_view line) { lines.emplace_back(line); }) {
        shell::resetAppValues();
        browse::fillKeyLists();
        browse::sizeIndex() = browse::kAllSizesIndex;
    }
    ~BrowseTest() override {
        shell::resetAppValues();
        platform::NSBundle::setMainBundleDirectory({});
    }

    std::vector<std::string> lines;

private:
    platform::ScopedConsoleSink console_;
};

// The "item_id" integer views of the shown items, in order (-1 for an item without one).
inline std::vector<long long> shownIds() {
    std::vector<long long> ids;
    for (const platform::JsonValue& item : browse::shownItems()) {
        ids.push_back(item["item_id"].integerValue().value_or(-1));
    }
    return ids;
}

}  // namespace browsetest
