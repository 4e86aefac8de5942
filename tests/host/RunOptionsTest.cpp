/*
 * Runs the screen size parser over a table of accepted and refused texts, checking the parsed size
 * for the former and a non-empty error message for the latter.
 */
#include <gtest/gtest.h>

#include <optional>

#include "host/web/RunOptions.h"

namespace {

TEST(RunOptionsTest, ScreenSizes) {
    struct Case {
        const char* text;
        std::optional<platform::CGSize> size;
    };
    // The rows pin the bounds: 4000 and 100 pass, 4001 and 99 do not. The twenty-digit width would
    // overflow a 64-bit integer and must be refused, not wrapped.
    const Case cases[] = {
        {"375x667", platform::CGSize{375, 667}},
        {"320x568", platform::CGSize{320, 568}},
        {"4000x100", platform::CGSize{4000, 100}},
        {"99x667", std::nullopt},
        {"375x4001", std::nullopt},
        {"375X667", std::nullopt},
        {"375x", std::nullopt},
        {"x667", std::nullopt},
        {"375x667x2", std::nullopt},
        {"-375x667", std::nullopt},
        {"375.5x667", std::nullopt},
        {" 375x667", std::nullopt},
        {"99999999999999999999x667", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        // Fresh for each row, so an earlier message cannot satisfy the check below.
        std::string error;
        const auto size = host::web::parseScreenSize(c.text, error);
        EXPECT_EQ(size.has_value(), c.size.has_value()) << c.text;
        if (size && c.size) {
            EXPECT_EQ(size->width, c.size->width) << c.text;
            EXPECT_EQ(size->height, c.size->height) << c.text;
        }
        if (!size) {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
}

}  // namespace
