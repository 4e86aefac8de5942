/*
 * Pins down what JsonValue promises its callers: how documents are read or refused, how lookups
 * and iteration behave, and when two values are equal. Tests with valid input go through parsed(),
 * which records a failed parse and hands back a null value so that the test can go on. Tests of
 * refusals call JsonValue::parse themselves, because they need both the empty value and the error
 * text. The larger tests walk tables of JSON texts and stream the text into each failure message,
 * so one bad row can be told from the others.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/JsonValue.h"
#include "tests/support/Files.h"

namespace {

using platform::JsonValue;

// Uses EXPECT_TRUE because gtest's ASSERT macros need a function returning void. The fallback to
// JsonValue{} avoids dereferencing an empty optional after a failed parse.
JsonValue parsed(std::string_view json) {
    platform::JsonParseResult result = JsonValue::parse(json);
    EXPECT_TRUE(result.value.has_value()) << json << ": " << result.error;
    return result.value ? *result.value : JsonValue{};
}

// The limits come from numeric_limits because the lowest value has no plain literal:
// -9223372036854775808 is a minus sign applied to a number that does not fit in 64 signed bits.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(JsonValue, IntegerAndTextViews) {
    // An empty optional means the view must be absent, which is not the same as "" or 0. Fractions
    // are cut towards zero, so "-12.5" gives -12 and not -13. The range is lopsided: -2^63 fits in
    // an int64 and has an integer view, 2^63 does not and has none.
    struct Case {
        const char* json;
        std::optional<std::int64_t> integer;
        std::optional<std::string> text;
    } cases[] = {
        {"12", 12, {}},
        {"-7", -7, {}},
        {"12.0", 12, {}},
        {"12.5", 12, {}},
        {"-12.5", -12, {}},
        {"0.9", 0, {}},
        {"-0.0", 0, {}},
        {"1e2", 100, {}},
        {"true", 1, {}},
        {"false", 0, {}},
        {"9223372036854775807", kMax, {}},
        {"-9223372036854775808", kMin, {}},
        {"9223372036854775808", {}, {}},     // above INT64_MAX: no integer view
        {"18446744073709551615", {}, {}},
        {"9.2233720368547758e18", {}, {}},   // 2^63 as a double
        {"-9.2233720368547758e18", kMin, {}},
        {"1e300", {}, {}},
        {"-1e300", {}, {}},
        {"\"12\"", {}, "12"},
        {"\"\"", {}, ""},
        {"\"caf\\u00e9\"", {}, "caf\xc3\xa9"},
        {"null", {}, {}},
        {"[1]", {}, {}},
        {"{\"a\":1}", {}, {}},
    };
    for (const Case& c : cases) {
        JsonValue value = parsed(c.json);
        EXPECT_EQ(value.integerValue(), c.integer) << c.json;
        // The view is copied into an optional string so that a missing text and an empty one stay
        // different in the comparison: null must give no text, "\"\"" must give an empty one.
        std::optional<std::string> text;
        if (auto view = value.textValue()) text = std::string(*view);
        EXPECT_EQ(text, c.text) << c.json;
    }
    EXPECT_EQ(JsonValue().integerValue(), std::nullopt);
    EXPECT_EQ(JsonValue().textValue(), std::nullopt);
}

TEST(JsonValue, LookupNeverFails) {
    // The tree holds an object, a null, a repeated key and a list, so that lookups can be tried on
    // each kind of value below.
    JsonValue tree = parsed(R"({"a": {"b": "deep"}, "n": null, "twice": 1, "twice": 2, "list": [1]})");
    EXPECT_EQ(tree["a"]["b"].textValue(), "deep");
    EXPECT_EQ(tree["twice"].integerValue(), 1);  // the first of repeated keys
    EXPECT_EQ(tree["n"].kind(), JsonValue::Kind::Null);

    // Each entry goes wrong at another point: a missing key, a further lookup on a missing result,
    // a key on a list, on a number, on a null, and on a default value. "0" is a key here and not
    // an index, so it finds nothing in the list.
    const JsonValue nulls[] = {tree["missing"], tree["a"]["missing"]["further"], tree["list"]["0"],
                               tree["twice"]["x"], tree["n"]["x"], JsonValue()["x"]};
    for (const JsonValue& value : nulls) {
        EXPECT_TRUE(value.isNull());
        EXPECT_TRUE(value.members().empty());
        // A failed lookup equals a written null, so == cannot tell a missing key from one whose
        // value is null.
        EXPECT_EQ(value, parsed("null"));
    }
}

TEST(JsonValue, MembersInDocumentOrder) {
    // Writes -1 for a member without an integer view. "[[1, 2], 5]" therefore gives {-1, 5}, which
    // also shows that only direct members are visited and the inner list is not flattened.
    auto integers = [](const JsonValue& value) {
        std::vector<std::int64_t> out;
        for (const JsonValue& member : value.members()) out.push_back(member.integerValue().value_or(-1));
        return out;
    };
    EXPECT_EQ(integers(parsed("[3, 1, 2]")), (std::vector<std::int64_t>{3, 1, 2}));
    EXPECT_EQ(integers(parsed(R"({"z": 3, "a": 1, "m": 2})")), (std::vector<std::int64_t>{3, 1, 2}));
    EXPECT_EQ(integers(parsed("[[1, 2], 5]")), (std::vector<std::int64_t>{-1, 5}));
    // Besides the empty containers, values that are no containers must also iterate as empty, so
    // that callers can loop without checking the kind first.
    const char* nothing[] = {"[]", "{}", "5", "\"text\"", "true", "null"};
    for (const char* json : nothing) EXPECT_TRUE(integers(parsed(json)).empty()) << json;

    JsonValue list = parsed("[10, 20]");
    auto members = list.members();
    auto position = members.begin();
    // The postfix step must return the old position: this line reads 10 and leaves the iterator on
    // 20, and one more step reaches the end.
    EXPECT_EQ((*position++).integerValue(), 10);
    EXPECT_EQ((*position).integerValue(), 20);
    EXPECT_EQ(++position, members.end());
}

TEST(JsonValue, WholeValueEquality) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"12", "12.0", true},
        {"1e2", "100", true},
        {"-0.0", "0", true},
        {"12", "12.5", false},
        {"12.5", "12.5", true},
        {"9007199254740993", "9007199254740992.0", false},  // 2^53 + 1 is no double
        {"9007199254740992", "9007199254740992.0", true},
        {"9223372036854775807", "9223372036854775808.0", false},
        {"9223372036854775808", "9223372036854775808.0", true},  // unsigned and double
        {"9223372036854775808", "-9223372036854775808", false},
        {"18446744073709551615", "18446744073709551616.0", false},
        {"1", "true", false},
        {"0", "false", false},
        {"\"1\"", "1", false},
        {"null", "null", true},
        {"null", "false", false},
        {"\"caf\\u00e9\"", "\"caf\xc3\xa9\"", true},
        // Texts compare by Unicode characters: canonically equivalent forms are equal.
        {"\"caf\\u00e9\"", "\"cafe\\u0301\"", true},
        {R"({"name": "Caf\u00e9", "tags": ["\u00c5"]})", R"({"name": "Cafe\u0301", "tags": ["A\u030a"]})", true},
        {"\"\\u212b\"", "\"\\u00c5\"", true},   // the angstrom sign is canonically A with a ring
        {"\"caf\\u00e9\"", "\"cafe\"", false},
        {"\"e\\u0301\"", "\"\\u00e8\"", false},  // acute is not grave
        {"\"fi\"", "\"\\ufb01\"", false},         // compatibility forms stay apart
        // Keys are compared as lookups find them, byte for byte.
        {R"({"caf\u00e9": 1})", R"({"cafe\u0301": 1})", false},
        {"[1, 2]", "[1, 2.0]", true},
        {"[1, 2]", "[2, 1]", false},
        {"[1, 2]", "[1, 2, 3]", false},
        {"[]", "{}", false},
        {R"({"a": 1, "b": [true, null]})", R"({"b": [true, null], "a": 1.0})", true},
        {R"({"a": 1})", R"({"a": 1, "b": 2})", false},
        {R"({"a": 1})", R"({"b": 1})", false},
        {R"({"a": 1, "a": 2})", R"({"a": 1})", true},  // the first of repeated keys counts
        {R"({"a": 1, "a": 2})", R"({"a": 2})", false},
        {R"({"a": {"x": [1, {"y": 2}]}})", R"({"a": {"x": [1, {"y": 2.0}]}})", true},
        {R"({"a": {"x": [1, {"y": 2}]}})", R"({"a": {"x": [1, {"y": 3}]}})", false},
    };
    // Each pair is compared both ways, since the two sides may hold different number types or
    // member orders and == has to be symmetric. The row with 2^53 + 1 fails if integers are
    // converted to double before comparing, because 9007199254740993 would round to
    // 9007199254740992.
    for (const Case& c : cases) {
        JsonValue a = parsed(c.a);
        JsonValue b = parsed(c.b);
        EXPECT_EQ(a == b, c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(b == a, c.equal) << c.b << " vs " << c.a;
        // Only equal values must have equal hashes. Unequal ones may collide, so nothing is
        // checked for them.
        if (c.equal) {
            EXPECT_EQ(a.hash(), b.hash()) << c.a << " vs " << c.b;
        }
    }
    EXPECT_EQ(JsonValue(), parsed("null"));
    EXPECT_EQ(JsonValue().hash(), parsed("null").hash());
    // Both have no members, yet a null and an empty object are different values.
    EXPECT_NE(JsonValue(), JsonValue::emptyObject());
}

TEST(JsonValue, EmptyObject) {
    JsonValue empty = JsonValue::emptyObject();
    EXPECT_EQ(empty.kind(), JsonValue::Kind::Object);
    EXPECT_TRUE(empty.members().empty());
    EXPECT_TRUE(empty["anything"].isNull());
    EXPECT_EQ(empty, parsed("{}"));
    // Two calls to emptyObject() share one node, while a parsed "{}" has a node of its own. It is
    // still equal by value, so equality must not rest on shared nodes.
    EXPECT_TRUE(empty.sharesNodeWith(JsonValue::emptyObject()));
    EXPECT_FALSE(empty.sharesNodeWith(parsed("{}")));
}

TEST(JsonValue, MembersOutliveTheirTree) {
    // Declared outside the block so that both values live on after the tree they were taken from.
    JsonValue item;
    JsonValue firstUser;
    {
        JsonValue tree = parsed(R"([{"user_ID": 7, "closet": [{"name": "Blue shirt", "price": 7}]}])");
        firstUser = *tree.members().begin();
        item = *firstUser["closet"].members().begin();
        tree = JsonValue::emptyObject();  // the tree is replaced, as a reload does
    }
    // Drops the parent object as well, so that item has to stay readable without the tree or the
    // user it came from.
    firstUser = JsonValue();
    EXPECT_EQ(item["name"].textValue(), "Blue shirt");
    EXPECT_EQ(item["price"].integerValue(), 7);
    EXPECT_EQ(item, parsed(R"({"price": 7, "name": "Blue shirt"})"));
}

TEST(JsonValue, RefusesInvalidDocumentsWithAnError) {
    // These are std::string and not char pointers because a case may contain a zero byte. "[1\0]"
    // needs its length of 4 spelled out, or it would end after "[1" and test something else.
    const std::string cases[] = {
        "",          "[1,]",         "{\"a\"}",      "nul",          "[1] 2", "\"\xff\"",
        "01",        "[\"\\x\"]",    "{\"a\":1,}",   "[1e]",         std::string("[1\0]", 4),
        std::string(100000, '['),                                  // nested far too deep
        std::string(100000, '[') + std::string(100000, ']'),       // ... even when closed
    };
    for (const std::string& bytes : cases) {
        platform::JsonParseResult result = JsonValue::parse(bytes);
        // The message shows at most 20 bytes, since two of the cases are 100000 brackets or
        // longer.
        EXPECT_FALSE(result.value.has_value()) << bytes.substr(0, 20);
        EXPECT_FALSE(result.error.empty()) << bytes.substr(0, 20);
    }
}

// Refusals point at the place: what is wrong, at which line and column.
TEST(JsonValue, RefusalsNameTheLineAndColumn) {
    // The error is searched for as a part of the message, so a row may leave out the position.
    // Columns start at 1 and count characters, not bytes: in the row with "caf\xc3\xa9" the x is
    // the 11th byte but stands at column 10. A document that breaks off is reported one past its
    // last character, so 11 characters give column 12. A skipped byte-order mark takes up no
    // column.
    struct Case {
        std::string bytes;
        const char* error;
    } cases[] = {
        {"[1,]", "expected a value at line 1, column 4"},
        {"[\n  {\"a\": 1,\n   \"b\" 2}]", "expected ':' after the key at line 3, column 8"},
        {"[\"caf\xc3\xa9\", x]", "expected a value at line 1, column 10"},
        {"[1] 2", "unexpected text after the end of the document at line 1, column 5"},
        {"[\"a\x01\"]", "control character inside a text"},
        {"[\"\xff\"]", "invalid UTF-8 at line 1, column 3"},
        {"[1e999]", "number too large for a double at line 1, column 2"},
        {"{\"a\": [1, 2", "the document ends inside a list or an object at line 1, column 12"},
        {std::string(2000, '['), "nested deeper than"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF[]", "expected a value at line 1, column 1"},  // one mark only
    };
    for (const Case& c : cases) {
        platform::JsonParseResult result = JsonValue::parse(c.bytes);
        EXPECT_FALSE(result.value.has_value()) << c.bytes.substr(0, 20);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << c.bytes.substr(0, 20) << ": " << result.error;
    }
}

// A leading byte-order mark is skipped; integers beyond 64 bits are valid JSON and read as the
// nearest double instead of refusing the whole document.
TEST(JsonValue, ReadsByteOrderMarksAndIntegersBeyond64Bits) {
    JsonValue marked = parsed("\xEF\xBB\xBF[{\"item_id\": 5}]");
    EXPECT_EQ(marked, parsed("[{\"item_id\": 5}]"));

    // The first number is one below the lowest int64, and the price is one below 10^20, whose
    // nearest double is 1e20. The name repeats the digits inside quotes to show that only real
    // numbers are converted.
    JsonValue big = parsed(R"([{"item_id": -9223372036854775809, "price": 99999999999999999999,)"
                           R"( "name": "-9223372036854775809", "n": [18446744073709551616, 3]}])");
    JsonValue item = *big.members().begin();
    EXPECT_EQ(item["item_id"].kind(), JsonValue::Kind::Number);
    EXPECT_EQ(item["price"], parsed("1e20"));
    EXPECT_EQ(item["name"].textValue(), "-9223372036854775809") << "texts are left alone";
    EXPECT_EQ(item["n"], parsed("[18446744073709551616.0, 3]"));
    EXPECT_EQ(item["price"].integerValue(), std::nullopt) << "no integer view beyond 64 bits";
}

TEST(JsonValue, DeepButAllowedNestingComparesAndHashes) {
    // 1000 levels must be accepted, while the refusal cases above expect an error at 2000. The two
    // texts differ only in the innermost number, 1 against 1.0, so comparing and hashing have to
    // go all the way down.
    const std::size_t depth = 1000;
    std::string a = std::string(depth, '[') + "1" + std::string(depth, ']');
    std::string b = std::string(depth, '[') + "1.0" + std::string(depth, ']');
    JsonValue first = parsed(a);
    JsonValue second = parsed(b);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.hash(), second.hash());
}

// Every case of the JSON conformance suite: y_ must parse, n_ must be refused, i_ may go
// either way; none may crash.
TEST(JsonValue, ConformanceSuite) {
    namespace fs = std::filesystem;
    const fs::path suite = testsupport::jsonTestSuiteDirectory();
    // Stops here if the directory is missing, because directory_iterator would throw on it.
    ASSERT_TRUE(fs::is_directory(suite)) << "no conformance suite at " << suite;
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(suite)) {
        const std::string name = entry.path().filename().string();
        const std::string bytes = testsupport::readText(entry.path());
        platform::JsonParseResult result = JsonValue::parse(bytes);
        ++files;
        // The prefix of the file name decides what is expected. Names with i_ match neither
        // branch, so both outcomes pass.
        if (name.starts_with("y_")) {
            EXPECT_TRUE(result.value.has_value()) << name << ": " << result.error;
        } else if (name.starts_with("n_")) {
            EXPECT_FALSE(result.value.has_value()) << name;
        }
        // Runs for each file that was accepted, i_ files included.
        if (result.value) {
            // A second reading of the same bytes is a different tree with an equal value.
            platform::JsonParseResult again = JsonValue::parse(bytes);
            ASSERT_TRUE(again.value.has_value()) << name;
            EXPECT_EQ(*result.value, *again.value) << name;
            EXPECT_EQ(result.value->hash(), again.value->hash()) << name;
        }
    }
    // Without this count an empty directory would pass without having tested anything.
    EXPECT_GT(files, 0);
}

}  // namespace
