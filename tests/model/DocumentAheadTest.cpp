// The user document read, decoded and encoded ahead by a worker: the first load takes it only
// while the file is what the worker read, and the closet's sequence then prints and writes
// exactly what it does after reading the file itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "model/AppState.h"
#include "model/store/DocumentAhead.h"
#include "model/store/DocumentCache.h"
#include "model/store/DocumentStore.h"
#include "model/store/FileBytes.h"
#include "model/SyntheticDocument.h"
#include "model/UserCodec.h"
#include "platform/foundation/NSBundle.h"
#include "tests/support/SettledFiles.h"

namespace {

using model_test::makeItem;
using model_test::makeUser;
using model_test::readText;
using model_test::writeText;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

const std::vector<model::a_User> kUsers = {
    makeUser(7, "Seven", {makeItem(1, 7), makeItem(2, 7, 12)}),
    makeUser(123, "Me", {makeItem(3, 123)}),
};

std::string documentOf(const std::vector<model::a_User>& users) { return *model::encodeUsers(users); }

// The same users, one price written as "12" rather than "12.0": not the encoder's text.
std::string respelled(std::string document) {
    const std::string price = "\"price\": 12.0,";
    const std::size_t at = document.find(price);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) document.replace(at, price.size(), "\"price\": 12,");
    return document;
}

