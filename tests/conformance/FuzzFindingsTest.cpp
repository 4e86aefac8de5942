// Inputs the fuzz targets (tests/fuzz) found faults with, kept as plain regression cases so
// the normal and the sanitizer builds check them on every run.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/json/JsonValue.h"
#include "platform/storyboard/StoryboardContext.h"
#include "platform/storyboard/StoryboardDocument.h"

namespace {

// An empty view with no storage: the tree reader refused it only after handing a null pointer
// to memcpy (undefined behaviour, reported by UBSan).
TEST(FuzzFindings, TreeReaderRefusesAnEmptyViewWithoutStorage) {
    const platform::JsonParseResult parsed = platform::JsonValue::parse(std::string_view());
    EXPECT_FALSE(parsed.value.has_value());
    EXPECT_FALSE(parsed.error.empty());
}

// A number too large for a double made the storyboard parser throw the JSON library's own
// out-of-range exception instead of a storyboard error naming the storyboard.
TEST(FuzzFindings, StoryboardNumberOverflowIsAStoryboardError) {
    const std::string texts[] = {
        R"({"initialScene": "a", "scenes": [{"id": "a", "class": "UIViewController", "view": {"frame": [0, 0, 301e308, 1]}}]})",
        R"({"scenes": -1e999})",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        try {
            platform::parseStoryboard(text, "Overflow", "Overflow.storyboard.json");
            ADD_FAILURE() << "parsed";
        } catch (const platform::StoryboardError& error) {
            EXPECT_NE(std::string(error.what()).find("Overflow"), std::string::npos) << error.what();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "not a storyboard error: " << error.what();
        }
    }
}

}  // namespace
