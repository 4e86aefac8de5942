/*
 * Checks that borrowing an item changes the owner's entry, the borrower's entry, the current user
 * and the document on disk together, or changes none of them. The tests borrow through
 * browse::borrowSelectedItem, then compare the model with snapshots taken beforehand, the file
 * with its earlier text and the console with the expected lines. Reloading the document after
 * clearing the users shows whether memory and disk agree. One test makes a late step of the file
 * write fail, and others make the save itself fail.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "AppTestFixture.h"
#include "ScopedToday.h"
#include "browse/Borrowing.h"
#include "model/store/DocumentStore.h"
#include "platform/foundation/AtomicFile.h"

namespace {

namespace fs = std::filesystem;
using apptest::makeItem;
using apptest::makeUser;
using browse::BorrowOutcome;

// Tests address the users by position: 0 is Orla, 1 is Wren and 2 is Bea. Changing the order in
// startWith breaks them.
class Borrowing : public apptest::AppTest {
protected:
    // Orla (7) lends a dress (1) and jeans (2, already out with Bea); Wren (123) is signed in
    // and owns a coat (3); Bea (9) has borrowed the jeans.
    void SetUp() override {
        AppTest::SetUp();
        // The same marked item goes into Orla's closet and Bea's borrowed list, since a loan is
        // recorded on both sides.
        auto jeans = makeItem(2, 7, "Blue Jeans");
        jeans.borrowed = true;
        jeans.borrowed_by = 9;
        startWith({makeUser(7, "Orla", {makeItem(1, 7, "Red Dress"), jeans}),
                   makeUser(123, "Wren", {makeItem(3, 123, "Coat")}),
                   makeUser(9, "Bea", {}, {jeans})});
    }
};

TEST_F(Borrowing, MarksTheItemCopiesItToTheBorrowerAndWritesTheDocument) {
    apptest::ScopedToday today("2026-12-16");
    // Copied before the borrow, because the closet entry itself is about to be marked.
    const auto dress = model::users()[0].closet[0];

    const auto outcome = browse::borrowSelectedItem(1);

    ASSERT_EQ(outcome, BorrowOutcome::Borrowed);
    EXPECT_EQ(browse::alertTitleFor(outcome), "You borrowed an item! Go check out your closet.");
    auto expectedCopy = dress;
    expectedCopy.borrowed = true;
    expectedCopy.borrowed_by = 123;
    // The due date is ten days after the pinned day: the 16th gives the 26th. Without the pinned
    // day it would change with the calendar.
    expectedCopy.due = "2026-12-26";
    expectedCopy.from = "2026-12-16";  // the day the loan began, for its length and its history
    EXPECT_EQ(model::users()[0].closet[0], expectedCopy) << "stays in the owner's closet, marked";
    EXPECT_EQ(model::users()[1].borrowed, std::vector{expectedCopy});
    EXPECT_EQ(model::currentUser().borrowed, std::vector{expectedCopy});
    EXPECT_EQ(model::currentUser().closet, model::users()[1].closet);

    EXPECT_EQ(linesAmong({"DIFF", "DONE ENCODING", "continuing", "tried to write"}),
              (std::vector<std::string>{"DIFF", "DONE ENCODING", "continuing", "tried to write"}));
    // The borrower's dump comes before "DIFF" and the owner's after it.
    auto diff = std::find(lines().begin(), lines().end(), "DIFF");
    // The searches below use this position as a range boundary, so the test stops here if the line
    // is absent.
    ASSERT_NE(diff, lines().end());
    EXPECT_NE(std::find_if(lines().begin(), diff,
                           [](const std::string& l) { return l.find("\"Wren\"") != std::string::npos; }),
              diff);
    EXPECT_NE(std::find_if(diff, lines().end(),
                           [](const std::string& l) { return l.find("\"Orla\"") != std::string::npos; }),
              lines().end());

    // What was written is what a later refresh reads.
    const auto inMemory = model::users();
    // Emptied first, so that the users compared below can only have come from the file.
    model::users().clear();
    model::loadUserDocument();
    EXPECT_EQ(model::users(), inMemory);
}

// Once the new document is in place it is what the disk holds: a folder flush that fails
// after that keeps the borrow in memory too, and the console says it may not survive a
// power cut.
TEST_F(Borrowing, AFlushFailureAfterTheRenameKeepsTheBorrow) {
    // The hook answers whether a step may go ahead, so this one lets everything through but the
    // directory flush.
    platform::setAtomicWriteFaultHook(
        [](platform::AtomicWriteStep step) { return step != platform::AtomicWriteStep::syncDirectory; });
    const auto outcome = browse::borrowSelectedItem(1);
    // Removed before the first ASSERT, which returns early on failure and would leave the fault in
    // force for later tests.
    platform::setAtomicWriteFaultHook({});

    ASSERT_EQ(outcome, BorrowOutcome::Borrowed);
    EXPECT_TRUE(model::users()[0].closet[0].borrowed);
    EXPECT_EQ(model::currentUser().borrowed.size(), 1u);
    EXPECT_TRUE(printed("tried to write"));
    EXPECT_TRUE(std::any_of(lines().begin(), lines().end(), [](const std::string& line) {
        return line.starts_with("The change is saved but may not survive a power cut");
    }));
    const auto inMemory = model::users();
    model::users().clear();
    model::loadUserDocument();
    EXPECT_EQ(model::users(), inMemory) << "memory and disk agree";
}

TEST_F(Borrowing, TakesTheFirstClosetItemWithTheId) {
    // Bea now has an item with id 1 as well. Orla's entry comes first in users(), so hers is the
    // one to be lent.
    model::users()[2].closet.push_back(makeItem(1, 9, "Another Dress"));

    ASSERT_EQ(browse::borrowSelectedItem(1), BorrowOutcome::Borrowed);

    EXPECT_TRUE(model::users()[0].closet[0].borrowed);
    EXPECT_FALSE(model::users()[2].closet[0].borrowed);
    EXPECT_EQ(model::currentUser().borrowed.at(0).name, "Red Dress");
}

// The rows share one fixture. That works because a refused borrow changes nothing, so each row
// starts from the state the previous one left.
TEST_F(Borrowing, RefusedBorrowsChangeAndWriteNothing) {
    struct Case {
        const char* what;
        std::optional<std::int64_t> itemId;
        bool withoutBorrowerEntry;
        BorrowOutcome outcome;
    } cases[] = {
        {"selected item without an id", std::nullopt, false, BorrowOutcome::NotAvailable},
        {"no closet holds the item", 99, false, BorrowOutcome::NotAvailable},
        {"item already lent out", 2, false, BorrowOutcome::NotAvailable},
        {"item of the user's own closet", 3, false, BorrowOutcome::NotAvailable},
        {"no entry for the current user", 1, true, BorrowOutcome::BorrowerUnknown},
    };
    const auto documentBefore = readFile(searchDocument());
    for (const auto& c : cases) {
        // Erases Wren at position 1 and never puts her back, so this row has to stay last. The
        // current user is a separate copy and is still Wren.
        if (c.withoutBorrowerEntry) model::users().erase(model::users().begin() + 1);
        // Taken after the erase, so that only changes made by the borrow would show up.
        const auto usersBefore = model::users();
        const auto currentBefore = model::currentUser();

        const auto outcome = browse::borrowSelectedItem(c.itemId);

        EXPECT_EQ(outcome, c.outcome) << c.what;
        EXPECT_NE(browse::alertTitleFor(outcome), browse::kBorrowedAlertTitle) << c.what;
        EXPECT_EQ(model::users(), usersBefore) << c.what;
        EXPECT_EQ(model::currentUser(), currentBefore) << c.what;
        EXPECT_EQ(readFile(searchDocument()), documentBefore) << c.what;
        // The captured lines build up over all rows, so a save begun in an earlier row would show
        // here as well.
        EXPECT_TRUE(saveProgressLines().empty()) << c.what;
    }
}

// The item is free and the borrower known, so the borrow gets as far as saving; the model must
// then return to its earlier state.
TEST_F(Borrowing, AFailedSavePutsEverythingBack) {
    struct Case {
        const char* what;
        bool removeDocument;
        bool unencodablePrice;
    } cases[] = {
        {"document resource missing", true, false},
        {"document cannot be encoded", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.removeDocument) fs::remove(searchDocument());
        if (c.unencodablePrice) {
            // The first row deleted the document, so it is written again to leave the price as the
            // sole cause of failure.
            writeFile(searchDocument(), "[]");
            model::users()[2].closet.push_back(makeItem(50, 9, "Hat"));
            // JSON has no way to write infinity. The hat is not the item being borrowed, yet it
            // stops the save because the whole document is encoded.
            model::users()[2].closet.back().price = std::numeric_limits<double>::infinity();
        }
        const auto documentBefore = fs::exists(searchDocument()) ? readFile(searchDocument()) : "";
        const auto usersBefore = model::users();
        const auto currentBefore = model::currentUser();

        const auto outcome = browse::borrowSelectedItem(1);

        EXPECT_EQ(outcome, BorrowOutcome::SaveFailed);
        EXPECT_EQ(browse::alertTitleFor(outcome), browse::kSaveFailedAlertTitle);
        EXPECT_EQ(model::users(), usersBefore);
        EXPECT_EQ(model::currentUser(), currentBefore);
        EXPECT_FALSE(printed("tried to write"));
        // A failed save must not create the document where there was none.
        EXPECT_EQ(fs::exists(searchDocument()), !c.removeDocument);
        if (!c.removeDocument) {
            EXPECT_EQ(readFile(searchDocument()), documentBefore);
        }
    }
}

}  // namespace