// A modification time later than the read: the identity cannot prove the content then.
void setModifiedAnHourAhead(const fs::path& path) {
    struct timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
    ::clock_gettime(CLOCK_REALTIME, &times[1]);
    times[1].tv_sec += 3600;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class DocumentAhead : public model_test::BundleTest {
protected:
    fs::path search() const { return bundle.path() / "search.json"; }

    // The closet's sequence, its console lines and the copy it leaves.
    struct Visit {
        Lines lines;
        std::vector<model::a_User> users;
        std::string copy;
    };
    Visit visitCloset() {
        Visit visit;
        {
            model_test::ConsoleCapture captured;
            model::refreshFromDocument();
            visit.lines = captured.lines();
        }
        visit.users = model::users();
        visit.copy = readText(bundle.path() / "test2.json");
        return visit;
    }

    // The same visit in a fresh app that reads the file itself.
    Visit visitClosetReadingTheFile() {
        model::resetAppState();
        writeText(bundle.path() / "test2.json", "old copy");
        return visitCloset();
    }
};

TEST_F(DocumentAhead, TheFirstVisitTakesItOnlyWhileTheFileIsWhatTheWorkerRead) {
    const std::string other = [] {
        auto users = kUsers;
        users[0].owner = "SEVEN";  // the same size, other content
        return documentOf(users);
    }();
    struct Row {
        const char* what;
        std::string before;  // the document when the worker starts
        bool settle;         // its time is old enough to prove its content when read
        std::string after;   // what replaces it once the worker is done (empty: nothing)
        bool afterSettled;   // the replacement was written long enough before
        bool taken;
    } rows[] = {
        {"unchanged since before the read", documentOf(kUsers), true, "", false, true},
        {"the encoder's text with a line feed after it", documentOf(kUsers) + "\n", true, "", false, true},
        {"the same users spelled otherwise", respelled(documentOf(kUsers)), true, "", false, true},
        {"written just before the read", documentOf(kUsers), false, "", false, true},
        {"written just before the read, spelled otherwise", respelled(documentOf(kUsers)), false, "", false, false},
        {"written just before the read, replaced since", documentOf(kUsers), false, other, false, false},
        {"replaced since the read", documentOf(kUsers), true, other, false, false},
        {"replaced since the read, by a file written earlier", documentOf(kUsers), true, other, true, false},
        {"not JSON", "[{", true, "", false, false},
        {"a document the store refuses", R"([{"user_ID": "seven"}])", true, "", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        writeText(search(), row.before);
        if (row.settle) {
            testsupport::waitUntilSettled({search()});
        } else {
            setModifiedAnHourAhead(search());  // too recent to prove its content, however slow the test
        }
        model::resetAppState();
        writeText(bundle.path() / "test2.json", "old copy");
        if (row.afterSettled) {
            writeText(bundle.path() / "replacement.json", row.after);
            testsupport::waitUntilSettled({bundle.path() / "replacement.json"});
        }
        model::readUserDocumentAhead();
        if (!row.after.empty()) {
            model::waitForUserDocumentAhead();
            if (!row.afterSettled) writeText(bundle.path() / "replacement.json", row.after);
            fs::rename(bundle.path() / "replacement.json", search());
        }
        const Visit visit = visitCloset();
        EXPECT_EQ(model::documentWork().readsAhead, row.taken ? 1u : 0u);
        if (row.taken) {
            EXPECT_EQ(model::documentWork().filesDecoded, 1u) << "decoded once, by the worker";
        }

        const Visit reference = visitClosetReadingTheFile();
        EXPECT_EQ(visit.lines, reference.lines);
        EXPECT_EQ(visit.users, reference.users);
        EXPECT_EQ(visit.copy, reference.copy);
    }
}

TEST_F(DocumentAhead, IsTakenOnce) {
    writeText(search(), documentOf(kUsers));
    testsupport::waitUntilSettled({search()});
    model::readUserDocumentAhead();
    visitCloset();
    ASSERT_EQ(model::documentWork().readsAhead, 1u);
    // users() changed in memory: the next visit reads the file again, itself.
    model::users().clear();
    const Visit again = visitCloset();
    EXPECT_EQ(model::documentWork().readsAhead, 1u);
    EXPECT_EQ(again.users, kUsers);
}

// Whoever waits for the document (the browse screen's catalogue) hears once that its users and
// text are in place, with the document's size, and no more once the app's state is reset.
TEST_F(DocumentAhead, TellsOnceWhenItsUsersAreInPlace) {
    const std::string document = documentOf(kUsers);
    writeText(search(), document);
    testsupport::waitUntilSettled({search()});
    std::vector<std::uint64_t> told;
    bool textInPlace = false;
    model::setUsersReadAheadHandler([&](std::uint64_t bytes) {
        told.push_back(bytes);
        textInPlace = model::adoptTextInFile(search()).text != nullptr;
    });
    model::readUserDocumentAhead();
    visitCloset();
    visitCloset();
    EXPECT_EQ(told, (std::vector<std::uint64_t>{document.size()}));
    EXPECT_TRUE(textInPlace) << "the store's text was not there to be read";

    model::resetAppState();
    model::readUserDocumentAhead();
    visitCloset();
    EXPECT_EQ(told.size(), 1u) << "the handler outlived the reset";
}

// A document the app's encoder wrote is found to be its own text while it is read ahead: the
// store knows from then on that the file holds its text, without comparing the file again, and
// with no copy of the text. Any other spelling of the same users is encoded afresh, and the file
// is known to hold that text only once compared.
TEST_F(DocumentAhead, FindsTheEncodersOwnTextInTheFileItRead) {
    struct Row {
        const char* what;
        std::string document;
        bool found;
    } rows[] = {
        {"as the encoder writes it", documentOf(kUsers), true},
        {"with a line feed after it", documentOf(kUsers) + "\n", true},
        {"with more white space after it than a line or so", documentOf(kUsers) + std::string(65, ' '), false},
        {"spelled otherwise", respelled(documentOf(kUsers)), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        model::resetAppState();
        writeText(search(), row.document);
        testsupport::waitUntilSettled({search()});
        model::readUserDocumentAhead();
        visitCloset();
        ASSERT_EQ(model::documentWork().readsAhead, 1u);
        const auto comparedBefore = model::documentWork().filesCompared;
        const model::TextInFile known = model::adoptTextInFile(search());
        EXPECT_EQ(model::documentWork().filesCompared, comparedBefore + (row.found ? 0 : 1));
        EXPECT_EQ(known.text != nullptr, row.found);
        if (known.text) {
            EXPECT_EQ(*known.text, documentOf(kUsers));
            EXPECT_GE(known.text->capacity() - known.text->size(), model::kReadSlackBytes);
        }
    }
}

// The text found in the file stays the store's text when a user changes: the user's object is
// re-encoded in its place, and the text grows where it lies (the read left room after the bytes)
// rather than being copied into a new buffer of the whole document's size.
TEST_F(DocumentAhead, TheTextFoundInTheFileGrowsInPlace) {
    writeText(search(), documentOf(model::makeSyntheticUsers({.items = 300, .users = 7, .seed = 9})));
    writeText(bundle.path() / "test2.json", "old copy");
    testsupport::waitUntilSettled({search()});
    model::readUserDocumentAhead();
    visitCloset();
    ASSERT_EQ(model::documentWork().readsAhead, 1u);
    const auto where = [&] { return reinterpret_cast<std::uintptr_t>(model::adoptTextInFile(search()).text->data()); };
    const std::uintptr_t before = where();
    model::users()[0].borrowed.push_back(model::users()[1].closet[0]);
    ASSERT_TRUE(model::saveUserDocument("test2", false));
    const model::TextInFile known = model::textInFileOf(bundle.path() / "test2.json");
    ASSERT_TRUE(known.text);
    EXPECT_EQ(*known.text, documentOf(model::users()));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(known.text->data()), before) << "the text was copied";
}

}  // namespace
