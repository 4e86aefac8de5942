/*
 * Checks how parseUiEvent turns the page's JSON messages into typed events, and that it refuses
 * the rest with a reason. The tests feed it strings directly and need no running host. Tables of
 * bodies cover well-formed events, scroll offsets, notification permission words, malformed input
 * and the text length limit. A result is asked for ok() first; the event is read after success and
 * the error after a refusal. The last test also ties the parser's limit to the page's text count
 * and to the host's body limit.
 */
#include <gtest/gtest.h>

#include "host/PageProtocol.h"
#include "host/WebHost.h"
#include "host/web/UiEvent.h"

namespace {

using host::web::parseUiEvent;
using host::web::UiEvent;

// Compares five fields for each event, so a field that the message does not carry is checked as
// well: it must stay 0 or empty.
TEST(UiEventTest, WellFormedEvents) {
    struct Case {
        std::string body;
        UiEvent::Kind kind;
        std::uint64_t view;
        int row;
        int index;
        std::string text;
    };
    const Case cases[] = {
        {R"({"type":"tap","view":42})", UiEvent::Kind::tap, 42, 0, 0, ""},
        {R"({"type":"tapCell","view":7,"row":3})", UiEvent::Kind::tapCell, 7, 3, 0, ""},
        {R"({"type":"typeText","view":9,"text":"<b>denim</b> \u00e9"})", UiEvent::Kind::typeText, 9, 0, 0,
         "<b>denim</b> \xC3\xA9"},
        {R"({"type":"typeText","view":9,"text":""})", UiEvent::Kind::typeText, 9, 0, 0, ""},
        {R"({"type":"endEditing","view":9})", UiEvent::Kind::endEditing, 9, 0, 0, ""},
        {R"({"type":"return","view":9})", UiEvent::Kind::pressReturn, 9, 0, 0, ""},
        {R"({"type":"segment","view":5,"index":1})", UiEvent::Kind::selectSegment, 5, 0, 1, ""},
        {R"({"type":"dropDownRow","row":0})", UiEvent::Kind::chooseDropDownRow, 0, 0, 0, ""},
        {R"({"type":"alertAction","index":2})", UiEvent::Kind::alertAction, 0, 0, 2, ""},
        {R"({"type":"back"})", UiEvent::Kind::back, 0, 0, 0, ""},
        {R"({"type":"cancelPicker","extra":true})", UiEvent::Kind::cancelPicker, 0, 0, 0, ""},
        {R"({"type":"samplePhoto","name":"jeans-on-bed.jpg"})", UiEvent::Kind::samplePhoto, 0, 0, 0,
         "jeans-on-bed.jpg"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseUiEvent(c.body);
        // Stops the test here on a refusal, because the lines below read the event.
        ASSERT_TRUE(parsed.ok()) << c.body << ": " << parsed.error();
        EXPECT_EQ(parsed.event().kind, c.kind) << c.body;
        EXPECT_EQ(parsed.event().view, c.view) << c.body;
        EXPECT_EQ(parsed.event().row, c.row) << c.body;
        EXPECT_EQ(parsed.event().index, c.index) << c.body;
        EXPECT_EQ(parsed.event().text, c.text) << c.body;
    }
}

TEST(UiEventTest, ScrollTakesWholePointOffsets) {
    const auto parsed = parseUiEvent(R"({"type":"scroll","view":3,"x":0,"y":-12})");
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.event().x, 0);
    // A negative offset is valid.
    EXPECT_EQ(parsed.event().y, -12);
    // 1e300 is a valid JSON number but far beyond any integer type, so it has to be refused and
    // not converted.
    EXPECT_FALSE(parseUiEvent(R"({"type":"scroll","view":3,"x":0,"y":1e300})").ok());
    // Both axes are required: a missing y is not taken as 0. The next line shows that a number in
    // quotes is not accepted either.
    EXPECT_FALSE(parseUiEvent(R"({"type":"scroll","view":3,"x":0})").ok());
    EXPECT_FALSE(parseUiEvent(R"({"type":"scroll","view":3,"x":"0","y":0})").ok());
}

// The browser's own words for its notification permission, and ours for a browser without any.
TEST(UiEventTest, NotificationPermissionTakesTheBrowsersWords) {
    using platform::UNAuthorizationStatus;
    const std::pair<const char*, UNAuthorizationStatus> cases[] = {
        {"granted", UNAuthorizationStatus::authorized},
        {"denied", UNAuthorizationStatus::denied},
        {"default", UNAuthorizationStatus::notDetermined},
        {"unsupported", UNAuthorizationStatus::unsupported},
    };
    for (const auto& [word, status] : cases) {
        // The word is spliced between two pieces of JSON; "granted" gives
        // {"type":"notificationPermission","state":"granted"}.
        const auto parsed = parseUiEvent(std::string(R"({"type":"notificationPermission","state":")") + word + "\"}");
        ASSERT_TRUE(parsed.ok()) << word << ": " << parsed.error();
        EXPECT_EQ(parsed.event().kind, UiEvent::Kind::notificationPermission);
        EXPECT_EQ(parsed.event().permission, status) << word;
    }
    // The state must be present, be a string and match exactly: "Granted" fails on its capital
    // letter alone.
    for (const char* body : {R"({"type":"notificationPermission"})", R"({"type":"notificationPermission","state":"Granted"})",
                             R"({"type":"notificationPermission","state":1})",
                             R"({"type":"notificationPermission","state":""})"}) {
        const auto parsed = parseUiEvent(body);
        EXPECT_FALSE(parsed.ok()) << body;
        // EXPECT_FALSE does not end the test, so the error is read only if the parse was in fact
        // refused.
        if (!parsed.ok()) {
            // The reason has to list the accepted words, so changing that wording means changing
            // this line.
            EXPECT_NE(parsed.error().find("granted, denied, default or unsupported"), std::string::npos);
        }
    }
}

TEST(UiEventTest, MalformedEventsAreRefusedWithAReason) {
    // One character over the limit. These are ASCII letters, so bytes and UTF-16 units are the
    // same count.
    const std::string longText(host::page::kTextLengthLimit + 1, 'x');
    // The first rows are not JSON objects at all. A view id must be a whole number above 0 that
    // fits its type: 0, -3, 4.5, true, "42" and a 23-digit number all fail. Row 3000000000 is over
    // 2147483647, the largest 32-bit int. An empty photo name is refused although empty typed text
    // is allowed. In the last row the bad byte sits in a member that tap does not use, yet the
    // whole body is refused.
    const std::string cases[] = {
        "",
        "not json",
        "[]",
        "42",
        R"({"type":"tap","view":42)",             // cut short
        R"({"view":42})",                          // no type
        R"({"type":7,"view":42})",
        R"({"type":"explode","view":42})",
        R"({"type":"tap"})",                       // no view
        R"({"type":"tap","view":"42"})",
        R"({"type":"tap","view":0})",
        R"({"type":"tap","view":-3})",
        R"({"type":"tap","view":4.5})",
        R"({"type":"tap","view":true})",
        R"({"type":"tap","view":99999999999999999999999})",
        R"({"type":"tapCell","view":7})",
        R"({"type":"tapCell","view":7,"row":-1})",
        R"({"type":"tapCell","view":7,"row":3000000000})",
        R"({"type":"segment","view":5})",
        R"({"type":"alertAction"})",
        R"({"type":"typeText","view":9})",
        R"({"type":"typeText","view":9,"text":12})",
        R"({"type":"typeText","view":9,"text":")" + longText + "\"}",
        R"({"type":"samplePhoto","name":""})",
        "{\"type\":\"tap\",\"view\":42,\"x\":\"\xFF\"}",  // invalid UTF-8
    };
    for (const auto& body : cases) {
        const auto parsed = parseUiEvent(body);
        EXPECT_FALSE(parsed.ok()) << body;
        if (!parsed.ok()) {
            // A refusal without words would leave the sender with nothing to report, so the
            // message may not be empty.
            EXPECT_FALSE(parsed.error().empty()) << body;
        }
    }
}

}  // namespace

