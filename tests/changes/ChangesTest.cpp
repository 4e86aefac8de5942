// Several people's apps (real processes, change_driver) changing one document at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChangeDrill.h"
#include "model/Records.h"
#include "model/UserCodec.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Makes an item at home in its owner's closet; the loan fields keep their defaults, and a test
// that needs a loan sets them itself.
model::Item item(std::int64_t id, std::int64_t owner, std::string name) {
    model::Item made;
    made.item_id = id;
    made.name = std::move(name);
    made.owner = owner;
    made.image = "shirt";
    made.color = "red";
    made.size = "M";
    made.price = 5;
    made.category = "dress";
    made.distance = model::kDefaultDistance;
    return made;
}

// Makes a user who has borrowed nothing. A borrowed copy has to be added to the result afterwards.
model::a_User user(std::int64_t id, std::string name, std::vector<model::Item> closet = {}) {
    model::a_User made;
    made.user_ID = id;
    made.owner = std::move(name);
    made.profPic = "user";
    made.distance = model::kDefaultDistance;
    made.closet = std::move(closet);
    return made;
}

// Three live apps each keep their own records in memory, and the steps run strictly one after
// another. Staleness therefore comes only from what an app last read, not from timing, and the
// exact answers can be compared.
TEST(TwoAppsOnOneDocument, AStaleAppsBorrowAndDeleteAreRefusedInPlainWords) {
    testsupport::TempDir root("two-apps");
    fs::create_directories(root / "Bundle");
    fs::create_directories(root / "Documents");
    // The order of the users matters: the checks at the end find Wren at index 1 and Bea at index
    // 2.
    testsupport::writeText(root / "Bundle" / "search.json",
                           *model::encodeUsers({user(7, "Orla", {item(1, 7, "Red Dress")}),
                                                user(123, "Wren", {item(3, 123, "Coat")}), user(9, "Bea")}));
    {
        // The apps live in an inner scope so that their destructors end and reap all three
        // processes before the document is read below.
        drill::ScriptedApp wren(LENDROBE_CHANGE_DRIVER, root / "Bundle", root / "Documents", 123);
        drill::ScriptedApp bea(LENDROBE_CHANGE_DRIVER, root / "Bundle", root / "Documents", 9);
        drill::ScriptedApp orla(LENDROBE_CHANGE_DRIVER, root / "Bundle", root / "Documents", 7);
        // Holds a reference to the app, so a row sends its command to the running process. The
        // rows depend on each other: each expects the document and the records that the rows
        // before it left.
        struct Step {
            drill::ScriptedApp& app;
            const char* command;
            const char* answer;
        } steps[] = {
            {wren, "load", "made loaded"},
            {bea, "load", "made loaded"},
            {orla, "load", "made loaded"},
            // Wren's screen still shows the dress free when Bea has taken it.
            {bea, "borrow 1 7", "made You borrowed an item! Go check out your closet."},
            {wren, "borrow 1 7", "refused Someone has just borrowed this."},
            // Wren's app read the document again: it knows the dress is out now.
            {wren, "borrow 1 7", "refused This item is not available to borrow."},
            // Orla borrows Wren's coat while Wren is about to delete it.
            {orla, "borrow 3 3", "made You borrowed an item! Go check out your closet."},
            {wren, "delete 3", "refused Someone has just borrowed this. You can delete it once it is returned."},
            {wren, "return 3", "made returned"},
            {wren, "delete 3", "made deleted"},
            // Bea's app last read the document before the coat went.
            {bea, "borrow 3 3", "refused Its owner has just taken this item away."},
        };
        // ask() returns only once the answer line has come, so one step is finished before the
        // next begins. A wrong answer does not stop the later steps.
        for (const Step& step : steps) EXPECT_EQ(step.app.ask(step.command), step.answer) << step.command;
    }
    const std::string document = testsupport::readText(root / "Bundle" / "search.json");
    EXPECT_EQ(drill::loanProblems(document), std::vector<std::string>{});
    const model::DecodedUsers users = model::decodeUsers(document);
    ASSERT_TRUE(users.ok());
    // ASSERT rather than EXPECT, because the next line indexes the list and must not run when it
    // is empty.
    ASSERT_EQ(users.users[2].borrowed.size(), 1u);
    EXPECT_EQ(users.users[2].borrowed[0].item_id, 1) << "Bea holds the dress";
    EXPECT_TRUE(users.users[1].closet.empty()) << "the coat is gone";
    ASSERT_TRUE(users.users[1].history.has_value());
    EXPECT_EQ(users.users[1].history->size(), 1u) << "its loan is in Wren's history";
}

TEST(ConcurrentChanges, TheDocumentIsTheChangesMadeOneAtATimeInTheOrderTheLockGranted) {
    testsupport::TempDir root("drill");
    // 6 people with 40 changes each make 240 tried, so more than 120 must be made below. The seed
    // fixes each driver's random numbers, but how the processes take turns at the lock still
    // varies from run to run, so the counts are compared with bounds.
    const drill::DrillResult result = drill::runChangeDrill(LENDROBE_CHANGE_DRIVER, root.path(), 6, 40, 7);
    EXPECT_EQ(result.problems, std::vector<std::string>{});
    // Stale records meet the lock in every run of this size: some changes are refused on the
    // fresh records, most are made.
    EXPECT_GT(result.made, result.changesTried / 2);
    EXPECT_GT(result.refused, 0u);
    // Holds only if each logged change ended as made or refused, with none left unsaved.
    EXPECT_EQ(result.made + result.refused, result.changesLocked);
    EXPECT_EQ(result.finalDocument, result.replayedDocument);
}

// The drill's check of loans finds what it looks for.
TEST(ConcurrentChanges, TheLoanCheckFindsEachUnsoundLoan) {
    // Works on its own copy and marks only the closet's side of the loan; the borrower's list
    // stays as it was.
    auto lent = [](model::Item made, std::int64_t to) {
        made.borrowed = true;
        made.borrowed_by = to;
        return made;
    };
    struct Row {
        const char* what;
        std::vector<model::a_User> users;
        // The number of problems expected; their wording is not compared.
        std::size_t problems;
    } rows[] = {
        {"a sound loan", {user(7, "Orla", {lent(item(1, 7, "Dress"), 9)}), user(9, "Bea")}, 0},
        {"lent, but the borrower lists nothing", {user(7, "Orla", {lent(item(1, 7, "Dress"), 9)}), user(9, "Bea")}, 1},
        {"a copy of an item at home", {user(7, "Orla", {item(1, 7, "Dress")}), user(9, "Bea")}, 1},
        {"one id in two closets", {user(7, "Orla", {item(1, 7, "Dress")}), user(9, "Bea", {item(1, 9, "Hat")})}, 1},
    };
    // The sound loan needs its second side: Bea gets a copy with the same id and owner, so the
    // count of copies is exactly 1. The next row is the same loan without this step, giving 0
    // copies and one problem.
    rows[0].users[1].borrowed.push_back(rows[0].users[0].closet[0]);
    // Here the item copied is at home, so only the pass over borrowed lists objects, once.
    rows[2].users[1].borrowed.push_back(rows[2].users[0].closet[0]);
    for (const Row& row : rows) {
        // Each row goes through the encoder, since loanProblems takes a document's text and not
        // records.
        EXPECT_EQ(drill::loanProblems(*model::encodeUsers(row.users)).size(), row.problems) << row.what;
    }
}

}  // namespace
