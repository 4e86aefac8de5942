// The store skips work that would change nothing: a file it read or wrote itself is not read
// again, unchanged users are not encoded again, a copy that holds the bytes is not rewritten.
// What it prints and what the files hold must be exactly as without those skips, and any
// change made behind its back must be read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>

#include "ModelTestSupport.h"
#include "model/AppState.h"
#include "model/store/DocumentCache.h"
#include "model/store/DocumentStore.h"
#include "model/store/FileBytes.h"
#include "model/SyntheticDocument.h"
#include "model/UserCodec.h"
#include "platform/system/InParts.h"
#include "platform/foundation/NSBundle.h"
#include "tests/support/SettledFiles.h"

namespace {

using model_test::makeItem;
using model_test::makeUser;
using model_test::readText;
using model_test::writeText;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// Expected texts come from this fresh, full encoding and not from the store, so a stale text in
// the store cannot agree with itself. The dereference needs users that can be encoded.
std::string documentOf(const std::vector<model::a_User>& users) { return *model::encodeUsers(users); }

// Tests depend on these positions. User 123 at index 1 is the one a refresh selects as current
// user, the first user needs two items for the swap and price rows, and the third needs one item
// to lend or move.
const std::vector<model::a_User> kUsers = {
    makeUser(7, "Seven", {makeItem(1, 7), makeItem(2, 7, 12)}),
    makeUser(123, "Me", {makeItem(3, 123)}),
    makeUser(9, "Nine", {makeItem(4, 9, 0.5)}),
};

// Same size as documentOf(kUsers), other content: the first user's name changes letter case.
std::string sameSizeOtherDocument() {
    // "Seven" and "SEVEN" both take five bytes and need no escapes, so the document keeps its
    // length and its size cannot give the change away.
    auto users = kUsers;
    users[0].owner = "SEVEN";
    return documentOf(users);
}

// Rewrites a file in place (same inode), keeping its size.
void overwriteInPlace(const fs::path& path, const std::string& text) {
    // Opened without O_CREAT or O_TRUNC, so the file must exist already and a shorter text would
    // leave old bytes behind it. Callers therefore pass a text as long as the one in the file.
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

// Gives each test a bundle whose document holds exactly the encoder's text for kUsers, next to a
// copy that differs from it. The first refresh thus has to decode the one and write the other, and
// later refreshes can be measured against that.
class DocumentCache : public model_test::BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        writeText(bundle / "search.json", documentOf(kUsers));
        // The copy has to exist beforehand, since a save does not create a missing file, and it
        // must differ from the document's text so that the first refresh really writes.
        writeText(bundle / "test2.json", "old copy");
    }

    // A refresh's exact transcript with the users it ended with (so: called after it).
    Lines refreshLines() { return {"DONE ENCODING", documentOf(model::users()), "continuing", "tried to write"}; }
    // The capture lives only as long as this call, so the lines returned belong to one refresh and
    // earlier output is not mixed in.
    Lines refreshAndCapture() {
        model_test::ConsoleCapture captured;
        model::refreshFromDocument();
        return captured.lines();
    }
};

TEST_F(DocumentCache, RefreshAfterRefreshReadsAndWritesNothingYetPrintsTheDocument) {
    const Lines first = refreshAndCapture();
    ASSERT_EQ(first, refreshLines());
    const auto work = model::documentWork();
    const auto copyBefore = model::identityOf(bundle / "test2.json");

    for (int again = 0; again < 2; ++again) {
        const Lines lines = refreshAndCapture();
        EXPECT_EQ(lines, refreshLines());
    }
    EXPECT_EQ(model::documentWork().reads(), work.reads()) << "the document was read again";
    EXPECT_EQ(model::documentWork().usersEncoded, work.usersEncoded) << "unchanged users were encoded again";
    EXPECT_EQ(model::documentWork().filesWritten, work.filesWritten) << "the copy was rewritten";
    EXPECT_EQ(model::identityOf(bundle / "test2.json"), copyBefore);
    EXPECT_EQ(readText(bundle / "test2.json"), documentOf(kUsers));
    EXPECT_EQ(model::users(), kUsers);
    EXPECT_EQ(model::currentUser(), kUsers[1]);
}

