#include <gtest/gtest.h>
#include <malloc.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "ModelTestSupport.h"
#include "model/store/FileBytes.h"
#include "model/SyntheticDocument.h"
#include "model/store/DocumentCache.h"
#include "model/UserCodec.h"
#include "platform/system/InParts.h"
#include "platform/json/JsonValue.h"

namespace {

using model::DecodedUsers;

const std::string kItem =
    R"("item_id": 5, "name": "Coat", "owner": 7, "borrowed": false, "borrowed_by": 0, )"
    R"("image": "coat", "color": "red", "size": "M", "price": 12, "category": "jacket", "distance": "3 mi")";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    if (at == std::string::npos) ADD_FAILURE() << "fixture lacks " << from;
    else text.replace(at, from.size(), to);
    return text;
}

// One user 7 holding one closet item with the given fields.
std::string documentWithItem(const std::string& itemFields) {
    return R"([{"user_ID": 7, "profPic": "p", "owner": "Ann", "distance": "2 mi", "borrowed": [], "closet": [{)" +
           itemFields + "}]}]";
}
std::string itemWith(const std::string& from, const std::string& to) {
    return documentWithItem(replaced(kItem, from, to));
}
std::string userWith(const std::string& from, const std::string& to) {
    return replaced(documentWithItem(kItem), from, to);
}

const model::Item& onlyItem(const DecodedUsers& d) { return d.users.at(0).closet.at(0); }

