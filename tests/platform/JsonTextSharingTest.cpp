#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/JsonReader.h"
#include "platform/json/JsonTextSharing.h"
#include "platform/json/JsonValue.h"

namespace {

// The document's minified text, read back from its tree: every key and value as stored.
std::string readBack(const platform::JsonReading& reading) { return reading.root().minified(); }

platform::JsonReading parseInto(platform::JsonReader& reader, std::string_view json) {
    const platform::JsonReading reading = reader.read(json);
    EXPECT_TRUE(reading.ok()) << json;
    return reading;
}

// A text one byte longer than those that are shared, and one exactly as long.
const std::string kLong(platform::kLongestSharedText + 1, 'x');
const std::string kLongest(platform::kLongestSharedText, 'y');

TEST(JsonTextSharing, EveryValueReadsAsBefore) {
    const std::string cases[] = {
        R"("")",
        R"(["", "", "a", "a", "ab", "ab"])",
        R"([{"k": "v", "k2": 1}, {"k": "v", "k2": 2}, {"k": "w", "k2": 3}])",
        // Numbers take two words on the tape; the second must never be read as a text. The
        // first integer's top byte is the tape's text type.
        R"([2449958197289549829, "after", -1, 18446744073709551615, 1.5e300, "after", 0.25])",
        R"([")" + kLong + R"(", ")" + kLong + R"(", ")" + kLongest + R"(", ")" + kLongest + R"("])",
        R"({"esc": "a\"b\\c\n\u00e9\ud83d\ude00", "again": "a\"b\\c\n\u00e9\ud83d\ude00", "ab": "ab"})",
        // Texts of 7, 8, 9, 15, 16 and 17 bytes that differ only in their last byte.
        R"(["1234567", "1234568", "12345678", "12345679", "123456789", "123456780",
            "123456789012345", "123456789012346", "1234567890123456", "1234567890123457",
            "12345678901234567", "12345678901234568", "1234567", "12345678901234568"])",
        R"({"a": {"a": {"a": ["a", {"a": null, "b": true, "c": false}]}}, "b": [[], {}, [[]]]})",
    };
    for (const std::string& json : cases) {
        platform::JsonReader asParsed;
        platform::JsonReader shared;
        const platform::JsonReading asRead = parseInto(asParsed, json);
        const platform::JsonReading sharedRead = parseInto(shared, json);
        if (!asRead.ok() || !sharedRead.ok()) continue;
        shared.shareRepeatedTexts();
        EXPECT_EQ(readBack(sharedRead), readBack(asRead)) << json;
    }
}

TEST(JsonTextSharing, RepeatedTextsAreKeptOnce) {
    std::string json = "[";
    for (int i = 0; i < 1000; ++i) {
        if (i > 0) json += ',';
        json += R"({"item_id": )" + std::to_string(i) + R"(, "size": "M", "name": ")" + kLong + R"("})";
    }
    json += "]";
    platform::JsonReader reader;
    const platform::JsonReading reading = parseInto(reader, json);
    ASSERT_TRUE(reading.ok());
    const std::size_t kept = reader.shareRepeatedTexts();
    // Each text kept is stored with a 4-byte length and a zero byte: the three keys and "M"
    // once, and every long name.
    auto stored = [](std::size_t length) { return length + 5; };
    EXPECT_EQ(kept, stored(7) + stored(4) + stored(4) + stored(1) + 1000 * stored(kLong.size()));
    platform::JsonReader asParsed;
    const platform::JsonReading asRead = parseInto(asParsed, json);
    ASSERT_TRUE(asRead.ok());
    EXPECT_EQ(readBack(reading), readBack(asRead));
}

// A document large enough to be shared when read straight: the same values as the careful
// reading, which shares nothing.
TEST(JsonTextSharing, ALargeDocumentReadStraightEqualsTheCarefulReading) {
    std::string json = "[";
    for (int i = 0; json.size() < platform::kShareTextsFrom; ++i) {
        if (i > 0) json += ',';
        json += R"({"item_id": )" + std::to_string(i) + R"(, "name": "Linen red shirt )" + std::to_string(i % 97) +
                R"(", "size": "M", "price": )" + std::to_string(i % 2400) + R"(.5, "borrowed": )" + (i % 7 ? "false" : "true") + "}";
    }
    json += "]";
    std::string padded = json;
    padded.reserve(json.size() + platform::kJsonPadding);
    const std::optional<platform::JsonValue> straight = platform::JsonValue::parsePaddedStraight(padded);
    ASSERT_TRUE(straight);
    const platform::JsonParseResult careful = platform::JsonValue::parse(json);
    ASSERT_TRUE(careful.value);
    EXPECT_TRUE(*straight == *careful.value);
    std::size_t items = 0;
    std::optional<std::string_view> firstSize;
    for (const platform::JsonValue& item : straight->members()) {
        const std::int64_t id = *item["item_id"].integerValue();
        ASSERT_EQ(item["name"].textValue(), "Linen red shirt " + std::to_string(id % 97));
        const std::optional<std::string_view> size = item["size"].textValue();
        ASSERT_EQ(size, "M");
        if (!firstSize) firstSize = size;
        // The one copy of "M" the tree keeps.
        ASSERT_EQ(size->data(), firstSize->data());
        ++items;
    }
    EXPECT_GT(items, 100000u);
}

}  // namespace