// A document written a moment ago cannot be trusted by its identity alone: after the refresh's
// save it is compared with the store's text instead of read again. A line feed after the text (as
// an editor or a generator leaves) changes nothing it decodes to, so it is not read again either.
TEST_F(DocumentCache, AFreshDocumentWithALineFeedAfterItIsReadOnce) {
    // The file is now one byte longer than the store's own text, so comparing sizes alone would
    // wrongly call it changed.
    writeText(bundle / "search.json", documentOf(kUsers) + "\n");
    const Lines lines = refreshAndCapture();
    EXPECT_EQ(lines, refreshLines());
    // A refresh goes to the document before and after it writes the copy. The count of 1 means
    // that only the first visit decoded it. It is an absolute count, so the counters must be at
    // zero when the test starts.
    EXPECT_EQ(model::documentWork().filesDecoded, 1u) << "the document was read again after the save";
    // The copy gets the encoder's text, without the line feed the document has.
    EXPECT_EQ(readText(bundle / "test2.json"), documentOf(kUsers));
    EXPECT_EQ(model::users(), kUsers);
}

TEST_F(DocumentCache, RefreshAfterTheAppsOwnSaveReadsNothingAndCopiesTheNewText) {
    model::refreshFromDocument();
    model::users()[2].closet[0].borrowed = true;
    model::users()[2].closet[0].borrowed_by = 123;
    const auto changed = model::users();
    const auto encodedBefore = model::documentWork().usersEncoded;
    {
        model_test::ConsoleCapture captured;
        ASSERT_TRUE(model::saveUserDocument("search", false));
        EXPECT_EQ(captured.lines(), (Lines{"DONE ENCODING", "continuing", "tried to write"}));
    }
    EXPECT_EQ(model::documentWork().usersEncoded, encodedBefore + 1) << "only the changed user is encoded";
    EXPECT_EQ(readText(bundle / "search.json"), documentOf(changed));

    const auto decodedBefore = model::documentWork().reads();
    const Lines lines = refreshAndCapture();
    EXPECT_EQ(lines, refreshLines());
    EXPECT_EQ(model::documentWork().reads(), decodedBefore) << "the app's own save was read back";
    EXPECT_EQ(model::users(), changed);
    EXPECT_EQ(readText(bundle / "test2.json"), documentOf(changed)) << "the copy has the new text";
}

TEST_F(DocumentCache, EncodingOnlyTheChangedUsersGivesTheSameText) {
    struct Row {
        const char* what;
        std::function<void(std::vector<model::a_User>&)> change;
    } rows[] = {
        {"nothing", [](auto&) {}},
        {"a price", [](auto& users) { users[0].closet[1].price = 99.25; }},
        {"a longer name", [](auto& users) { users[1].owner = "Somebody with a much longer name"; }},
        {"a shorter text with escapes", [](auto& users) { users[2].closet[0].name = "\"q\"\n"; }},
        {"two users", [](auto& users) {
             users[0].borrowed.push_back(users[2].closet[0]);
             users[2].closet.clear();
         }},
        {"a user added", [](auto& users) { users.push_back(makeUser(10, "Ten")); }},
        {"a user removed", [](auto& users) { users.erase(users.begin()); }},
        {"everyone gone", [](auto& users) { users.clear(); }},
    };
    // A text still held elsewhere (the console printing it) is put together anew rather than
    // changed in place; either way every user's place in it must be right, which the splice
    // of a second change (the last user's) relies on.
    for (const bool held : {false, true}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (held ? ", the text held" : ""));
            model::resetAppState();
            model::users() = kUsers;
            model::SharedText holder = model::encodedUsers();
            ASSERT_TRUE(holder);
            if (!held) holder.reset();
            row.change(model::users());
            const model::SharedText text = model::encodedUsers();
            ASSERT_TRUE(text);
            EXPECT_EQ(*text, documentOf(model::users()));
            EXPECT_EQ(*model::encodedUsers(), *text) << "asked again";
            if (holder) {
                EXPECT_EQ(*holder, documentOf(kUsers)) << "the held text is unchanged";
            }
            if (model::users().empty()) continue;
            model::users().back().owner = "The last one, renamed";
            EXPECT_EQ(*model::encodedUsers(), documentOf(model::users())) << "a second change after";
        }
    }
}

TEST_F(DocumentCache, ATextStillBeingPrintedIsNeverChanged) {
    model::users() = kUsers;
    // Holding the shared text stands for a printer that is still busy with it while the users
    // change.
    const model::SharedText held = model::encodedUsers();
    // A copy of the bytes, since comparing the held text with itself would not reveal an edit in
    // place.
    const std::string before = *held;
    // "Changed" is two bytes longer than "Seven", so updating the held text in place would also
    // shift what follows the name.
    model::users()[0].owner = "Changed";
    const model::SharedText after = model::encodedUsers();
    EXPECT_EQ(*held, before);
    EXPECT_EQ(*after, documentOf(model::users()));
}

