// Marking a lent item returned, as its owner: the loan ends on both sides and is written; a
// refusal or a failed save changes nothing.

#include <limits>

#include "AppTestFixture.h"
#include "model/Returning.h"
#include "model/store/DocumentStore.h"

namespace {

namespace fs = std::filesystem;
using apptest::makeItem;
using apptest::makeUser;
using model::ReturnOutcome;

// Sets the three fields that together make a loan. The item is taken by value, so the caller's
// original stays at home, and an empty due means a loan without a date.
model::Item lentTo(model::Item item, std::int64_t borrower, std::optional<std::string> due) {
    item.borrowed = true;
    item.borrowed_by = borrower;
    item.due = std::move(due);
    return item;
}

class Returning : public apptest::AppTest {
protected:
    // Wren (123) lends a coat (3) to Orla (7), who also holds an older copy of it, and keeps a
    // scarf (4) at home; Orla's own dress (1) is borrowed by Wren.
    void SetUp() override {
        AppTest::SetUp();
        coat = lentTo(makeItem(3, 123, "Coat"), 7, "2026-12-20");
        dress = lentTo(makeItem(1, 7, "Red Dress"), 123, "2026-12-22");
        // Has the coat's id and owner but no due date, so comparing whole items would miss it. The
        // third entry shares only the id. Copies must therefore be matched by id and owner
        // together.
        auto olderCopy = coat;
        olderCopy.due.reset();
        startWith({makeUser(7, "Orla", {dress}, {coat, olderCopy, makeItem(3, 55, "Same id, other owner")}),
                   makeUser(123, "Wren", {coat, makeItem(4, 123, "Scarf")}, {dress})});
    }

    // Kept as members so that tests can compare the lists with the exact loans they started from.
    model::Item coat;
    model::Item dress;
};

TEST_F(Returning, EndsTheLoanOnBothSidesAndWritesIt) {
    const auto outcome = model::markReturned(3);

    ASSERT_EQ(outcome, ReturnOutcome::Returned);
    // Built afresh without lentTo, so comparing whole items shows that all three loan fields are
    // reset and that nothing else about the coat has changed.
    auto atHome = makeItem(3, 123, "Coat");
    EXPECT_EQ(model::users()[1].closet[0], atHome) << "not borrowed, borrowed_by 0, no due date";
    EXPECT_EQ(model::currentUser(), model::users()[1]);
    EXPECT_EQ(model::users()[0].borrowed, std::vector{makeItem(3, 55, "Same id, other owner")})
        << "every copy of the coat leaves Orla's list, nothing else";
    EXPECT_EQ(model::users()[0].closet, std::vector{dress}) << "Orla's own loans are untouched";
    EXPECT_EQ(saveProgressLines(),
              (std::vector<std::string>{"DONE ENCODING", "continuing", "tried to write"}));

    const auto inMemory = model::users();
    // Emptying the list first makes sure that the comparison sees what was written and not what
    // was still in memory.
    model::users().clear();
    model::loadUserDocument();
    EXPECT_EQ(model::users(), inMemory);
}

// The borrower left the document: the loan still ends on the owner's side.
TEST_F(Returning, ABorrowerWhoIsGoneStillLetsTheOwnerEndTheLoan) {
    // Orla was the first entry, so Wren moves to index 0, which is where the checks below look for
    // her coat.
    model::users().erase(model::users().begin());

    ASSERT_EQ(model::markReturned(3), ReturnOutcome::Returned);

    EXPECT_FALSE(model::users()[0].closet[0].borrowed);
    EXPECT_FALSE(model::users()[0].closet[0].due.has_value());
    EXPECT_TRUE(printed("tried to write"));
}

// Item 1 is the telling case: it is on loan, but Wren is its borrower and Orla its owner. The
// search must stay within the signed-in user's own closet, or a borrower could end someone else's
// loan.
TEST_F(Returning, RefusalsChangeAndWriteNothing) {
    struct Case {
        const char* what;
        std::int64_t itemId;
    } cases[] = {
        {"no such item", 99},
        {"the user's item is at home", 4},
        {"an item the user borrowed, not lent", 1},
    };
    const auto documentBefore = readFile(searchDocument());
    for (const auto& c : cases) {
        // Taken anew for each case, so a failure is reported under the case that caused it.
        const auto usersBefore = model::users();
        const auto currentBefore = model::currentUser();

        EXPECT_EQ(model::markReturned(c.itemId), ReturnOutcome::NotLent) << c.what;

        EXPECT_EQ(model::users(), usersBefore) << c.what;
        EXPECT_EQ(model::currentUser(), currentBefore) << c.what;
        EXPECT_EQ(readFile(searchDocument()), documentBefore) << c.what;
        EXPECT_TRUE(saveProgressLines().empty()) << c.what;
    }
}

// The missing-document case has to come first: the second case creates the file again and leaves
// an infinite price in the list, which would make the first fail for the wrong reason.
TEST_F(Returning, AFailedSavePutsEverythingBack) {
    struct Case {
        const char* what;
        bool removeDocument;
    } cases[] = {
        {"document resource missing", true},
        {"document cannot be encoded", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.removeDocument) {
            fs::remove(searchDocument());
        } else {
            writeFile(searchDocument(), "[]");
            // The bad price is on Orla's dress, not on the returned coat. The whole list is
            // encoded together, so the save fails after the loan has been ended in memory, and
            // both sides must be restored.
            model::users()[0].closet[0].price = std::numeric_limits<double>::infinity();
        }
        const auto usersBefore = model::users();
        const auto currentBefore = model::currentUser();

        EXPECT_EQ(model::markReturned(3), ReturnOutcome::SaveFailed);

        EXPECT_EQ(model::users(), usersBefore);
        EXPECT_EQ(model::currentUser(), currentBefore);
        EXPECT_TRUE(printed("The return was not saved; nothing changed."));
        EXPECT_FALSE(printed("tried to write"));
        // Only this case has a file to read. It must still hold "[]", which shows that a failed
        // encoding never reaches the document.
        if (!c.removeDocument) {
            EXPECT_EQ(readFile(searchDocument()), "[]");
        }
    }
}

}  // namespace
