// Changes made while another app (a person's app beside this one, a hand edit) changed the
// document since this app last read it: each change is checked again on the records as the file
// holds them, and made there or refused in plain words; a stranger's hold on the document's lock
// ends in a plain refusal, never a hang. (Real processes side by side: tests/changes.)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "AppTestFixture.h"
#include "ScopedToday.h"
#include "browse/Borrowing.h"
#include "closet/AddItemState.h"
#include "closet/ItemEditing.h"
#include "closet/NewItem.h"
#include "model/store/DocumentCache.h"
#include "model/store/DocumentChange.h"
#include "model/store/DocumentLock.h"
#include "model/store/DocumentStore.h"
#include "model/SavedItems.h"
#include "model/UserCodec.h"
#include "tests/support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;
using apptest::makeItem;
using apptest::makeUser;

class DocumentChange : public apptest::AppTest {
protected:
    // Orla (7) lends a dress (1); Wren (123) is signed in and owns a coat (3); Bea (9) owns
    // nothing. The app has read the document.
    void SetUp() override {
        AppTest::SetUp();
        start = {makeUser(7, "Orla", {makeItem(1, 7, "Red Dress")}), makeUser(123, "Wren", {makeItem(3, 123, "Coat")}),
                 makeUser(9, "Bea")};
        writeFile(searchDocument(), *model::encodeUsers(start));
        model::loadUserDocument();
        model::selectCurrentUser();
    }

    void TearDown() override {
        model::setDocumentLockWait(std::chrono::seconds(5));
        AppTest::TearDown();
    }

    // Another app writes the document with `change` made to what it read.
    std::string anotherAppWrites(const std::function<void(std::vector<model::a_User>&)>& change) {
        std::vector<model::a_User> theirs = start;
        change(theirs);
        const std::string text = *model::encodeUsers(theirs);
        writeFile(searchDocument(), text);
        return text;
    }

    static void lend(std::vector<model::a_User>& users, std::size_t owner, std::size_t item, std::size_t borrower) {
        model::Item& lent = users[owner].closet[item];
        lent.borrowed = true;
        lent.borrowed_by = users[borrower].user_ID;
        lent.due = "2026-12-26";
        lent.from = "2026-12-16";
        users[borrower].borrowed.push_back(lent);
    }

    std::vector<model::a_User> start;
};

TEST_F(DocumentChange, AStaleAppsChangeIsCheckedAgainOnTheFileAndRefusedInPlainWords) {
    struct Row {
        const char* what;
        std::function<void(std::vector<model::a_User>&)> theirChange;
        std::function<std::string()> ourChange;  // the words the person is shown
        std::string_view words;
    } rows[] = {
        {"a borrow of an item just borrowed", [](auto& users) { lend(users, 0, 0, 2); },
         [] { return std::string(browse::alertTitleFor(browse::borrowSelectedItem(1))); },
         browse::kTakenMeanwhileAlertTitle},
        {"a borrow of an item its owner just took away", [](auto& users) { users[0].closet.clear(); },
         [] { return std::string(browse::alertTitleFor(browse::borrowSelectedItem(1))); },
         browse::kGoneMeanwhileAlertTitle},
        {"a delete of an item just borrowed", [](auto& users) { lend(users, 1, 0, 0); },
         [] { return closet::deleteItem(3) == closet::DeleteOutcome::BorrowedMeanwhile
                         ? std::string(closet::kDeleteBorrowedMeanwhileTitle)
                         : std::string("another outcome"); },
         closet::kDeleteBorrowedMeanwhileTitle},
        {"an edit of an item that is no longer this person's", [](auto& users) { users[1].closet.clear(); },
         [] {
             closet::chooseCategory(0);
             closet::chooseSize(0);
             return std::string(closet::messageFor(
                                    closet::saveEditedItem(3, "Long Coat", "9", "Shirt", "XS").status)
                                    .value_or("saved"));
         },
         closet::kItemGoneMessage},
    };
    // After a read the app holds records only, and reads the changed file whole; after its own
    // save it holds the text it wrote, and decodes only the users the other app's change replaced.
    for (const bool afterOwnSave : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (afterOwnSave ? ", after the app's own save" : ", after a read"));
            model::forgetDocumentStore();
            writeFile(searchDocument(), *model::encodeUsers(start));
            model::loadUserDocument();
            model::selectCurrentUser();
            ASSERT_EQ(model::users(), start);
            if (afterOwnSave) {
                ASSERT_TRUE(model::saveUserDocument("search", false));
            }
            const std::string theirs = anotherAppWrites(row.theirChange);
            const std::size_t linesBefore = lines().size();
            const model::DocumentWork workBefore = model::documentWork();

            EXPECT_EQ(row.ourChange(), row.words);

            if (afterOwnSave) {
                EXPECT_EQ(model::documentWork().filesDecoded, workBefore.filesDecoded) << "not read whole";
                EXPECT_EQ(model::documentWork().catchUps, workBefore.catchUps + 1);
                EXPECT_LE(model::documentWork().usersCaughtUp - workBefore.usersCaughtUp, 2u) << "only the users changed";
            } else {
                EXPECT_EQ(model::documentWork().filesDecoded, workBefore.filesDecoded + 1);
            }
            EXPECT_EQ(readFile(searchDocument()), theirs) << "nothing written";
            EXPECT_EQ(*model::encodeUsers(model::users()), theirs) << "the records are the file's now";
            EXPECT_EQ(std::count(lines().begin() + static_cast<std::ptrdiff_t>(linesBefore), lines().end(),
                                 "DONE ENCODING"),
                      0);
        }
    }
}