TEST_F(DocumentCache, AChangeBehindTheAppsBackIsAlwaysRead) {
    struct Row {
        const char* what;
        std::function<void(const fs::path&)> change;
        std::vector<model::a_User> expected;  // users() after the next refresh
        Lines extraFirst;                      // lines before the refresh's own
    } rows[] = {
        {"same size, new content, same inode",
         [](auto& path) { overwriteInPlace(path, sameSizeOtherDocument()); },
         [] {
             auto users = kUsers;
             users[0].owner = "SEVEN";
             return users;
         }(),
         {}},
        {"replaced by another file",
         [](auto& path) {
             writeText(path.parent_path() / "other.json", documentOf({kUsers[1]}));
             fs::rename(path.parent_path() / "other.json", path);
         },
         {kUsers[1]}, {}},
        {"touched", [](auto& path) { ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0); }, kUsers, {}},
        {"truncated",
         [](auto& path) { fs::resize_file(path, 10); },
         kUsers,
         {model::decodeUsers(documentOf(kUsers).substr(0, 10)).error}},
    };
    for (const auto& row : rows) {
        for (const char* after : {"after a read", "after the app's own write"}) {
            SCOPED_TRACE(std::string(row.what) + ", " + after);
            model::resetAppState();
            writeText(bundle / "search.json", documentOf(kUsers));
            model::refreshFromDocument();
            if (std::string_view(after) == "after the app's own write") {
                ASSERT_TRUE(model::saveUserDocument("search", false));
            }
            row.change(bundle / "search.json");
            const auto decodedBefore = model::documentWork().reads();
            const Lines lines = refreshAndCapture();
            Lines expected = row.extraFirst;
            for (auto& line : refreshLines()) expected.push_back(line);
            // A document that cannot be read is tried again after the copy was written.
            if (!row.extraFirst.empty()) expected.push_back(row.extraFirst.front());
            EXPECT_EQ(lines, expected);
            EXPECT_EQ(model::users(), row.expected);
            if (row.extraFirst.empty()) {
                EXPECT_GT(model::documentWork().reads(), decodedBefore);
            }
            EXPECT_EQ(readText(bundle / "test2.json"), documentOf(row.expected));
        }
    }
}

TEST_F(DocumentCache, ACopyChangedBehindTheAppsBackIsWrittenAgain) {
    model::refreshFromDocument();
    // The first refresh left the same number of bytes here, so the copy's size is unchanged and
    // only its content is wrong.
    overwriteInPlace(bundle / "test2.json", sameSizeOtherDocument());
    const Lines lines = refreshAndCapture();
    EXPECT_EQ(lines, refreshLines());
    EXPECT_EQ(readText(bundle / "test2.json"), documentOf(kUsers));

    fs::remove(bundle / "test2.json");
    // The transcript ends at "continuing": with no file to write to there is no "tried to write"
    // line, even though the store has written this copy before.
    EXPECT_EQ(refreshAndCapture(), (Lines{"DONE ENCODING", documentOf(kUsers), "continuing"}))
        << "a copy that is gone is not created";
}

