// The record reader as the store uses it, against the public JSON parsing cases and against
// user-document shapes of our own: a document that reads replaces the users; anything else
// prints exactly one line and leaves the users as they were. Nothing may crash or hang.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConformanceSupport.h"
#include "model/AppState.h"
#include "model/store/DocumentStore.h"
#include "model/UserCodec.h"
#include "platform/foundation/NSBundle.h"
#include "tests/support/BundleTest.h"

namespace {

using conformance::ConsoleLines;

// The refusal this reader gives for bytes that are not JSON at all (as opposed to JSON that
// is not a user document).
bool refusedAsJson(const model::DecodedUsers& decoded) {
    // Only the opening words are matched, so whatever detail follows them may vary. The tests
    // below lean on this wording: if the reader words its JSON refusal differently, the n_ cases
    // and the notJson shapes fail.
    return decoded.error.starts_with("not a valid JSON document");
}

// One user with values that no document in the shapes table carries, so a load that wrongly
// replaced the users shows up. Each call builds a fresh copy: one goes into the store before the
// load, another is what a refusal must leave behind.
std::vector<model::a_User> sentinelUsers() {
    model::a_User user;
    user.user_ID = 999;
    user.owner = "kept";
    user.distance = "1.2 mi";
    return {user};
}

// Gives each test the bundle the document is written to, and one shared check of the store's rule.
// The tests add only what they expect of the reader's verdict.
class UserDocumentConformance : public testsupport::BundleTest {
protected:
    // Loads `bytes` as the document over the sentinel users and checks the store's rule.
    // Returns the reader's own verdict for the caller's further checks.
    model::DecodedUsers loadThroughStore(const std::string& bytes) {
        // loadUserDocument takes no path and returns no verdict here, so the file and the starting
        // users must both be in place before it runs, and its effect is read from the users and
        // the console.
        bundle.write("search.json", bytes);
        // Seeded on every call, so the users left by the previous case in a loop cannot pass for
        // this one's result.
        model::users() = sentinelUsers();
        ConsoleLines console;
        model::loadUserDocument();
        // A second, direct reading of the same bytes gives the verdict the store is held to. The
        // console capture is still open, so a line printed by this call would count as well.
        model::DecodedUsers decoded = model::decodeUsers(bytes);
        if (decoded.ok()) {
            EXPECT_EQ(console.lines(), std::vector<std::string>{});
            // Also covers the empty list: after "[]" the sentinel user must be gone, not kept for
            // lack of a replacement.
            EXPECT_EQ(model::users(), decoded.users);
        } else {
            // A refusal hands back no partial result, even if users before the faulty one had read
            // well.
            EXPECT_TRUE(decoded.users.empty());
            EXPECT_EQ(console.lines(), std::vector<std::string>{decoded.error});
            EXPECT_EQ(model::users(), sentinelUsers());
        }
        return decoded;
    }
};

TEST_F(UserDocumentConformance, JsonParsingSuite) {
    const auto cases = conformance::suiteCases();
    // suiteCases ignores a directory it cannot open and returns an empty list. Without this check
    // the loop would then run zero times and the test would pass.
    ASSERT_GT(cases.size(), 300u) << "the suite is missing at " << conformance::suiteDirectory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const model::DecodedUsers decoded = loadThroughStore(c.bytes);
        // A y_ case is valid JSON but need not be a user document, so being refused for its shape
        // is fine and only a "not JSON" refusal fails. The i_ cases match neither branch, yet
        // loadThroughStore has still checked the store's rule on them.
        if (c.name.starts_with("y_")) {
            EXPECT_FALSE(refusedAsJson(decoded)) << decoded.error;
        } else if (c.name.starts_with("n_")) {
            EXPECT_TRUE(refusedAsJson(decoded)) << (decoded.ok() ? "read as users" : decoded.error);
        }
    }
}

// Puts `depth` copies of `open` before `inner` and as many of `close` after it: nested(2, "[", "",
// "]") gives "[[]]", and nested(2, "{\"a\":", "1", "}") gives {"a":{"a":1}}.
std::string nested(std::size_t depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    text.reserve(depth * (open.size() + close.size()) + inner.size());
    for (std::size_t i = 0; i < depth; ++i) text += open;
    text += inner;
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
}

// The user object is left open so that a test can add members before the closing brace. It must
// keep ending in " []": the item nesting case cuts those three characters off and opens a closet
// of its own.
const std::string kUserHead = R"({"user_ID": 5, "profPic": "p", "owner": "O", "borrowed": [], "closet": [])";
// A complete item, closing brace included. itemWith edits it as text, so each key needs exactly
// one space after its colon and no value may contain a comma or a closing brace.
const std::string kItem =
    R"({"item_id": 1, "name": "Coat", "owner": 5, "borrowed": false, "borrowed_by": 0, "image": "coat",)"
    R"( "color": "red", "size": "M", "price": 12, "category": "jacket"})";