TEST_F(DocumentChange, AChangeMadeOnTheFreshRecordsKeepsTheOtherAppsChange) {
    apptest::ScopedToday today("2026-12-16");
    // Bea's new item took id 4, the next free one, in the other app.
    anotherAppWrites([](auto& users) { users[2].closet.push_back(makeItem(4, 9, "Hat")); });

    ASSERT_EQ(browse::borrowSelectedItem(1), browse::BorrowOutcome::Borrowed);
    EXPECT_EQ(linesAmong({"DIFF", "DONE ENCODING", "continuing", "tried to write"}),
              (std::vector<std::string>{"DIFF", "DONE ENCODING", "continuing", "tried to write"}))
        << "the lines of a borrow, as ever";
    closet::chooseCategory(0);
    closet::chooseSize(0);
    closet::fromCamera() = true;
    ASSERT_EQ(closet::saveNewItem("Scarf", "4", "Shirt", "XS").status, closet::NewItemStatus::Saved);

    const model::DecodedUsers file = model::decodeUsers(readFile(searchDocument()));
    ASSERT_TRUE(file.ok());
    ASSERT_EQ(file.users.size(), 3u);
    EXPECT_EQ(file.users[2].closet.size(), 1u) << "Bea's hat is still there";
    EXPECT_TRUE(file.users[0].closet[0].borrowed) << "and the borrow is in";
    ASSERT_EQ(file.users[1].closet.size(), 2u);
    EXPECT_EQ(file.users[1].closet[1].item_id, 5) << "the new item's id was chosen on the fresh records";
    EXPECT_EQ(file.users, model::users());
}

TEST_F(DocumentChange, AChangeCountedBesideTheDocumentIsReadEvenWhenTheFileLooksTheSame) {
    ASSERT_TRUE(model::toggleSaved(1) == model::SaveToggle::Saved);
    const std::uint64_t decodedBefore = model::documentWork().reads();
    ASSERT_TRUE(model::toggleSaved(1) == model::SaveToggle::Forgotten);
    EXPECT_EQ(model::documentWork().reads(), decodedBefore) << "nobody else changed it: nothing read";

    // Another app counted a change, and its write left the file as this app knows it (a write
    // within one tick of the clock, of the same size, can look so).
    const int lock = ::open(model::documentLockFile(searchDocument()).c_str(), O_RDWR);
    ASSERT_GE(lock, 0);
    const std::uint64_t counted = *model::documentChangesCounted(searchDocument()) + 1;
    ASSERT_EQ(::pwrite(lock, &counted, sizeof counted, 0), static_cast<ssize_t>(sizeof counted));
    ::close(lock);

    ASSERT_TRUE(model::toggleSaved(1) == model::SaveToggle::Saved);
    EXPECT_EQ(model::documentWork().reads(), decodedBefore + 1) << "read again first";
    EXPECT_EQ(model::documentChangesCounted(searchDocument()), counted + 1);
}