TEST_F(DocumentCache, ACopyLeftByAnEarlierRunIsWrittenOnlyWhenItDiffers) {
    struct Row {
        const char* what;
        // A line feed after the text counts as a difference here, unlike in the document that is
        // read: the copy must match byte for byte, so that row expects a rewrite.
        std::string copyBefore;
        bool rewritten;
    } rows[] = {
        {"the very text", documentOf(kUsers), false},
        {"same size, other text", sameSizeOtherDocument(), true},
        {"the text and a line feed", documentOf(kUsers) + "\n", true},
        {"the start of the text", documentOf(kUsers).substr(0, 20), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Resetting the state stands for a new run of the app: the store has not yet seen the copy
        // and has to look at its bytes to decide whether to write.
        model::resetAppState();
        writeText(bundle / "test2.json", row.copyBefore);
        const auto copyBefore = model::identityOf(bundle / "test2.json");
        const auto writtenBefore = model::documentWork().filesWritten;
        const Lines lines = refreshAndCapture();
        EXPECT_EQ(lines, refreshLines());
        EXPECT_EQ(readText(bundle / "test2.json"), documentOf(kUsers));
        EXPECT_EQ(model::documentWork().filesWritten > writtenBefore, row.rewritten);
        // Both sides are truth values: the identity must stay when no rewrite is expected and must
        // change when one is. This catches a rewrite the counter missed as well as a counted write
        // that did not happen.
        EXPECT_EQ(model::identityOf(bundle / "test2.json") == copyBefore, !row.rewritten);
        // Known from then on: a change behind the app's back is still written over.
        overwriteInPlace(bundle / "test2.json", sameSizeOtherDocument());
        const Lines again = refreshAndCapture();
        EXPECT_EQ(again, refreshLines());
        EXPECT_EQ(readText(bundle / "test2.json"), documentOf(kUsers));
    }
}

TEST_F(DocumentCache, UsersChangedInMemoryAreReplacedByTheDocument) {
    model::refreshFromDocument();
    // Neither change is saved, so the document on disk is the same as before. That the file is
    // unchanged is therefore not reason enough to skip the load; users() must still match it too.
    model::users()[0].closet.clear();
    model::users().push_back(makeUser(55, "Unsaved"));
    const Lines lines = refreshAndCapture();
    EXPECT_EQ(lines, refreshLines());
    EXPECT_EQ(model::users(), kUsers) << "the refresh shows what the document holds";
}

// The copy's save drops a saved item no closet holds; the load after it must still give what
// the document holds, once the file is old enough for its identity alone to be trusted too.
TEST_F(DocumentCache, ARefreshThatDropsAGoneSavedItemStillShowsTheDocument) {
    std::vector<model::a_User> document = kUsers;
    document[1].saved = std::vector<std::int64_t>{3, 99, 1};
    writeText(bundle / "search.json", documentOf(document));
    testsupport::waitUntilSettled({bundle / "search.json"});

    model::refreshFromDocument();
    EXPECT_EQ(model::users(), document);
    EXPECT_EQ(model::currentUser().saved, document[1].saved);
    std::vector<model::a_User> copied = document;
    copied[1].saved = std::vector<std::int64_t>{3, 1};
    EXPECT_EQ(readText(bundle / "test2.json"), documentOf(copied)) << "the copy leaves the gone item out";
}

}  // namespace

namespace {

// Whether users() changed is told by their fingerprint alone, so a change it missed would be
// a save that silently keeps the old text.
TEST(UsersFingerprint, AnyOneChangeToAUserChangesIt) {
    using Users = std::vector<model::a_User>;
    // Each row makes one change, kept small where it can be. The price, for example, moves only to
    // the next representable number, which a fingerprint of rounded or printed prices could miss.
    // The swaps keep the same values and alter only their places, so order has to count.
    struct Row {
        const char* what;
        std::function<void(Users&)> change;
    } rows[] = {
        {"user_ID", [](Users& u) { u[0].user_ID += 1; }},
        {"profPic", [](Users& u) { u[0].profPic += "x"; }},
        {"owner", [](Users& u) { u[0].owner = "Seven."; }},
        {"distance of a user", [](Users& u) { u[0].distance = "1.3 mi"; }},
        {"item_id", [](Users& u) { u[0].closet[0].item_id = 99; }},
        {"name", [](Users& u) { u[0].closet[0].name += " "; }},
        {"owner of an item", [](Users& u) { u[0].closet[0].owner = 8; }},
        {"borrowed", [](Users& u) { u[0].closet[0].borrowed = !u[0].closet[0].borrowed; }},
        {"borrowed_by", [](Users& u) { u[0].closet[0].borrowed_by = 123; }},
        {"image", [](Users& u) { u[0].closet[0].image = "shirt3"; }},
        {"color", [](Users& u) { u[0].closet[0].color = "Red"; }},
        {"size", [](Users& u) { u[0].closet[0].size = "XL"; }},
        {"price", [](Users& u) { u[0].closet[0].price = std::nextafter(u[0].closet[0].price, 1e9); }},
        {"category", [](Users& u) { u[0].closet[0].category = "dress"; }},
        {"distance of an item", [](Users& u) { u[0].closet[0].distance = "9 mi"; }},
        {"due set", [](Users& u) { u[0].closet[0].due = "2026-12-26"; }},
        {"due set to nothing", [](Users& u) { u[0].closet[0].due = ""; }},
        {"two items swapped", [](Users& u) { std::swap(u[0].closet[0], u[0].closet[1]); }},
        {"an item moved to borrowed", [](Users& u) {
             // Copied before it is removed, because back() refers to the element that pop_back()
             // destroys.
             u[0].borrowed.push_back(u[0].closet.back());
             u[0].closet.pop_back();
         }},
        {"an item added", [](Users& u) { u[1].closet.push_back(u[1].closet[0]); }},
        {"two texts swapped", [](Users& u) { std::swap(u[0].closet[0].color, u[0].closet[0].size); }},
    };
    const Users before = kUsers;
    const model::UsersFingerprint unchanged = model::fingerprintOf(before);
    // `before` is a separate copy with its own string and vector storage, so equal fingerprints
    // here show that content counts and addresses do not.
    EXPECT_EQ(model::fingerprintOf(kUsers), unchanged) << "the same users";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Users after = before;
        row.change(after);
        // Guards the table itself: if makeItem or makeUser came to use a row's value as its
        // default, the row would change nothing and the check below would blame the fingerprint.
        ASSERT_NE(after, before) << "the row changes nothing";
        EXPECT_NE(model::fingerprintOf(after), unchanged);
    }