TEST(DecodeUsers, RefusesEachKindOfFaultNamingTheKey) {
    struct Case {
        const char* what;
        std::string document;
        std::string error;  // expected part of the error text
    } cases[] = {
        {"empty input", "", "not a valid JSON document"},
        {"trailing junk", "[] x", "not a valid JSON document"},
        {"invalid UTF-8 in a string", itemWith(R"("Coat")", "\"Co\xff\""), "not a valid JSON document"},
        {"deep nesting", std::string(5000, '[') + std::string(5000, ']'), "not a valid JSON document"},
        {"object at the top", "{}", "top level: expected an array of users, found an object"},
        {"user not an object", "[1]", "user 1: expected an object, found a number"},
        {"user_ID missing", userWith(R"("user_ID": 7, )", ""), R"(user 1, "user_ID": key not found)"},
        {"user_ID null", userWith(R"("user_ID": 7)", R"("user_ID": null)"), R"(user 1, "user_ID": expected an integer, found null)"},
        {"profPic a number", userWith(R"("profPic": "p")", R"("profPic": 5)"), R"("profPic": expected a string, found a number)"},
        {"borrowed an object", userWith(R"("borrowed": [])", R"("borrowed": {})"), R"(user 1, "borrowed": expected an array of items, found an object)"},
        {"closet missing", userWith(R"("closet": [{)" + kItem + "}]", R"("x": 1)"), R"(user 1, "closet": key not found)"},
        {"item not an object", userWith("[{" + kItem + "}]", "[[]]"), "user 1, closet item 1: expected an object, found an array"},
        {"item name missing", itemWith(R"("name": "Coat", )", ""), R"(user 1, closet item 1, "name": key not found)"},
        {"item owner a string", itemWith(R"("owner": 7)", R"("owner": "7")"), R"("owner": expected an integer, found a string)"},
        {"borrowed given 1", itemWith(R"("borrowed": false)", R"("borrowed": 1)"), R"("borrowed": expected true or false, found a number)"},
        {"borrowed given 0", itemWith(R"("borrowed": false)", R"("borrowed": 0)"), R"("borrowed": expected true or false, found a number)"},
        {"borrowed_by null", itemWith(R"("borrowed_by": 0)", R"("borrowed_by": null)"), R"("borrowed_by": expected an integer, found null)"},
        {"item_id fractional", itemWith(R"("item_id": 5)", R"("item_id": 12.5)"), R"("item_id": expected an integer, found a fractional number)"},
        {"item_id above int64", itemWith(R"("item_id": 5)", R"("item_id": 9223372036854775808)"), R"("item_id": 9223372036854775808 does not fit)"},
        {"item_id 1e19", itemWith(R"("item_id": 5)", R"("item_id": 1e19)"), R"("item_id": number does not fit)"},
        {"item_id true", itemWith(R"("item_id": 5)", R"("item_id": true)"), R"("item_id": expected an integer, found a boolean)"},
        {"price a string", itemWith(R"("price": 12)", R"("price": "12")"), R"(closet item 1, "price": expected a number, found a string)"},
        {"price null", itemWith(R"("price": 12)", R"("price": null)"), R"("price": expected a number, found null)"},
        {"category missing", itemWith(R"(, "category": "jacket")", ""), R"("category": key not found)"},
        // Keys are read in a fixed order: the earlier key's fault wins.
        {"name mistyped before item_id missing",
         itemWith(R"("item_id": 5, "name": "Coat")", R"("name": 3)"), R"("name": expected a string, found a number)"},
        {"user owner missing before a bad closet item",
         replaced(itemWith(R"("price": 12)", R"("price": "x")"), R"("owner": "Ann", )", ""), R"(user 1, "owner": key not found)"},
        {"counts users and items from one",
         R"([{"user_ID": 1, "profPic": "p", "owner": "A", "borrowed": [], "closet": []},)"
         R"( {"user_ID": 2, "profPic": "p", "owner": "B", "borrowed": [], "closet": [{)" + kItem + "}, {" +
             replaced(kItem, R"("price": 12)", R"("price": [])") + "}]}]",
         R"(user 2, closet item 2, "price": expected a number, found an array)"},
        {"borrowed list item", userWith(R"("borrowed": [])", R"("borrowed": [{}])"), R"(user 1, borrowed item 1, "name": key not found)"},
        // The fast reader refuses integers beyond 64 bits outright; the error still points.
        {"item_id below int64", itemWith(R"("item_id": 5)", R"("item_id": -9223372036854775809)"),
         R"(user 1, closet item 1, "item_id": -9223372036854775809 does not fit in a signed 64-bit integer)"},
        {"user_ID far beyond 64 bits", userWith(R"("user_ID": 7)", R"("user_ID": 123456789012345678901234567890)"),
         R"(user 1, "user_ID": 123456789012345678901234567890 does not fit)"},
        {"price beyond 64 bits in the second item",
         userWith("[{" + kItem + "}]", "[{" + kItem + "}, {" + replaced(kItem, R"("price": 12)", R"("price": 99999999999999999999)") + "}]"),
         R"(user 1, closet item 2, "price": 99999999999999999999 does not fit)"},
        {"big integer as a user", "[1, 99999999999999999999]", "user 2: 99999999999999999999 does not fit"},
        {"big integer outside the users", R"({"x": 99999999999999999999})", "line 1, column 7: 99999999999999999999 does not fit"},
        // Syntax faults give the line and column, and the place when there is one.
        {"missing comma", "[{\"user_ID\": 7\n  \"owner\": \"A\"}]",
         R"(not a valid JSON document: line 2, column 3 (user 1, "user_ID"): expected ',' or '}')"},
        {"trailing comma in a closet", itemWith(R"("distance": "3 mi")", R"("distance": "3 mi",)"),
         R"(not a valid JSON document: line 1, column )"},
        {"bad escape in a name", itemWith(R"("Coat")", R"("Co\at")"),
         R"((user 1, closet item 1, "name"): invalid escape in a text)"},
        {"unclosed document", "[{\"user_ID\": 7", R"(not a valid JSON document: line 1, column 15 (user 1, "user_ID"): the document ends inside)"},
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF[]", "not a valid JSON document: line 1, column 1"},
    };
    for (const auto& c : cases) {
        DecodedUsers decoded = model::decodeUsers(c.document);
        EXPECT_FALSE(decoded.ok()) << c.what;
        EXPECT_NE(decoded.error.find(c.error), std::string::npos)
            << c.what << "\n  got: " << decoded.error << "\n  want: " << c.error;
        EXPECT_TRUE(decoded.users.empty()) << c.what << ": a failed read gives no partial result";
    }
}