TEST_F(DocumentChange, ALockHeldByAStrangerEndsInAPlainRefusalNotAHang) {
    // The stranger's hold lasts the whole test: however long the wait, it cannot be had.
    model::setDocumentLockWait(std::chrono::milliseconds(20));
    const int stranger = ::open(model::documentLockFile(searchDocument()).c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(stranger, 0);
    ASSERT_EQ(::flock(stranger, LOCK_EX), 0);
    const std::string before = readFile(searchDocument());

    struct Row {
        const char* what;
        std::function<bool()> refusedAsUnsaved;
        const char* line;
    } rows[] = {
        {"a borrow", [] { return browse::borrowSelectedItem(1) == browse::BorrowOutcome::SaveFailed; },
         "The borrow was not saved; nothing changed."},
        {"a delete", [] { return closet::deleteItem(3) == closet::DeleteOutcome::SaveFailed; },
         "The deleted item was not saved; nothing changed."},
        {"a heart", [] { return model::toggleSaved(1) == model::SaveToggle::SaveFailed; },
         "The saved items were not written; nothing changed."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_TRUE(row.refusedAsUnsaved());
        EXPECT_TRUE(printed("Another app kept the document locked for 20 ms; nothing was changed."));
        EXPECT_TRUE(printed(row.line));
        EXPECT_EQ(model::users(), start);
        EXPECT_EQ(readFile(searchDocument()), before);
    }
    EXPECT_FALSE(printed("DONE ENCODING"));

    ::close(stranger);
    EXPECT_EQ(browse::borrowSelectedItem(1), browse::BorrowOutcome::Borrowed) << "once let go, it is had";
}

// Whether another open file of this process is kept from the lock the store takes: the lock
// file's `flock`, or, where the folder refuses new files, a write lock on the document itself.
bool lockedElsewhere(const fs::path& document, bool onTheDocument) {
    if (!onTheDocument) {
        const int fd = ::open(model::documentLockFile(document).c_str(), O_RDONLY);
        if (fd < 0) return false;
        const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return busy;
    }
    const int fd = ::open(document.c_str(), O_RDONLY);
    if (fd < 0) return false;
    struct flock asked {};
    asked.l_type = F_WRLCK;
    asked.l_whence = SEEK_SET;  // the whole file and beyond
    const bool busy = ::fcntl(fd, F_OFD_GETLK, &asked) == 0 && asked.l_type != F_UNLCK;
    ::close(fd);
    return busy;
}

TEST_F(DocumentChange, TheLockIsHeldWhileAChangeIsMadeAndLetGoAfterWhereverTheFolderLetsItBe) {
    struct Row {
        const char* what;
        bool folderRefusesNewFiles;  // then no lock file can be made: the document itself is locked
    } rows[] = {{"a folder that lets new files be made", false}, {"a folder that refuses new files", true}};
    const fs::path lockFile = model::documentLockFile(searchDocument());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from the first document (the row before borrowed the dress in its child).
        writeFile(searchDocument(), *model::encodeUsers(start));
        model::loadUserDocument();
        model::selectCurrentUser();
        fs::remove(lockFile);
        for (const fs::path& path : {bundle().parent_path(), bundle(), searchDocument()}) {
            testsupport::giveToUnprivilegedUser(path);
        }
        if (row.folderRefusesNewFiles) {
            ASSERT_EQ(::chmod(bundle().c_str(), 0555), 0);
        }
        // Permissions hold only for a user without root's override: the change runs in a child
        // that drops it.
        const bool sound = testsupport::holdsForAnUnprivilegedUser([&] {
            bool heldWhileMade = false;
            model::setDocumentChangeWitness([&](model::ChangeStatus status) {
                heldWhileMade =
                    status == model::ChangeStatus::made && lockedElsewhere(searchDocument(), row.folderRefusesNewFiles);
            });
            const bool borrowed = browse::borrowSelectedItem(1) == browse::BorrowOutcome::Borrowed;
            const model::DecodedUsers written = model::decodeUsers(readFile(searchDocument()));
            return borrowed && heldWhileMade && !lockedElsewhere(searchDocument(), row.folderRefusesNewFiles) &&
                   written.ok() && written.users[0].closet[0].borrowed &&
                   fs::exists(lockFile) == !row.folderRefusesNewFiles;
        });
        ::chmod(bundle().c_str(), 0755);
        EXPECT_TRUE(sound) << "borrowed with the lock held, let go after, the lock file only where it can be made";
    }
}

}  // namespace