// Deep nesting, whole and unclosed, at the top and hidden in a key the reader ignores: a
// refusal with one line (the reader has a depth limit), never a stack overflow.
TEST_F(UserDocumentConformance, DeepNestingIsRefusedWithoutCrashing) {
    const std::size_t deep = 100'000;
    // The two ignored-key documents are well formed and have the right shape apart from their
    // depth, so they test the depth limit itself. The others could also be refused for being
    // unclosed or for having the wrong type near the top.
    const struct {
        const char* what;
        std::string document;
    } cases[] = {
        {"closed arrays", nested(deep, "[", "", "]")},
        {"unclosed arrays", std::string(deep, '[')},
        {"closed objects", nested(deep, "{\"a\":", "1", "}")},
        {"inside an ignored user key", "[" + kUserHead + R"(, "extra": )" + nested(deep, "[", "", "]") + "}]"},
        {"inside an ignored item key",
         "[" + kUserHead.substr(0, kUserHead.size() - 3) + "[" + kItem.substr(0, kItem.size() - 1) +
             R"(, "x": )" + nested(deep, "{\"a\":", "null", "}") + "}]}]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const model::DecodedUsers decoded = loadThroughStore(c.document);
        EXPECT_FALSE(decoded.ok());
    }
}

// `refused` means valid JSON with the wrong content, and the error must name the place.
// `refusedEitherWay` accepts either kind of refusal.
enum class Outcome { reads, notJson, refused, refusedEitherWay };

// User-document shapes around the reader's rules: each reads (and then equals what a second
// reading of its written form gives), is refused as not JSON, or is refused naming the
// offending place or key.
TEST_F(UserDocumentConformance, UserDocumentShapes) {
    auto user = [](const std::string& members) {
        return R"([{"user_ID": 5, "profPic": "p", "owner": "O", "borrowed": [], )" + members + "}]";
    };
    // Swaps one value of kItem and wraps the item in a user. For "price" and "null", the text from
    // after `"price": ` up to the next comma, 12, becomes null. The key must be one kItem has; the
    // quotes in the needle keep "borrowed" from matching "borrowed_by".
    auto itemWith = [&](const std::string& key, const std::string& value) {
        std::string item = kItem;
        const std::string needle = "\"" + key + "\": ";
        const auto at = item.find(needle);
        const auto end = item.find_first_of(",}", at + needle.size());
        item.replace(at + needle.size(), end - at - needle.size(), value);
        return user(R"("closet": [)" + item + "]");
    };
    // Whole-number fields are judged by value, not spelling: 1e2 and 12.0 read, 12.5 does not. The
    // range cases sit on the edge: -9223372036854775808 is the smallest 64-bit value and reads,
    // while 9223372036854775808 is one past the largest.
    const struct {
        const char* what;
        std::string document;
        Outcome outcome;
        // Looked at only for Outcome::refused, and matched anywhere in the error, so a short entry
        // such as "closet" pins less than a full phrase.
        const char* names = "";  // what a refusal names
    } cases[] = {
        {"empty list", "[]", Outcome::reads},
        {"empty list with white space around", " \t\r\n[ ]\n", Outcome::reads},
        {"top level object", "{}", Outcome::refused, "top level"},
        {"top level text", R"("[]")", Outcome::refused, "top level"},
        {"user that is a list", "[[]]", Outcome::refused, "user 1"},
        {"user that is null", "[null]", Outcome::refused, "user 1"},
        {"item that is a number", user(R"("closet": [1])"), Outcome::refused, "closet item 1"},
        {"user without closet", R"([{"user_ID": 5, "profPic": "p", "owner": "O", "borrowed": []}])", Outcome::refused, "closet"},
        {"null user_ID", R"([{"user_ID": null, "profPic": "p", "owner": "O", "borrowed": [], "closet": []}])",
         Outcome::refused, "user_ID"},
        {"user_ID as text", R"([{"user_ID": "5", "profPic": "p", "owner": "O", "borrowed": [], "closet": []}])",
         Outcome::refused, "user_ID"},
        {"user_ID 1e2 reads as 100", R"([{"user_ID": 1e2, "profPic": "p", "owner": "O", "borrowed": [], "closet": []}])",
         Outcome::reads},
        {"user_ID 12.0", R"([{"user_ID": 12.0, "profPic": "p", "owner": "O", "borrowed": [], "closet": []}])", Outcome::reads},
        {"user_ID 12.5", R"([{"user_ID": 12.5, "profPic": "p", "owner": "O", "borrowed": [], "closet": []}])",
         Outcome::refused, "user_ID"},
        {"user_ID past the 64-bit range",
         R"([{"user_ID": 9223372036854775808, "profPic": "p", "owner": "O", "borrowed": [], "closet": []}])",
         Outcome::refused, "user_ID"},
        {"user_ID at the 64-bit minimum",
         R"([{"user_ID": -9223372036854775808, "profPic": "p", "owner": "O", "borrowed": [], "closet": []}])", Outcome::reads},
        {"borrowed flag 1", itemWith("borrowed", "1"), Outcome::refused, "borrowed"},
        {"borrowed flag as text", itemWith("borrowed", "\"true\""), Outcome::refused, "borrowed"},
        {"owner as text", itemWith("owner", "\"5\""), Outcome::refused, "owner"},
        {"price as text", itemWith("price", "\"12\""), Outcome::refused, "price"},
        {"price null", itemWith("price", "null"), Outcome::refused, "price"},
        {"price with a fraction", itemWith("price", "12.75"), Outcome::reads},
        {"negative price", itemWith("price", "-0.5"), Outcome::reads},
        {"price too large for a double", itemWith("price", "1e400"), Outcome::refusedEitherWay},
        {"tiny price", itemWith("price", "4.9e-324"), Outcome::reads},
        {"name with escapes and a NUL", itemWith("name", R"("a\u0000b\"\\\/\ud83d\ude00")"), Outcome::reads},
        {"name with invalid UTF-8", itemWith("name", "\"\xff\xfe\""), Outcome::notJson},
        {"duplicate key", user(R"("closet": [], "closet": 7)"), Outcome::refused,
         R"(user 1: the key "closet" appears twice (line 1, column )"},
        {"unknown keys of every kind", user(R"("closet": [], "x": {"y": [null, true, 1.5e300, "z"]})"), Outcome::reads},
        // Some editors write a byte-order mark first; it is not part of the JSON and is skipped.
        {"byte order mark before the list", "\xef\xbb\xbf[]", Outcome::reads},
        {"two byte order marks", "\xef\xbb\xbf\xef\xbb\xbf[]", Outcome::notJson},
        {"item_id below the 64-bit minimum", itemWith("item_id", "-9223372036854775809"), Outcome::refused,
         R"(user 1, closet item 1, "item_id": -9223372036854775809 does not fit)"},
        {"user_ID of thirty digits",
         R"([{"user_ID": 123456789012345678901234567890, "profPic": "p", "owner": "O", "borrowed": [], "closet": []}])",
         Outcome::refused, R"(user 1, "user_ID")"},
        {"unpaired surrogate in a name", itemWith("name", R"("\ud800x")"), Outcome::notJson},
        {"lone low surrogate in a name", itemWith("name", R"("\udc00")"), Outcome::notJson},
        {"two documents", "[] []", Outcome::notJson},
        {"trailing comma", "[" + kUserHead + ",]", Outcome::notJson},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const model::DecodedUsers decoded = loadThroughStore(c.document);
        switch (c.outcome) {
            case Outcome::reads: {
                // A failed ASSERT leaves the whole test, so the shapes after this one are not
                // tried in that run.
                ASSERT_TRUE(decoded.ok()) << decoded.error;
                auto written = model::encodeUsers(decoded.users);
                ASSERT_TRUE(written);
                const model::DecodedUsers again = model::decodeUsers(*written);
                ASSERT_TRUE(again.ok()) << again.error;
                // Compares values, not text, since 1e2 need not be written back the way it came. A
                // writer that cut a name at its NUL or rounded 4.9e-324 to zero would fail here.
                EXPECT_EQ(again.users, decoded.users);
                break;
            }
            case Outcome::notJson:
                EXPECT_TRUE(refusedAsJson(decoded)) << (decoded.ok() ? "read" : decoded.error);
                break;
            // 1e400 follows the JSON grammar but exceeds the largest double, about 1.8e308, so the
            // refusal may come from the JSON layer or from the field check.
            case Outcome::refusedEitherWay:
                EXPECT_FALSE(decoded.ok());
                break;
            case Outcome::refused:
                ASSERT_FALSE(decoded.ok());
                // Both checks are needed: the error must not blame the JSON, and it must point at
                // the offending place or key.
                EXPECT_FALSE(refusedAsJson(decoded)) << decoded.error;
                EXPECT_NE(decoded.error.find(c.names), std::string::npos) << decoded.error;
                break;
        }
    }
}

}  // namespace