// "line L, column C" of the byte at `offset` (columns count UTF-8 characters).
std::string lineAndColumnAt(const std::string& text, std::size_t offset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// A document that means two things is refused whole, naming the object, the key and where
// the key comes the second time; reading its parsed tree gives the same refusal, less the
// place (a tree keeps no bytes).
TEST(DecodeUsers, RefusesAKeyNamedTwiceInAnyObject) {
    const std::string pretty = *model::encodeUsers(model::makeSyntheticUsers({.items = 60, .users = 4, .seed = 2}));
    // Large enough to be read in parts on several threads.
    const std::string long_ = *model::encodeUsers(model::makeSyntheticUsers({.items = 20000, .users = 100, .seed = 3}));
    auto repeatNth = [](std::string text, const std::string& key, int nth) {
        std::size_t at = 0;
        for (int i = 0; i < nth; ++i) at = text.find(key, at + 1);
        const std::string first = key + " \"twice\",\n      ";
        text.insert(at, first);
        return std::pair{text, at + first.size()};
    };
    struct Case {
        const char* what;
        std::string document;
        std::size_t secondAt;  // where the second appearance starts
        std::string refusal;   // without the place
    };
    const std::string userTwice = userWith(R"("profPic": "p")", R"("user_ID": 8, "profPic": "p")");
    const std::string priceTwice = itemWith(R"("price": 12)", R"("price": 12, "price": 3.5)");
    const std::string nestedTwice = userWith(R"("distance": "2 mi")", R"("distance": "2 mi", "extra": [{"a": 1, "a": 2}])");
    const auto [prettyTwice, prettyAt] = repeatNth(pretty, R"("size":)", 7);
    const auto [longTwice, longAt] = repeatNth(long_, R"("owner":)", 9000);
    std::vector<Case> cases = {
        {"user_ID in a user", userTwice, userTwice.rfind(R"("user_ID")"), R"(user 1: the key "user_ID" appears twice)"},
        {"price in an item", priceTwice, priceTwice.rfind(R"("price")"), R"(user 1, closet item 1: the key "price" appears twice)"},
        {"in an unknown key's value", nestedTwice, nestedTwice.rfind(R"("a")"), R"(user 1, "extra": the key "a" appears twice)"},
        {"on a later line", prettyTwice, prettyAt, ""},
        {"in a document read in parts", longTwice, longAt, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.document;
        bytes.reserve(bytes.size() + model::kReadSlackBytes);
        const DecodedUsers read = model::decodeUsers(bytes);
        ASSERT_FALSE(read.ok());
        EXPECT_TRUE(read.users.empty());
        const std::string place = " (" + lineAndColumnAt(bytes, c.secondAt) + ")";
        if (!c.refusal.empty()) {
            EXPECT_EQ(read.error, c.refusal + place);
        }
        EXPECT_TRUE(read.error.ends_with("appears twice" + place)) << read.error;
        const std::optional<platform::JsonValue> tree = platform::JsonValue::parsePaddedStraight(bytes);
        ASSERT_TRUE(tree);
        EXPECT_EQ(model::decodeUsers(*tree).error + place, read.error);
    }
    // A repeat written with an escape is one once read: refused, without a place in the bytes.
    const DecodedUsers escaped = model::decodeUsers(itemWith(R"("price": 12)", R"("price": 12, "\u0070rice": 3)"));
    EXPECT_EQ(escaped.error, R"(user 1, closet item 1: the key "price" appears twice)");
}

TEST(DecodeUsers, AcceptsWhatTheStandardDecoderAccepts) {
    struct Case {
        const char* what;
        std::string document;
        std::function<void(const DecodedUsers&)> check;
    } cases[] = {
        {"empty array", "[]", [](const DecodedUsers& d) { EXPECT_TRUE(d.users.empty()); }},
        {"byte-order mark first", "\xEF\xBB\xBF" + documentWithItem(kItem),
         [](const DecodedUsers& d) { EXPECT_EQ(onlyItem(d).name, "Coat"); }},
        {"whole price reads as a double", documentWithItem(kItem),
         [](const DecodedUsers& d) {
             const model::Item& item = onlyItem(d);
             EXPECT_EQ(item.price, 12.0);
             EXPECT_EQ(item.item_id, 5);
             EXPECT_EQ(item.owner, 7);
             EXPECT_EQ(item.name, "Coat");
             EXPECT_EQ(item.category, "jacket");
             EXPECT_FALSE(item.borrowed);
         }},
        {"integer written 12.0", itemWith(R"("item_id": 5)", R"("item_id": 12.0)"),
         [](const DecodedUsers& d) { EXPECT_EQ(onlyItem(d).item_id, 12); }},
        {"integer written 1e2", itemWith(R"("owner": 7)", R"("owner": 1e2)"),
         [](const DecodedUsers& d) { EXPECT_EQ(onlyItem(d).owner, 100); }},
        {"int64 extremes", itemWith(R"("item_id": 5, )", R"("item_id": -9223372036854775808, )") ,
         [](const DecodedUsers& d) { EXPECT_EQ(onlyItem(d).item_id, INT64_MIN); }},
        {"int64 max", itemWith(R"("owner": 7)", R"("owner": 9223372036854775807)"),
         [](const DecodedUsers& d) { EXPECT_EQ(onlyItem(d).owner, INT64_MAX); }},
        {"extra keys ignored", itemWith(R"("size": "M")", R"("size": "M", "extra": {"deep": [null]})"),
         [](const DecodedUsers& d) { EXPECT_EQ(onlyItem(d).size, "M"); }},
        {"string distance kept", documentWithItem(kItem),
         [](const DecodedUsers& d) {
             EXPECT_EQ(onlyItem(d).distance, "3 mi");
             EXPECT_EQ(d.users[0].distance, "2 mi");
         }},
        {"missing distance defaults", itemWith(R"(, "distance": "3 mi")", ""),
         [](const DecodedUsers& d) { EXPECT_EQ(onlyItem(d).distance, "1.2 mi"); }},
        {"non-string distance defaults", userWith(R"("distance": "2 mi")", R"("distance": 2)"),
         [](const DecodedUsers& d) { EXPECT_EQ(d.users[0].distance, "1.2 mi"); }},
        {"null distance defaults", itemWith(R"("distance": "3 mi")", R"("distance": null)"),
         [](const DecodedUsers& d) { EXPECT_EQ(onlyItem(d).distance, "1.2 mi"); }},
        {"escapes and UTF-8 in texts", itemWith(R"("Coat")", R"("C\"o\\a\u0000t \u00e9 \ud83d\ude00")"),
         [](const DecodedUsers& d) {
             EXPECT_EQ(onlyItem(d).name, std::string("C\"o\\a\0t \xc3\xa9 \xf0\x9f\x98\x80", 15));
         }},
        {"two users in document order",
         R"([{"user_ID": 7, "profPic": "a", "owner": "A", "borrowed": [], "closet": []},)"
         R"( {"user_ID": 123, "profPic": "b", "owner": "B", "borrowed": [], "closet": []}])",
         [](const DecodedUsers& d) {
             ASSERT_EQ(d.users.size(), 2u);
             EXPECT_EQ(d.users[0].user_ID, 7);
             EXPECT_EQ(d.users[1].user_ID, 123);
             EXPECT_TRUE(d.users[1].borrowed.empty());
             EXPECT_TRUE(d.users[1].closet.empty());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedUsers decoded = model::decodeUsers(c.document);
        ASSERT_TRUE(decoded.ok()) << decoded.error;
        c.check(decoded);
    }
}

// The public JSON parsing suite: y_ must parse (a user document or not), n_ must be refused
// as JSON, i_ may go either way without crashing.
TEST(DecodeUsers, FollowsTheJsonParsingSuite) {
    const std::filesystem::path suite = testsupport::jsonTestSuiteDirectory();
    ASSERT_TRUE(std::filesystem::is_directory(suite)) << "no " << suite;
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(suite)) {
        const std::string name = entry.path().filename().string();
        const std::string error = model::decodeUsers(model_test::readText(entry.path())).error;
        const bool invalidJson = error.starts_with("not a valid JSON");
        // Every refusal points at its line and column: the walk that finds the place agrees
        // with the reader on what is JSON.
        if (invalidJson) {
            EXPECT_TRUE(error.starts_with("not a valid JSON document: line ")) << name << ": " << error;
        }
        if (name.starts_with("y_")) {
            EXPECT_FALSE(invalidJson) << name;
        } else if (name.starts_with("n_")) {
            EXPECT_TRUE(invalidJson) << name;
        }
        ++seen;
    }
    EXPECT_GT(seen, 0);
}

// The heap in use (glibc's count: its own pool plus the blocks it maps on its own).
std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A document read in place (with room to spare after it) leaves none of the working memory
// its size needed behind: a huge one's would otherwise stay for the life of the thread.
TEST(DecodeUsers, KeepsNoWorkingMemoryOfAHugeDocumentReadInPlace) {
    std::vector<model::a_User> users;
    for (int u = 0; u < 2400; ++u) {
        std::vector<model::Item> closet;
        for (int i = 0; i < 100; ++i) closet.push_back(model_test::makeItem(u * 1000 + i, u));
        users.push_back(model_test::makeUser(u, "User", std::move(closet)));
    }
    // A byte-order mark: the document is read from its bytes, not from a parsed tree.
    std::string document = "\xEF\xBB\xBF" + *model::encodeUsers(users);
    users.clear();
    ASSERT_GT(document.size(), 64u << 20);
    document.reserve(document.size() + model::kReadSlackBytes);
    const std::size_t before = heapInUse();
    {
        const DecodedUsers decoded = model::decodeUsers(document);
        ASSERT_TRUE(decoded.ok()) << decoded.error;
        EXPECT_EQ(decoded.users.size(), 2400u);
    }
    EXPECT_LT(heapInUse(), before + (16u << 20));
}

}  // namespace

namespace {

// A list of `depth` nested lists: "[[...]]".
std::string nestedLists(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace

// A document laid out as the encoder writes it is read one user at a time; whatever the
// bytes, the result must be the whole reading's (the tree of the whole document decoded):
// the same users, or the same refusal.
TEST(DecodeUsers, ReadsUserByUserAsTheWholeReadingDoes) {
    const auto users = model::makeSyntheticUsers({.items = 60, .users = 4, .seed = 2});
    const std::string encoded = *model::encodeUsers(users);
    // A key added to user 1 (none of the record's, so skipped), holding `value`.
    auto withExtraKey = [&](const std::string& value) {
        return replaced(encoded, "\n    \"borrowed\"", "\n    \"extra\": " + value + ",\n    \"borrowed\"");
    };
    struct Case {
        const char* what;
        std::string document;
        bool readable;
    } cases[] = {
        {"as the encoder writes it", encoded, true},
        {"with a line feed after it", encoded + "\n", true},
        {"a nested object closing the way a user does", withExtraKey("{\n  },\n  \"more\": 1"), true},
        {"an object two levels down closing the way a user does",
         withExtraKey("{\"a\": {\n  },\n  \"b\": [1]}"), true},
        {"a user's fault", replaced(encoded, "\"profPic\": \"profile_idris\"", "\"profPic\": 5"), false},
        {"a comma after the last user", replaced(encoded, "\n]", ",\n]"), false},
        {"nothing between two users", replaced(encoded, "\n  },", "\n  },,"), false},
        {"nested as deep as the whole reading allows", withExtraKey(nestedLists(1022)), true},
        {"nested one deeper", withExtraKey(nestedLists(1023)), false},
        {"minified", "[{\"user_ID\": 7, \"profPic\": \"p\", \"owner\": \"A\", \"borrowed\": [], \"closet\": []},"
                     "{\"user_ID\": 8, \"profPic\": \"p\", \"owner\": \"B\", \"borrowed\": [], \"closet\": []}]",
         true},
        {"an empty list", "[\n]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.document;
        bytes.reserve(bytes.size() + model::kReadSlackBytes);
        const DecodedUsers read = model::decodeUsers(bytes);
        const std::optional<platform::JsonValue> tree = platform::JsonValue::parsePaddedStraight(bytes);
        const DecodedUsers whole = tree ? model::decodeUsers(*tree) : model::decodeUsers(std::string("\xEF\xBB\xBF") + bytes);
        EXPECT_EQ(read.ok(), c.readable) << read.error;
        EXPECT_EQ(read.error.empty(), whole.error.empty()) << read.error << " / " << whole.error;
        if (tree) {
            EXPECT_EQ(read.error, whole.error);
        }
        EXPECT_EQ(read.users, whole.users);
    }
    EXPECT_EQ(model::decodeUsers(encoded).users, users);
}

// A long document is read in parts, each from the first user that starts in its share of the
// text on: wherever a part's share starts (on a user's first byte, inside the line that closes
// the user before, anywhere else), the users and where each starts are the encoder's. A fault in
// any part refuses the document as the whole reading does.
TEST(DecodeUsers, ReadsALongDocumentInPartsWhereverAPartStarts) {
    const auto users = model::makeSyntheticUsers({.items = 4000, .users = 100, .seed = 3});
    const std::optional<model::UsersText> encoded = model::encodeUsersWithPlaces(users);
    ASSERT_TRUE(encoded);
    const std::string& text = *encoded->text;  // "[" users "\n]"
    // The list between the brackets is read in two parts that meet at its middle. White space
    // before the closing bracket moves that middle to `middle` (an offset in the list).
    const std::size_t listLength = text.size() - 2;
    ASSERT_GT(listLength, 1u << 20) << "too short to be read in parts";
    auto meetingAt = [&](std::size_t middle) {
        std::string bytes = text.substr(0, text.size() - 1) + std::string(2 * middle - listLength, ' ') + "]";
        bytes.reserve(bytes.size() + model::kReadSlackBytes);
        return bytes;
    };
    // A user starting past the middle of the text, and where it starts in the list.
    const std::size_t user = users.size() * 3 / 4;
    const std::size_t start = encoded->places.start[user] - 1;
    ASSERT_GT(2 * (start - 6), listLength);
    platform::setPartsForTests(2);
    for (std::size_t middle = start - 6; middle <= start + 1; ++middle) {
        SCOPED_TRACE("parts meet " + std::to_string(static_cast<long>(middle) - static_cast<long>(start)) +
                     " bytes from a user's start");
        std::vector<std::size_t> starts;
        const DecodedUsers read = model::decodeUsers(meetingAt(middle), &starts);
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(read.users, users);
        EXPECT_EQ(starts, encoded->places.start);
    }
    for (std::size_t parts : {3u, 8u}) {
        platform::setPartsForTests(parts);
        SCOPED_TRACE(std::to_string(parts) + " parts");
        std::string bytes = text;
        bytes.reserve(bytes.size() + model::kReadSlackBytes);
        std::vector<std::size_t> starts;
        EXPECT_EQ(model::decodeUsers(bytes, &starts).users, users);
        EXPECT_EQ(starts, encoded->places.start);
        for (std::size_t faulty : {std::size_t{0}, user, users.size() - 1}) {
            std::string broken = replaced(text.substr(encoded->places.start[faulty]), "\"profPic\": \"",
                                          "\"profPic\": 5, \"x\": \"");
            broken = text.substr(0, encoded->places.start[faulty]) + broken;
            broken.reserve(broken.size() + model::kReadSlackBytes);
            const DecodedUsers refused = model::decodeUsers(broken, &starts);
            EXPECT_EQ(refused.error, "user " + std::to_string(faulty + 1) +
                                         ", \"profPic\": expected a string, found a number");
            EXPECT_TRUE(starts.empty());
        }
    }
    platform::setPartsForTests(0);
    // Another layout is read whole: no user's start is known then.
    std::vector<std::size_t> starts{1, 2};
    std::string minified = R"([{"user_ID": 7, "profPic": "p", "owner": "A", "borrowed": [], "closet": []}])";
    minified.reserve(minified.size() + model::kReadSlackBytes);
    EXPECT_TRUE(model::decodeUsers(minified, &starts).ok());
    EXPECT_TRUE(starts.empty());
}

// Read user by user, a document the encoder wrote costs no working memory in proportion to
// the whole document: no parsed tree of it, and no parser sized for it, is ever made.
TEST(DecodeUsers, ReadsAnEncodedDocumentWithoutATreeOfTheWhole) {
    const std::string encoded = *model::encodeUsers(model::makeSyntheticUsers({.items = 40000, .users = 400, .seed = 5}));
    ASSERT_GT(encoded.size(), 8u << 20);
    std::size_t kept = 0;
    // A thread of its own: the readers' working memory is per thread, and starts empty there.
    std::thread([&] {
        std::string document = encoded;
        document.reserve(document.size() + model::kReadSlackBytes);
        const std::size_t before = heapInUse();
        {
            const DecodedUsers decoded = model::decodeUsers(document);
            ASSERT_TRUE(decoded.ok()) << decoded.error;
            EXPECT_EQ(decoded.users.size(), 400u);
        }
        kept = heapInUse() - std::min(heapInUse(), before);
    }).join();
    // A reading of the whole keeps a parser and a tree sized for it: many times its 8 MB.
    EXPECT_LT(kept, encoded.size() / 4);
}
