#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/json/JsonString.h"

namespace {

using platform::JsonEscaping;

std::string quoted(std::string_view text, JsonEscaping escaping) {
    std::string out = "prefix:";
    platform::appendJsonString(out, text, escaping);
    return out.substr(7);
}

// Each text as the user document writes it (Minimal) and as the host writes it into pages and
// event lines (PageSafe).
struct Case {
    std::string text;
    std::string minimal;
    std::string pageSafe;
};

TEST(JsonString, EscapesWhatEachWriterNeeds) {
    const Case cases[] = {
        {"", R"("")", R"("")"},
        {"plain text / slash", R"("plain text / slash")", R"("plain text / slash")"},
        {"say \"hi\" \\ there", R"("say \"hi\" \\ there")", R"("say \"hi\" \\ there")"},
        {std::string("nul\0end", 7), R"("nul\u0000end")", R"("nul\u0000end")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")", R"("\u0008\u000c\n\r\t")"},
        {"\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\"", R"("\u0001\u001f\u007f")"},
        {"</script> & co", R"("</script> & co")", R"("\u003c/script\u003e \u0026 co")"},
        // Two, three and four bytes, well formed: copied by both.
        {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x91\x97", "\"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x91\x97\"",
         "\"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x91\x97\""},
        // The line and paragraph separators end a line for a script.
        {"a\xe2\x80\xa8z\xe2\x80\xa9", "\"a\xe2\x80\xa8z\xe2\x80\xa9\"", R"("a\u2028z\u2029")"},
        // Malformed: a stray continuation byte, an overlong form, a surrogate, a code point
        // beyond U+10FFFF, a sequence cut short by the end. Minimal copies the bytes (its
        // caller refuses the output); PageSafe replaces each bad first byte and reads on.
        {"\x80", "\"\x80\"", R"("\ufffd")"},
        {"\xc0\xaf", "\"\xc0\xaf\"", R"("\ufffd\ufffd")"},
        {"\xed\xa0\x80!", "\"\xed\xa0\x80!\"", R"("\ufffd\ufffd\ufffd!")"},
        {"\xf4\x90\x80\x80", "\"\xf4\x90\x80\x80\"", R"("\ufffd\ufffd\ufffd\ufffd")"},
        {"ok\xe2\x82", "\"ok\xe2\x82\"", R"("ok\ufffd\ufffd")"},
        {"\xe2\x82\"", "\"\xe2\x82\\\"\"", R"("\ufffd\ufffd\"")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quoted(c.text, JsonEscaping::Minimal), c.minimal) << c.text;
        EXPECT_EQ(quoted(c.text, JsonEscaping::PageSafe), c.pageSafe) << c.text;
    }
}

TEST(JsonString, TellsWellFormedUtf8) {
    EXPECT_TRUE(platform::isValidUtf8(""));
    EXPECT_TRUE(platform::isValidUtf8("\xc3\xa9 \xe2\x82\xac \xf0\x9f\x91\x97 \x7f"));
    for (std::string_view bad : {"\x80", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "ok\xe2\x82", "\xff"}) {
        EXPECT_FALSE(platform::isValidUtf8(bad)) << bad;
    }
}

}  // namespace
