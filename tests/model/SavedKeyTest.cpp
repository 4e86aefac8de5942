// The optional "saved" of a user: a list of item_id numbers, read as its whole numbers each
// once, written after "closet" only when present (a document without it comes back byte for
// byte), anything else read as absent with the rest kept; the check names every odd entry;
// ids that no closet holds leave at the next save.

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "model/OptionalKeyWarnings.h"
#include "model/SavedItems.h"
#include "model/UserCodec.h"
#include "platform/json/JsonValue.h"

namespace {

// User 7 lends items 1 and 2; user 9's own keys end with this text.
std::string documentWithUserTail(const std::string& tail) {
    // The tail follows user 9's empty closet, so it must start with a comma unless it is empty.
    // User 9 comes second, which makes it "user 2" in warnings and users[1] in the decoded list.
    return R"([{"user_ID": 7, "profPic": "p", "owner": "Orla", "borrowed": [], "closet": [)"
           R"({"item_id": 1, "name": "Coat", "owner": 7, "borrowed": false, "borrowed_by": 0, "image": "c",)"
           R"( "color": "", "size": "M", "price": 5, "category": "coat"},)"
           R"({"item_id": 2, "name": "Hat", "owner": 7, "borrowed": false, "borrowed_by": 0, "image": "h",)"
           R"( "color": "", "size": "M", "price": 2, "category": "hat"}]},)"
           R"({"user_ID": 9, "profPic": "p", "owner": "Bea", "borrowed": [], "closet": [])" +
           tail + "}]";
}

TEST(SavedKey, IsReadAsItsWholeNumbersEachOnceAndWrittenOnlyWhenPresent) {
    // Warnings are listed in the order of the entries, and both users and entries are counted from
    // one.
    struct Case {
        const char* tail;
        std::optional<std::vector<std::int64_t>> saved;
        std::vector<std::string> warnings;
    } cases[] = {
        {"", std::nullopt, {}},
        {R"(, "saved": null)", std::nullopt, {}},
        {R"(, "saved": [])", std::vector<std::int64_t>{}, {}},
        {R"(, "saved": [2, 1])", std::vector<std::int64_t>{2, 1}, {}},
        {R"(, "saved": [2, 2.0, "1", 1.5, true, 99, -3])",
         std::vector<std::int64_t>{2, 99, -3},
         {R"(user 2, "saved" entry 2: item 2 is saved already; read once)",
          R"(user 2, "saved" entry 3: expected a whole item_id number, found a string; left out)",
          R"(user 2, "saved" entry 4: expected a whole item_id number, found a fraction; left out)",
          R"(user 2, "saved" entry 5: expected a whole item_id number, found a boolean; left out)",
          R"(user 2, "saved" entry 6: no closet holds item 99; dropped at the next save)",
          R"(user 2, "saved" entry 7: no closet holds item -3; dropped at the next save)"}},
        {R"(, "saved": "1, 2")", std::nullopt,
         {R"(user 2, "saved": expected an array of item_id numbers, found a string; read as absent)"}},
        {R"(, "saved": {"1": true})", std::nullopt,
         {R"(user 2, "saved": expected an array of item_id numbers, found an object; read as absent)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        const std::string document = documentWithUserTail(c.tail);
        const model::DecodedUsers read = model::decodeUsers(document);
        ASSERT_TRUE(read.ok()) << read.error;
        ASSERT_EQ(read.users.size(), 2u);
        // In the longest row 2 is kept, 2.0 is the same whole number and is skipped, and "1", 1.5
        // and true are left out. 99 and -3 stay although no closet holds them: decoding does not
        // look ids up, so the result is 2, 99, -3.
        EXPECT_EQ(read.users[1].saved, c.saved);
        EXPECT_EQ(read.users[0].closet.size(), 2u) << "the rest is kept";
        EXPECT_FALSE(read.users[0].saved.has_value());

        const std::string written = *model::encodeUsers(read.users);
        // The key must appear exactly when the list is present; an empty list counts as present.
        EXPECT_EQ(written.find("\"saved\"") != std::string::npos, c.saved.has_value()) << written;
        const model::DecodedUsers again = model::decodeUsers(written);
        ASSERT_TRUE(again.ok()) << again.error;
        // Ids that no closet holds survive this trip as well, since encoding alone does not remove
        // them; that is the work of dropGoneSavedItems.
        EXPECT_EQ(again.users, read.users);
        // Compared with the first encoding rather than the fixture, whose one-line layout is not
        // the encoder's.
        EXPECT_EQ(*model::encodeUsers(again.users), written);

        // The check needs the original text: the decoded users no longer hold the odd entries it
        // has to name.
        const auto tree = platform::JsonValue::parse(document);
        ASSERT_TRUE(tree.value.has_value());
        EXPECT_EQ(model::optionalKeyWarnings(*tree.value), c.warnings);
    }
}

TEST(SavedKey, IdsThatNoClosetHoldsAreDroppedOthersKept) {
    // Only user 7 holds items, so the ids saved by the others can be found only by looking through
    // every user's closet, not just their own.
    auto users = std::vector{model_test::makeUser(7, "Orla", {model_test::makeItem(1, 7), model_test::makeItem(2, 7)}),
                             model_test::makeUser(9, "Bea", {}), model_test::makeUser(8, "Noor", {})};
    // Item 5 is in no closet. Removing it from the middle must leave 2 before 1, so the saved
    // order is kept and not sorted.
    users[1].saved = std::vector<std::int64_t>{2, 5, 1};
    users[2].saved = std::vector<std::int64_t>{5};
    // Edits the users in place, and needs the whole list at once to know which items still exist.
    model::dropGoneSavedItems(users);
    EXPECT_EQ(users[1].saved, (std::vector<std::int64_t>{2, 1}));
    // An absent value would not equal an empty list here, so this fails if the emptied list were
    // dropped altogether.
    EXPECT_EQ(users[2].saved, std::vector<std::int64_t>{}) << "an emptied list stays a list";
    EXPECT_FALSE(users[0].saved.has_value()) << "a user without one gets none";
}

}  // namespace