// The limit counts what the page's fields count (UTF-16 units), so whatever a field lets a
// person type is taken whole, in any script.
TEST(UiEventTest, TypedTextUpToTheFieldLimitArrivesWholeInAnyScript) {
    using host::page::kTextLengthLimit;
    // Four bytes in UTF-8 but a surrogate pair in UTF-16, so bytes, units and characters all
    // differ for this piece.
    const std::string emoji = "\xF0\x9F\x91\x97";  // a dress: two units
    const std::string kana = "\xE3\x81\x82";          // one unit, three bytes
    auto repeated = [](const std::string& piece, std::size_t times) {
        std::string text;
        for (std::size_t i = 0; i < times; ++i) text += piece;
        return text;
    };
    // Pairs at the limit and just above it. If the limit were 2000, 1000 emoji would make 2000
    // units and be taken, and one more "a" would make 2001 and be refused. The emoji rows need an
    // even limit for that to hold.
    struct Case {
        std::string text;
        bool taken;
    } cases[] = {
        {repeated("a", kTextLengthLimit), true},
        {repeated("a", kTextLengthLimit + 1), false},
        {repeated(kana, kTextLengthLimit), true},
        {repeated(kana, kTextLengthLimit + 1), false},
        {repeated(emoji, kTextLengthLimit / 2), true},
        {repeated(emoji, kTextLengthLimit / 2) + "a", false},
    };
    for (const auto& c : cases) {
        // Checks the page's own count against the same expectation as the parser below, so the two
        // cannot disagree about where the limit lies.
        EXPECT_EQ(host::page::textLength(c.text) <= kTextLengthLimit, c.taken) << c.text.size() << " bytes";
        // The text goes in without escaping, which works because none of the pieces contains a
        // quote, a backslash or a control character.
        std::string body = R"({"type":"typeText","view":9,"text":")" + c.text + "\"}";
        const auto parsed = parseUiEvent(body);
        EXPECT_EQ(parsed.ok(), c.taken) << c.text.size() << " bytes";
        if (parsed.ok()) {
            EXPECT_EQ(parsed.event().text, c.text);
        }
        if (c.taken) {
            // The kana row is the hardest here: 3 bytes for one unit, against 4 bytes for two
            // units of emoji. Raising the text limit may therefore call for a larger body limit.
            EXPECT_LE(body.size(), host::WebHost::kEventBodyLimit) << "the event fits its body limit";
        }
    }
    // A character takes at most two units, so half the limit is the smallest number of characters
    // that is sure to fit.
    EXPECT_GE(kTextLengthLimit / 2, 1000u) << "at least 1,000 characters of any script";
}
