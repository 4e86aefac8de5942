/*
 * Pins down the text rules that searching, filtering and distance sorting rest on: lower casing,
 * canonical equivalence, splitting at spaces, reading a distance, and printing search words. Most
 * tests run a table of inputs and exact results. Non-ASCII text is spelled as UTF-8 bytes, so the
 * cases don't depend on the encoding the compiler assumes for the source.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "browse/CatalogueQuery.h"
#include "browse/DistanceNumber.h"
#include "browse/TextMatching.h"

namespace {

// Lower casing can change the length in bytes, so offsets into the original don't carry over: İ
// goes from two bytes to three, the Kelvin sign from three to one. Sigma also depends on its place
// in the word, so mapping one character at a time is not enough.
TEST(TextRules, LowerCasingIsFullAndLocaleIndependent) {
    struct Case {
        const char* text;
        const char* lower;
    } cases[] = {
        {"Red SHIRT", "red shirt"},
        {"", ""},
        {"a1-B2, C!", "a1-b2, c!"},
        {"\xc4\xb0stanbul", "i\xcc\x87stanbul"},                  // İ -> i + combining dot
        {"I\xc4\xb1", "i\xc4\xb1"},                               // I -> i, dotless ı stays
        {"\xce\xa3\xce\x91\xce\xa3", "\xcf\x83\xce\xb1\xcf\x82"},  // ΣΑΣ -> σας (final sigma)
        {"\xce\xa3\xce\x91\xce\xa3 \xce\xa3\xce\x91",
         "\xcf\x83\xce\xb1\xcf\x82 \xcf\x83\xce\xb1"},            // ΣΑΣ ΣΑ -> σας σα
        {"\xc3\x89T\xc3\x89", "\xc3\xa9t\xc3\xa9"},                // ÉTÉ -> été
        {"\xe2\x84\xaa", "k"},                                     // KELVIN SIGN -> k
    };
    for (const Case& c : cases) EXPECT_EQ(browse::lowerCased(c.text), c.lower) << c.text;
}

TEST(TextRules, CanonicalFormMakesEquivalentTextsEqual) {
    const std::string precomposed = "caf\xc3\xa9";     // é
    const std::string decomposed = "cafe\xcc\x81";     // e + combining acute
    EXPECT_EQ(browse::canonicalForm(precomposed), browse::canonicalForm(decomposed));
    // The form is the composed one: e and its accent become the single character é.
    EXPECT_EQ(browse::canonicalForm(decomposed), precomposed);
    EXPECT_EQ(browse::canonicalForm("shirt"), "shirt");
    // Canonical, not compatibility, equivalence: the "fi" ligature stays itself.
    EXPECT_EQ(browse::canonicalForm("\xef\xac\x81"), "\xef\xac\x81");
    // Combining marks in either order are the same text.
    EXPECT_EQ(browse::canonicalForm("a\xcc\x81\xcc\xa3"), browse::canonicalForm("a\xcc\xa3\xcc\x81"));
}

// Each space ends a word, so n spaces give n + 1 words: two spaces between red and shirt leave an
// empty word in the middle. Tabs and commas stay inside their word.
TEST(TextRules, WordsAtSingleSpacesKeepEmptyWords) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"red shirt", {"red", "shirt"}},
        {"", {""}},
        {" ", {"", ""}},
        {" red", {"", "red"}},
        {"red  shirt", {"red", "", "shirt"}},
        {"red ", {"red", ""}},
        {"shirt, blue", {"shirt,", "blue"}},
        {"tab\tinside", {"tab\tinside"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words;
        for (std::string_view word : browse::wordsAtSpaces(c.text)) words.emplace_back(word);
        EXPECT_EQ(words, c.words) << '"' << c.text << '"';
    }
}

// All the text before the first space, or the whole text if there is none, must be a number: 2
// alone is read, but 1.2mi is not. A leading space leaves nothing to read, and 1e400 gives no
// number rather than infinity, although a written inf is accepted.
TEST(TextRules, DistanceNumberReadsThePlainDecimalBeforeTheFirstSpace) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        std::optional<double> number;
    } cases[] = {
        {"1.2 mi", 1.2},   {"0.8 mi", 0.8},  {"2 mi", 2.0},     {"2", 2.0},
        {"-1.5 km", -1.5}, {"1e3 m", 1000.0}, {"inf mi", inf},
        {"1.2mi", {}},     {"", {}},          {" 1.2 mi", {}},   {"+1 mi", {}},
        {"1,5 mi", {}},    {"1.2\tmi", {}},   {"\t1.2", {}},     {"1.2\n", {}},
        {"mi", {}},        {"1e400 mi", {}},  {"\xd9\xa1 mi", {}},  // Arabic-Indic one
        {"0x1p3 mi", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(browse::distanceNumber(c.text), c.number) << c.text;
    // NaN is unequal even to itself, so it cannot go in the table above.
    std::optional<double> nan = browse::distanceNumber("nan mi");
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
}

TEST(TextRules, SearchWordTraceStaysOnOneLine) {
    EXPECT_EQ(browse::describeWords({"red", "shirt"}), R"(["red", "shirt"])");
    EXPECT_EQ(browse::describeWords({"", "red"}), R"(["", "red"])");
    EXPECT_EQ(browse::describeWords({}), "[]");
    EXPECT_EQ(browse::describeWords({"a\"b\\c", "x\ny\t\x01"}), R"(["a\"b\\c", "x\ny\t\u{1}"])");
}

}  // namespace
