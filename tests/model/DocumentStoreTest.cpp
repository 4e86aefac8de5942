/*
 * Checks loading, refreshing and saving the user documents against real files in a temporary
 * bundle folder. A test puts search.json or test2.json in place, calls the store, then compares
 * the users in memory, the lines sent to the console and the bytes on disk. The users, the current
 * user, the bundle folder and the write fault hook are shared by the whole process, so tests that
 * run several cases reset the app state and choose a new folder for each. A document has to exist
 * before it can be saved, because a save creates none.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <functional>

#include "ModelTestSupport.h"
#include "model/AppState.h"
#include "model/store/DocumentCache.h"
#include "model/store/DocumentStore.h"
#include "model/UserCodec.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSBundle.h"
#include "tests/support/StandardOutputPipe.h"

namespace {

using model_test::makeItem;
using model_test::makeUser;
using model_test::readText;
using model_test::writeText;
using Lines = std::vector<std::string>;

// User 7 stands before user 123, so selecting the signed-in user takes a search and not just the
// first entry. User 7 has a distance and user 123 has none, which covers both the kept value and
// the default.
const std::string kDocument =
    R"([{"user_ID": 7, "profPic": "a", "owner": "Seven", "distance": "3 mi", "borrowed": [], "closet": []},)"
    R"( {"user_ID": 123, "profPic": "b", "owner": "Me", "borrowed": [], "closet": [)"
    R"({"item_id": 1, "name": "Coat", "owner": 123, "borrowed": false, "borrowed_by": 0, "image": "coat",)"
    R"( "color": "red", "size": "M", "price": 12, "category": "jacket", "distance": "0.8 mi"}]}])";

class DocumentStore : public model_test::BundleTest {
protected:
    // The hook belongs to the process and not to the fixture. Clearing it here keeps a test that
    // stops early at a failed ASSERT from making the writes of the next test fail.
    void TearDown() override {
        platform::setAtomicWriteFaultHook({});
        BundleTest::TearDown();
    }
    // Encodes the users as they are at the moment of the call, so it has to be called after the
    // step under test. The result is dereferenced unchecked: users that cannot be encoded, such as
    // one with a NaN price, must not be passed through here.
    std::string encoded() { return *model::encodeUsers(model::users()); }

    model_test::ConsoleCapture console;
};

TEST_F(DocumentStore, RefreshLoadsCopiesAndSelectsTheSignedInUser) {
    writeText(bundle / "search.json", kDocument);
    writeText(bundle / "test2.json", "old copy");
    model::refreshFromDocument();

    ASSERT_EQ(model::users().size(), 2u);
    EXPECT_EQ(model::users()[0].user_ID, 7);
    EXPECT_EQ(model::users()[1].user_ID, 123);
    // The current user is compared whole with the entry for 123, including the default distance
    // that entry was given on loading.
    EXPECT_EQ(model::currentUser(), model::users()[1]);
    EXPECT_EQ(model::currentUser().distance, "1.2 mi") << "no distance in the document";
    EXPECT_EQ(model::users()[0].distance, "3 mi") << "a distance survives a save";
    // The text is echoed between "DONE ENCODING" and "continuing"; "tried to write" then reports
    // that test2.json was replaced.
    EXPECT_EQ(console.lines(), (Lines{"DONE ENCODING", encoded(), "continuing", "tried to write"}));
    EXPECT_EQ(readText(bundle / "test2.json"), encoded());
    EXPECT_EQ(readText(bundle / "search.json"), kDocument) << "the refresh only writes the copy";
}

// The refresh echoes the copy it has just written from that file: a terminal that stops
// reading keeps no copy of the text in memory, and the next change is made to the text in place.
TEST_F(DocumentStore, TheEchoOfTheCopyComesFromTheFileWhileTheTerminalStopsReading) {
    writeText(bundle / "search.json", kDocument);
    writeText(bundle / "test2.json", "old copy");
    // The fixture's capture would swallow the output, so an empty sink takes its place for this
    // test and sends the console to standard output, where the pipe reads it.
    platform::ScopedConsoleSink toStandardOutput{platform::ConsoleSink{}};
    testsupport::StandardOutputPipe terminal;
    // Far more than the pipe holds, with nobody reading: the console's writer is stuck on it.
    const std::string stuck(1 << 20, 'x');
    platform::print(stuck);
    model::refreshFromDocument();
    const std::string echoed = encoded();
    // Only the address is kept. Holding the returned pointer itself would make this test a second
    // owner of the text, and the change below could then no longer be made in place.
    const std::string* const text = model::encodedUsers().get();
    model::users()[1].owner = "Changed";
    // Checked once the terminal reads again: a failure printed now would wait on it too.
    const bool changedInPlace = model::encodedUsers().get() == text;
    const bool changedRight = *model::encodedUsers() == encoded();

    // The flush is passed in as a callback because it waits for the console's writer, which cannot
    // go on until somebody empties the pipe.
    const std::string received = terminal.readAll([] { platform::flushConsole(); });
    EXPECT_TRUE(changedInPlace) << "the console holds no copy of the text";
    EXPECT_TRUE(changedRight);
    // Compared inside EXPECT_TRUE so that a failure does not print more than a megabyte of filler;
    // the message starts after the filler.
    EXPECT_TRUE(received == stuck + "\nDONE ENCODING\n" + echoed + "\ncontinuing\ntried to write\n")
        << received.substr(stuck.size());
}

// Each row prepares a bundle of its own, runs one refresh and states the console lines and the
// content of test2.json that must follow. The lines are a function of the encoded text because
// that text is only known after the refresh.
TEST_F(DocumentStore, RefreshFailureRows) {
    struct Row {
        const char* what;
        std::function<void(const std::filesystem::path&)> prepare;
        std::function<Lines(const std::string& text)> lines;
        std::string copyAfter;  // test2.json afterwards; empty: absent
    } rows[] = {
        {"no copy target",
         [](auto& dir) { writeText(dir / "search.json", kDocument); },
         [](auto& text) { return Lines{"DONE ENCODING", text, "continuing"}; }, ""},
        {"copy target cannot be written",
         [](auto& dir) {
             writeText(dir / "search.json", kDocument);
             writeText(dir / "test2.json", "keep me");
             // The hook is asked before each step of an atomic write, and false makes that step
             // fail. Here only the write of the data fails, so the old copy must survive.
             platform::setAtomicWriteFaultHook(
                 [](platform::AtomicWriteStep step) { return step != platform::AtomicWriteStep::write; });
         },
         [](auto& text) { return Lines{"DONE ENCODING", text, "continuing", "oh no"}; }, "keep me"},
        {"unreadable document at first start",
         [](auto& dir) {
             // The closing bracket of the array is missing, so nothing is decoded. After the reset
             // the users are empty, which is why "[]" is what gets encoded and written over the
             // copy.
             writeText(dir / "search.json", "[{\"user_ID\": 7}");
             writeText(dir / "test2.json", "keep me?");
         },
         [](auto&) {
             // The copy was written, so the document is read (and refused) a second time.
             const std::string error = model::decodeUsers("[{\"user_ID\": 7}").error;
             return Lines{error, "DONE ENCODING", "[]", "continuing", "tried to write", error};
         },
         "[]"},
        {"document missing from the bundle",
         [](auto& dir) { writeText(dir / "test2.json", "x"); },
         [](auto&) { return Lines{"DONE ENCODING", "[]", "continuing", "tried to write"}; }, "[]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        model_test::TempDir dir("row");
        platform::NSBundle::setMainBundleDirectory(dir.path());
        // Without the reset, the users loaded by one row would still be there when the next row's
        // document fails to load.
        model::resetAppState();
        row.prepare(dir.path());
        model_test::ConsoleCapture captured;
        model::refreshFromDocument();
        // Cleared before the checks so that the fault of one row cannot reach the next.
        platform::setAtomicWriteFaultHook({});
        // The row is given the users as the refresh left them; for the two rows that load nothing
        // that is "[]".
        EXPECT_EQ(captured.lines(), row.lines(encoded()));
        if (row.copyAfter.empty()) {
            EXPECT_FALSE(std::filesystem::exists(dir / "test2.json"));
        } else {
            EXPECT_EQ(readText(dir / "test2.json"), row.copyAfter);
        }
        // The two existence checks add up to the number of documents expected. In the first row
        // only search.json exists, so 0 + 1 = 1 name may be left; spares are not counted.
        EXPECT_EQ(testsupport::namesBesideSpares(dir.path()).size(),
                  std::filesystem::exists(dir / "test2.json") + std::filesystem::exists(dir / "search.json"))
            << "no temporary file left behind";
    }
}

TEST_F(DocumentStore, FailedLoadKeepsUsers) {
    model::users() = {makeUser(5, "Kept")};
    // The ID is a string where an integer is needed. The message counts users from one, so the
    // first entry is reported as "user 1".
    writeText(bundle / "search.json", R"([{"user_ID": "5"}])");
    model::loadUserDocument();
    EXPECT_EQ(console.lines(), (Lines{R"(user 1, "user_ID": expected an integer, found a string)"}));
    ASSERT_EQ(model::users().size(), 1u);
    EXPECT_EQ(model::users()[0].owner, "Kept");
}

// A NaN price has no form in JSON, so encoding gives no text and the save must stop before it
// touches the file.
TEST_F(DocumentStore, EncodingFailureNeverWrites) {
    writeText(bundle / "search.json", kDocument);
    model::users() = {makeUser(1, "A", {makeItem(1, 1, std::nan(""))})};
    EXPECT_FALSE(model::saveUserDocument("search", true));
    EXPECT_FALSE(model::saveUserDocument("search", false));
    // The first save asks for the echo and prints an empty line where the text would be; the
    // second does not ask and has no such line. Neither reaches "tried to write".
    EXPECT_EQ(console.lines(), (Lines{"array didn't work", "", "continuing", "array didn't work", "continuing"}));
    EXPECT_EQ(readText(bundle / "search.json"), kDocument);
}

TEST_F(DocumentStore, SaveReplacesTheDocumentKeepingItsPermissions) {
    writeText(bundle / "search.json", kDocument);
    ::chmod((bundle / "search.json").c_str(), 0640);
    // The mode was set to 0640, which differs from the 0644 a new file usually gets, so a
    // replacement that forgot to carry the mode over would show.
    model::users() = {makeUser(1, "A", {makeItem(1, 1)})};
    EXPECT_TRUE(model::saveUserDocument("search", false));
    EXPECT_EQ(console.lines(), (Lines{"DONE ENCODING", "continuing", "tried to write"}));
    EXPECT_EQ(readText(bundle / "search.json"), encoded());
    struct stat info {};
    ASSERT_EQ(::stat((bundle / "search.json").c_str(), &info), 0);
    // The mask drops the file type and keeps the permission bits together with set-user-ID,
    // set-group-ID and sticky.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_FALSE(model::saveUserDocument("nothing-here", false)) << "no resource is ever created";
    EXPECT_FALSE(std::filesystem::exists(bundle / "nothing-here.json"));
}

// Once the new file is in place it is what the disk holds, so the save counts as written even
// when the folder cannot be flushed; the console says the change may not survive a power cut.
TEST_F(DocumentStore, FlushFailureAfterTheRenameStillCountsAsWritten) {
    writeText(bundle / "search.json", kDocument);
    model::users() = {makeUser(1, "A", {makeItem(1, 1)})};
    // Every step up to and including the rename succeeds; only flushing the folder is made to
    // fail.
    platform::setAtomicWriteFaultHook(
        [](platform::AtomicWriteStep step) { return step != platform::AtomicWriteStep::syncDirectory; });
    EXPECT_TRUE(model::saveUserDocument("search", false));
    // This has to be an ASSERT, since the checks below index the fourth line and take a range of
    // three.
    ASSERT_EQ(console.lines().size(), 4u);
    EXPECT_EQ(Lines(console.lines().begin(), console.lines().begin() + 3),
              (Lines{"DONE ENCODING", "continuing", "tried to write"}));
    EXPECT_TRUE(console.lines()[3].starts_with("The change is saved but may not survive a power cut"))
        << console.lines()[3];
    EXPECT_NE(console.lines()[3].find("search.json"), std::string::npos) << console.lines()[3];
    EXPECT_EQ(readText(bundle / "search.json"), encoded());
}

// A document the user made read-only is refused as a plain write would refuse it, even when
// it already holds the very text; checked as an unprivileged user, since permission bits do
// not stop root.
TEST_F(DocumentStore, ReadOnlyDocumentIsNotReplaced) {
    const std::vector<model::a_User> users = {makeUser(1, "A", {makeItem(1, 1)})};
    for (const char* name : {"search", "test2"}) {
        // Both names are tried with a differing text and with exactly the text the save would
        // produce, four cases in all. The second text shows that a save with nothing to change
        // still reports the refusal.
        for (const std::string& held : {std::string(kDocument), *model::encodeUsers(users)}) {
            SCOPED_TRACE(std::string(name) + (held == kDocument ? ", another text" : ", the very text"));
            model::resetAppState();
            model_test::TempDir dir("readonly");
            platform::NSBundle::setMainBundleDirectory(dir.path());
            const auto document = dir / (std::string(name) + ".json");
            writeText(document, held);
            // The folder is handed over along with the document, so a refusal comes from the
            // document's own mode and not from a folder the user could not write in.
            model_test::giveToUnprivilegedUser(dir.path());
            model_test::giveToUnprivilegedUser(document);
            // 0444 takes the write bit from the owner as well.
            ASSERT_EQ(::chmod(document.c_str(), 0444), 0);
            model::users() = users;
            EXPECT_TRUE(model_test::holdsForAnUnprivilegedUser([&] {
                model_test::ConsoleCapture captured;
                const bool wrote = model::saveUserDocument(name, false);
                return !wrote && captured.lines() == Lines{"DONE ENCODING", "continuing", "oh no"};
            }));
            EXPECT_EQ(readText(document), held);
            // The document is the one entry allowed in the folder, so a refused save may leave
            // neither a temporary file nor a spare.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
        }
    }
}

// A document that is a link to a file elsewhere is saved into that file; the link stays.
TEST_F(DocumentStore, LinkedDocumentIsWrittenThrough) {
    model_test::TempDir elsewhere("elsewhere");
    writeText(elsewhere / "real.json", kDocument);
    std::filesystem::create_symlink(elsewhere / "real.json", bundle / "search.json");
    model::loadUserDocument();
    model::users()[0].owner = "Renamed";
    EXPECT_TRUE(model::saveUserDocument("search", false));
    // Renaming a new file over the link would have replaced the link itself and left real.json
    // with the old text.
    EXPECT_TRUE(std::filesystem::is_symlink(bundle / "search.json"));
    EXPECT_EQ(readText(elsewhere / "real.json"), encoded());
    // Resetting first makes sure that the name checked below was read through the link and was not
    // still in memory.
    model::resetAppState();
    model::loadUserDocument();
    ASSERT_EQ(model::users().size(), 2u);
    EXPECT_EQ(model::users()[0].owner, "Renamed");
}

// User 123 is the one signed in. With two entries of that ID the later one wins, and with none the
// current user stays at its initial value, without a line on the console.
TEST_F(DocumentStore, SelectionTakesTheLastMatchOrKeepsTheCurrentUser) {
    model::users() = {makeUser(123, "First"), makeUser(7, "Other"), makeUser(123, "Last")};
    model::selectCurrentUser();
    EXPECT_EQ(model::currentUser().owner, "Last");

    model::resetAppState();
    model::users() = {makeUser(7, "Other")};
    model::selectCurrentUser();
    EXPECT_EQ(model::currentUser(), model::initialCurrentUser());
    EXPECT_TRUE(console.lines().empty());
}

}  // namespace