    // Texts of every length a text is read at (a few bytes, one word, two words, longer), each
    // byte changed in turn.
    for (std::size_t length = 1; length <= 40; ++length) {
        Users base = before;
        base[0].closet[0].name = std::string(length, 'a');
        const model::UsersFingerprint baseFingerprint = model::fingerprintOf(base);
        for (std::size_t at = 0; at < length; ++at) {
            Users after = base;
            after[0].closet[0].name[at] = 'b';
            EXPECT_NE(model::fingerprintOf(after), baseFingerprint) << "length " << length << ", byte " << at;
        }
        // The added byte equals the ones before it, so a reader that overlaps its chunks could see
        // the same bytes again; the length itself has to count.
        Users longer = base;
        longer[0].closet[0].name += 'a';
        EXPECT_NE(model::fingerprintOf(longer), baseFingerprint) << "length " << length << ", one more";
    }
}

// The store's text taken from bytes that already hold it: the very text and places a fresh
// encoding gives, whatever the number of parts it is checked in; anything else leaves the bytes.
TEST(UsersTextFoundIn, TakesOnlyBytesThatHoldTheEncodersTextExactly) {
    const auto users = model::makeSyntheticUsers({.items = 900, .users = 300, .seed = 4});
    const std::optional<model::UsersText> encoded = model::encodeUsersWithPlaces(users);
    ASSERT_TRUE(encoded);
    const std::string& text = *encoded->text;
    const std::size_t lastUser = encoded->places.start.back();
    auto changedAt = [&](std::size_t at, char to) {
        std::string bytes = text;
        bytes[at] = to;
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool found;
    } cases[] = {
        {"the encoder's text", text, true},
        {"a line feed after it", text + "\n", true},
        {"64 bytes of white space after it", text + std::string(63, ' ') + "\n", true},
        {"65 bytes of white space after it", text + std::string(65, ' '), false},
        {"something else after it", text + "]", false},
        {"one byte of the first user changed", changedAt(encoded->places.start[0] + 10, '#'), false},
        {"one byte of the last user changed", changedAt(lastUser + 10, '#'), false},
        {"a separator changed", changedAt(encoded->places.end[150], ' '), false},
        {"the text cut short", text.substr(0, text.size() - 1), false},
    };
    for (std::size_t parts : {1u, 2u, 3u}) {
        platform::setPartsForTests(parts);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", in " + std::to_string(parts) + " parts");
            std::string bytes = c.bytes;
            const std::optional<model::UsersText> found = model::usersTextFoundIn(users, bytes, encoded->places.start);
            ASSERT_EQ(found.has_value(), c.found);
            if (found) {
                EXPECT_EQ(*found->text, text);
                EXPECT_EQ(found->places.start, encoded->places.start);
                EXPECT_EQ(found->places.end, encoded->places.end);
                EXPECT_GE(found->text->capacity() - found->text->size(), model::kReadSlackBytes);
            } else {
                EXPECT_EQ(bytes, c.bytes) << "bytes not taken were changed";
            }
        }
    }
    platform::setPartsForTests(0);
    std::string bytes = text;
    EXPECT_FALSE(model::usersTextFoundIn(users, bytes, {}));
    EXPECT_FALSE(model::usersTextFoundIn({}, bytes, {}));
}

}  // namespace
