// Telling which users' objects another app's write replaced, by comparing its text with the
// store's: only a text laid out alike, with the same users in the same order, qualifies.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ModelTestSupport.h"
#include "model/UserCodec.h"
#include "model/store/DocumentCache.h"
#include "model/store/ReplacedUsers.h"

namespace {

using model_test::makeItem;
using model_test::makeUser;

// Ids run from 1 to 5, so a user's position in the list is its id less one. Item ids derive from
// the owner's: user 3 holds 30 and 31, and no two items share an id.
std::vector<model::a_User> fiveUsers() {
    std::vector<model::a_User> users;
    for (std::int64_t id = 1; id <= 5; ++id) {
        users.push_back(makeUser(id, "Person " + std::to_string(id), {makeItem(id * 10, id), makeItem(id * 10 + 1, id)}));
    }
    return users;
}

TEST(ReplacedUsers, OnlyTheUsersWhoseObjectsDifferAreNamedWithWhereEveryUserNowLies) {
    const std::vector<model::a_User> before = fiveUsers();
    const model::UsersText text = *model::encodeUsersWithPlaces(before);
    // One edit to the five users and the positions, counted from zero and ascending, that must be
    // reported for it.
    struct Row {
        const char* what;
        std::function<void(std::vector<model::a_User>&)> change;
        std::vector<std::size_t> replaced;
    } rows[] = {
        {"nothing changed", [](auto&) {}, {}},
        {"the first user's name, longer", [](auto& users) { users[0].owner = "Someone with a much longer name"; }, {0}},
        {"a borrow between the second and the last (two users far apart)",
         [](auto& users) {
             // A borrow touches two objects: the lender at position 1 and the borrower, user 5, at
             // position 4. Both fields are set before the item is copied into the borrower's list,
             // so the copy carries them too.
             users[1].closet[0].borrowed = true;
             users[1].closet[0].borrowed_by = 5;
             users[4].borrowed.push_back(users[1].closet[0]);
         },
         {1, 4}},
        {"the last user's item gone (shorter)", [](auto& users) { users[4].closet.pop_back(); }, {4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<model::a_User> after = before;
        row.change(after);
        const model::UsersText now = *model::encodeUsersWithPlaces(after);
        // The last argument is the most users that may differ; 5 is all of them, so the limit
        // refuses no row here.
        const auto found = model::replacedUsersIn(*text.text, text.places, *now.text, 5);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->users, row.replaced);
        // Users whose own text is unchanged still move when an earlier object grows or shrinks, so
        // every start and end is checked against what the encoder reports for the new text.
        EXPECT_EQ(found->places.start, now.places.start);
        EXPECT_EQ(found->places.end, now.places.end);
    }
}

TEST(ReplacedUsers, AnyOtherTextIsLeftToAWholeReading) {
    const std::vector<model::a_User> before = fiveUsers();
    const model::UsersText text = *model::encodeUsersWithPlaces(before);
    const auto encoded = [](std::vector<model::a_User> users) { return *model::encodeUsers(users); };
    std::vector<model::a_User> added = before;
    added.push_back(makeUser(6, "Newcomer"));
    std::vector<model::a_User> removed = before;
    // Takes out user 3 from the middle, so the users after it no longer line up with those in the
    // old text.
    removed.erase(removed.begin() + 2);
    std::vector<model::a_User> allChanged = before;
    // Changes all five users, which is over the limit of 3 passed below; the layout and the order
    // of users stay as they were.
    for (auto& user : allChanged) user.distance = "2 mi";
    std::string otherLayout = *text.text;
    // 19 is the length of the text "owner": "Person 3" with its quotes and space. The replacement
    // drops only the space, so the object means the same but is one byte shorter.
    otherLayout.replace(otherLayout.find("\"owner\": \"Person 3\""), 19, "\"owner\":\"Person 3\"");
    struct Row {
        const char* what;
        std::string now;
    } rows[] = {
        {"a user added at the end", encoded(added)},
        {"a user removed", encoded(removed)},
        {"more users changed than asked for", encoded(allChanged)},
        {"white space after the document", *text.text + "\n"},
        {"cut short", text.text->substr(0, text.text->size() / 2)},
        {"empty", ""},
        {"not a list", "{}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // An empty result means the comparison cannot tell, which is different from a result
        // naming no users, as for an unchanged text.
        EXPECT_FALSE(model::replacedUsersIn(*text.text, text.places, row.now, 3));
    }
    // Another layout of one user's object is found as that user replaced: the store then decodes
    // it and, finding it is not what its encoder writes, reads the whole document.
    const auto found = model::replacedUsersIn(*text.text, text.places, otherLayout, 3);
    ASSERT_TRUE(found);
    // Person 3 stands at position 2; the missing space alone makes its object count as replaced.
    EXPECT_EQ(found->users, (std::vector<std::size_t>{2}));
}

}  // namespace
