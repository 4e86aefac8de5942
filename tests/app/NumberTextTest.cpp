/*
 * Pins down how numbers turn into text and back: the platform's double format and parser, the
 * stricter price reader for the form, and the price and distance labels built for the screens. The
 * tests are tables of input and exact expected result, with no shared state, so they can run in
 * any order. Read together they show the layering: the parser takes signs, exponents, hex and
 * infinities, while the price reader refuses them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "browse/DistanceText.h"
#include "browse/PriceText.h"
#include "closet/DetailContent.h"
#include "closet/NewItem.h"
#include "platform/foundation/NumberText.h"

namespace {

using Limits = std::numeric_limits<double>;

// The text uses as few digits as still identify the double, with ".0" on whole values. Plain
// notation runs from 0.0001 up to 2^53 in size; outside that an exponent of at least two digits is
// used. The double after 2^53 is 2^53 + 2, since the odd number between cannot be represented, so
// the two rows sit right at the switch. NaN loses its sign, but zero keeps it.
TEST(FormatDouble, WritesDoublesAsThePlatformDoes) {
    const double twoTo53 = 9007199254740992.0;
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {5.0, "5.0"},
        {12.0, "12.0"},
        {100.0, "100.0"},
        {-7.25, "-7.25"},
        {12.5, "12.5"},
        {0.5, "0.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123456789.125, "123456789.125"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {-1.5e-7, "-1.5e-07"},
        {twoTo53, "9007199254740992.0"},
        {twoTo53 + 2.0, "9.007199254740994e+15"},
        {1e16, "1e+16"},
        {-1e16, "-1e+16"},
        {1.5e20, "1.5e+20"},
        {1e100, "1e+100"},
        {Limits::max(), "1.7976931348623157e+308"},
        {Limits::denorm_min(), "5e-324"},
        {Limits::infinity(), "inf"},
        {-Limits::infinity(), "-inf"},
        {Limits::quiet_NaN(), "nan"},
        {-Limits::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::formatDouble(c.value), c.text) << c.text;
    }
}

TEST(FormatDouble, PlainTextsReadBackExactly) {
    for (double value : {0.1, 2.675, 1e15 + 0.5, 1234.5678, 0.000123, 4503599627370497.0}) {
        const std::string text = platform::formatDouble(value);
        // Compared exactly, not within a tolerance: a single lost digit in the text would give a
        // neighbouring double and fail.
        EXPECT_EQ(std::stod(text), value) << text;
    }
}

// Hex text carries a binary exponent: "0x1.8p1" is 1.5 times 2, so 3. Leading zeros do not mean
// octal, and a point needs digits on one side only.
TEST(ParseDouble, AcceptsWhatDoubleFromTextAccepts) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"12.50", 12.5},  {"12", 12.0},      {"+1.5", 1.5},     {"-3", -3.0},
        {"1e5", 1e5},     {"1E-2", 0.01},    {".5", 0.5},       {"5.", 5.0},
        {"0x1p3", 8.0},   {"0x1.8p1", 3.0},  {"0X10", 16.0},    {"007", 7.0},
    };
    for (const auto& c : cases) {
        auto parsed = platform::parseDouble(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.value) << c.text;
    }
}

// A number too large for a double is not refused but becomes infinity, so callers needing a finite
// value must check for it themselves. NaN differs from itself, hence isnan instead of an equality
// check.
TEST(ParseDouble, ReadsInfinitiesAndNotANumber) {
    EXPECT_EQ(platform::parseDouble("inf"), Limits::infinity());
    EXPECT_EQ(platform::parseDouble("-Infinity"), -Limits::infinity());
    EXPECT_EQ(platform::parseDouble("1e400"), Limits::infinity());
    auto nan = platform::parseDouble("nan");
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
}

TEST(ParseDouble, RefusesTextThatIsNotOnlyANumber) {
    // The explicit length keeps the NUL inside the string; built from the literal alone it would
    // end at "1" and be a valid number. It is checked apart from the loop because the list there
    // holds plain char pointers, which would lose the length.
    const std::string withNul("1\0", 2);
    for (std::string text : {"", " 1", "1 ", "\t1", "1\n", "1.2mi", "$5", "abc", "1,5", "+", "-",
                             "e5", "1e", "0x", "--1", "1..2", "５"}) {
        EXPECT_FALSE(platform::parseDouble(text).has_value()) << '"' << text << '"';
    }
    EXPECT_FALSE(platform::parseDouble(withNul).has_value());
}

// What a person may type as a daily price, and what is refused with the price message.
TEST(ReadPrice, TakesPlainDecimalPricesUpToTheHighest) {
    struct Case {
        const char* text;
        std::optional<double> price;
    } cases[] = {
        {"12.50", 12.5},
        {"12", 12.0},
        {"0", 0.0},
        {"4.5", 4.5},
        {".5", 0.5},
        {"7.", 7.0},
        {"12,50", 12.5},
        {" 12 ", 12.0},
        {"\t12\t", 12.0},
        {"$5", 5.0},
        {" $ 5.25 ", 5.25},
        {"100000", 100000.0},
        {"0100", 100.0},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"0x10", std::nullopt},
        {"0x1p-1", std::nullopt},
        {"1e308", std::nullopt},
        {"1e2", std::nullopt},
        {"100000.01", std::nullopt},
        {"1,000.50", std::nullopt},
        {"12.5.0", std::nullopt},
        {"5$", std::nullopt},
        {"$$5", std::nullopt},
        {"5 5", std::nullopt},
        {".", std::nullopt},
        {"$", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"twelve", std::nullopt},
        {"\xef\xbc\x95", std::nullopt},  // a full-width digit five
        {"999999999999999999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(closet::readPrice(c.text), c.price) << '"' << c.text << '"';
    }
    // Four hundred nines exceed what a double can hold, so the reader must refuse them rather than
    // hand on an infinite price.
    EXPECT_FALSE(closet::readPrice(std::string(400, '9')).has_value());
}

// One price reads the same on every screen: the closet writes the platform's double text, the
// browse screens the same text without a ".0" on whole prices.
TEST(PriceText, ClosetAndBrowseAgreeOnEveryPrice) {
    struct Case {
        double price;
        const char* closet;
        const char* browse;
    } cases[] = {
        {5.0, "$5.0/day", "$5/day"},
        {12.0, "$12.0/day", "$12/day"},
        {0.0, "$0.0/day", "$0/day"},
        {-3.0, "$-3.0/day", "$-3/day"},
        {3.5, "$3.5/day", "$3.5/day"},
        {12.5, "$12.5/day", "$12.5/day"},
        {0.5, "$0.5/day", "$0.5/day"},
        {8.75, "$8.75/day", "$8.75/day"},
        {0.00001, "$1e-05/day", "$1e-05/day"},
        {9007199254740992.0, "$9007199254740992.0/day", "$9007199254740992/day"},
        {1e20, "$1e+20/day", "$1e+20/day"},
        {1.7976931348623157e308, "$1.7976931348623157e+308/day", "$1.7976931348623157e+308/day"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(closet::dailyPriceText(c.price), c.closet) << c.closet;
        EXPECT_EQ(browse::dailyPriceText(c.price), c.browse) << c.browse;
    }
}

// Only an ending of space plus "mi" counts as the unit already being there. "2mi" lacks the space
// and "3 mix" goes on after it, so both get the suffix, and an empty distance becomes " mi".
TEST(WithMilesSuffix, AddsTheUnitOnce) {
    struct Case {
        const char* distance;
        const char* shown;
    } cases[] = {
        {"1.2", "1.2 mi"}, {"1.2 mi", "1.2 mi"}, {"", " mi"},
        {"mi", "mi mi"},   {"3 mix", "3 mix mi"}, {"2mi", "2mi mi"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(browse::withMilesSuffix(c.distance), c.shown) << c.distance;
    }
}

}  // namespace
