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
#include "platform/Console.h"
#include "platform/JsonValue.h"
#include "platform/NSBundle.h"

namespace browsetest {

namespace fs = std::filesystem;

inline platform::JsonValue parsed(std::string_view json) {
    platform::JsonParseResult result = platform::JsonValue::parse(json);
    EXPECT_TRUE(result.value.has_value()) << json << ": " << result.error;
    return result.value ? *result.value : platform::JsonValue{};
}

// A temporary directory removed with the fixture.
class TemporaryDirectory {
public:
    explicit TemporaryDirectory(std::string_view label)
        : path_(fs::temp_directory_path() /
                ("lendrobe-" + std::string(label) + "-" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    fs::path write(const std::string& name, std::string_view content) const {
        fs::path file = path_ / name;
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

private:
    fs::path path_;
};

// Fresh app and browse state, the key lists filled as the browse screen fills them, and the
// console captured.
class BrowseTest : public ::testing::Test {
protected:
    BrowseTest() : console_([this](std::string_view line) { lines.emplace_back(line); }) {
        model::resetAppState();
        browse::resetBrowseState();
        browse::fillKeyLists();
        browse::sizeIndex() = browse::kAllSizesIndex;
    }
    ~BrowseTest() override {
        browse::resetBrowseState();
        model::resetAppState();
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
