// After the app's own save the browse screen brings its catalogue up to date by parsing only
// the users the save re-encoded; whatever it shows must be what reading the whole file gives.
// A file changed behind the app's back is read in full. The first load may take what a worker
// read and prepared ahead, only while the file is still what it read.

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <variant>

#include "AppTestFixture.h"
#include "ScopedToday.h"
#include "browse/Borrowing.h"
#include "browse/CatalogueAhead.h"
#include "browse/BrowseState.h"
#include "browse/CatalogueQuery.h"
#include "browse/CatalogueRefresh.h"
#include "browse/PreparedCatalogue.h"
#include "model/Returning.h"
#include "model/store/DocumentCache.h"
#include "model/store/DocumentStore.h"
#include "model/UserCodec.h"
#include "tests/support/SettledFiles.h"

namespace {

using apptest::makeItem;
using apptest::makeUser;

// What the browse screen shows for every sort order, with and without a search, and the
// users the detail screen reads owners from.
struct Shown {
    std::vector<std::vector<platform::JsonValue>> lists;
    platform::JsonValue userEntry;
    std::vector<platform::JsonValue> users;
};

Shown whatBrowseShows() {
    Shown shown;
    for (const char* search : {"", "dress"}) {
        browse::updateSearchWords(search);
        for (int order : {browse::kPriceLowToHigh, browse::kPriceHighToLow, browse::kDistanceLowToHigh}) {
            browse::sortIndex() = order;
            browse::updateShownItems();
            shown.lists.push_back(browse::shownItems().values());
        }
    }
    shown.userEntry = browse::currentUserEntry();
    const browse::PreparedCatalogue& prepared = browse::preparedCatalogueFor(browse::catalogueTree());
    for (std::size_t u = 0; u < prepared.users.size(); ++u) shown.users.push_back(prepared.users[u]);
    return shown;
}

class CatalogueFollow : public apptest::AppTest {
protected:
    // Orla (7) lends a dress, jeans and a skirt; Wren (123) is signed in, owns a coat and has
    // borrowed Bea's (9) red dress.
    void SetUp() override {
        AppTest::SetUp();
        auto borrowedDress = makeItem(20, 9, "Red Dress");
        borrowedDress.borrowed = true;
        borrowedDress.borrowed_by = 123;
        borrowedDress.due = "2026-12-20";
        auto skirt = makeItem(12, 7, "Green skirt");
        skirt.price = 2.5;
        skirt.distance = "0.4 mi";
        startWith({makeUser(7, "Orla", {makeItem(10, 7, "Summer dress"), makeItem(11, 7, "Blue Jeans"), skirt}),
                   makeUser(123, "Wren", {makeItem(3, 123, "Coat")}, {borrowedDress}),
                   makeUser(9, "Bea", {borrowedDress, makeItem(21, 9, "Dress shirt")})});
        browse::fillKeyLists();
        browse::sizeIndex() = browse::kAllSizesIndex;
    }

    // The catalogue read afresh and parsed whole, as on a first visit to a document the store
    // knows nothing of (a copy of it).
    Shown afterAFullRead() const {
        browse::forgetPreparedCatalogue();
        browse::forgetCatalogueSource();
        browse::forgetCatalogueFollow();
        browse::catalogueTree() = platform::JsonValue::emptyObject();
        const std::filesystem::path copy = bundle() / "read-in-full.json";
        writeFile(copy, readFile(searchDocument()));
        EXPECT_TRUE(browse::loadCatalogueFrom(copy).loaded);
        return whatBrowseShows();
    }
};

TEST_F(CatalogueFollow, ShowsWhatAFullReadGivesAfterEachChange) {
    apptest::ScopedToday today("2026-12-16");
    auto save = [] { ASSERT_TRUE(model::saveUserDocument("search", false)); };
    // A borrow, then the file replaced by another whose text has `was` as `now`.
    auto borrowThenReplaceInTheFile = [this](std::string_view was, std::string_view now) {
        ASSERT_EQ(browse::borrowSelectedItem(10), browse::BorrowOutcome::Borrowed);
        std::string text = readFile(searchDocument());
        const auto at = text.find(was);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, was.size(), now);
        writeFile(bundle() / "other.json", text);
        std::filesystem::rename(bundle() / "other.json", searchDocument());
    };
    struct Case {
        const char* label;
        std::function<void()> change;
        bool readInFull;
    } cases[] = {
        {"a borrow", [] { ASSERT_EQ(browse::borrowSelectedItem(10), browse::BorrowOutcome::Borrowed); },
         false},
        {"a return",
         [] {
             model::currentUserID() = 9;
             model::currentUser() = model::users()[2];
             ASSERT_EQ(model::markReturned(20), model::ReturnOutcome::Returned);
         },
         false},
        {"two borrows in a row",
         [] {
             ASSERT_EQ(browse::borrowSelectedItem(10), browse::BorrowOutcome::Borrowed);
             ASSERT_EQ(browse::borrowSelectedItem(21), browse::BorrowOutcome::Borrowed);
         },
         false},
        {"a new item (the closet grows)",
         [&] {
             model::users()[0].closet.push_back(makeItem(13, 7, "Little black dress"));
             save();
         },
         false},
        {"a new price and a longer name (sort keys and name words change)",
         [&] {
             model::users()[0].closet[1].price = 0.5;
             model::users()[0].closet[1].name = "Blue summer dress jeans";
             model::users()[2].closet[1].distance = "0.1 mi";
             save();
         },
         false},
        {"a name with other words, as many (the items listed by word change)",
         [&] {
             model::users()[0].closet[1].name = "Party Dress";
             save();
         },
         false},
        {"an item gone",
         [&] {
             model::users()[0].closet.erase(model::users()[0].closet.begin());
             save();
         },
         false},
        {"a borrow, then another app's change of one user (the store catches up with that user)",
         [&] { borrowThenReplaceInTheFile("Blue Jeans", "Grey Dress"); }, false},
        {"a borrow, then the file rewritten behind the app's back in another layout",
         [&] { borrowThenReplaceInTheFile("\"Blue Jeans\"", " \"Grey Dress\""); }, true},
        {"a new user (the store encodes every user afresh)",
         [&] {
             model::users().push_back(makeUser(50, "Ines", {makeItem(51, 50, "Yellow dress")}));
             save();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        save();
        browse::refreshCatalogue();
        whatBrowseShows();
        const platform::JsonValue before = browse::catalogueTree();
        // Prepared from the store's text: its values are read from the file.
        ASSERT_TRUE(std::holds_alternative<browse::FilePlace>(
            browse::preparedCatalogueFor(before).items.entry(0)));
        const browse::ShownItems listBefore = browse::shownItems();
        const std::vector<platform::JsonValue> valuesBefore = listBefore.values();

        c.change();
        if (HasFatalFailure()) return;
        browse::refreshCatalogue();
        EXPECT_EQ(!browse::catalogueTree().sharesNodeWith(before), c.readInFull);
        // A list made before still shows what it showed, read from the file it was made from
        // (the save has renamed another over it).
        EXPECT_EQ(listBefore.values(), valuesBefore);
        const Shown followed = whatBrowseShows();

        const Shown full = afterAFullRead();
        ASSERT_EQ(followed.lists.size(), full.lists.size());
        for (std::size_t k = 0; k < full.lists.size(); ++k) EXPECT_EQ(followed.lists[k], full.lists[k]) << k;
        EXPECT_EQ(followed.userEntry, full.userEntry);
        EXPECT_EQ(followed.users, full.users);
    }
}

// A catalogue that was brought up to date stays so: a later refresh reads nothing, and a change
// behind the app's back after it is still read.
TEST_F(CatalogueFollow, AFollowedCatalogueIsReadAgainOnlyWhenTheFileChanges) {
    apptest::ScopedToday today("2026-12-16");
    ASSERT_TRUE(model::saveUserDocument("search", false));
    browse::refreshCatalogue();
    browse::updateShownItems();
    const platform::JsonValue tree = browse::catalogueTree();
    ASSERT_EQ(browse::borrowSelectedItem(10), browse::BorrowOutcome::Borrowed);

    browse::refreshCatalogue();
    browse::refreshCatalogue();
    EXPECT_TRUE(browse::catalogueTree().sharesNodeWith(tree));
    const std::uint64_t decoded = model::documentWork().reads();

    writeFile(searchDocument(), R"([{"user_ID": 7, "closet": [{"item_id": 40, "price": 1}]}])");
    browse::refreshCatalogue();
    EXPECT_FALSE(browse::catalogueTree().sharesNodeWith(tree));
    browse::updateShownItems();
    ASSERT_EQ(browse::shownItems().size(), 1u);
    EXPECT_EQ(browse::shownItems()[0]["item_id"].integerValue(), 40);
    EXPECT_EQ(model::documentWork().reads(), decoded) << "the store itself read nothing";
}

}  // namespace

namespace {

// A document the app's own encoder wrote, which the store has only read, is followed from the
// first borrow on when its bytes are the store's text (white space after it allowed); other
// bytes for the same users are read in full after the borrow. Either way the grid is what a
// full read gives.
TEST_F(CatalogueFollow, AFileTheStoreOnlyReadIsFollowedWhenItHoldsTheStoresText) {
    apptest::ScopedToday today("2026-12-16");
    struct Case {
        const char* label;
        std::string before, after;
        bool followed;
    } cases[] = {
        {"the store's very text", "", "", true},
        {"a line feed after it", "", "\n", true},
        {"white space before it", " ", "", false},
        {"a long tail of white space", "", std::string(100, ' '), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const bool sameBytes = c.followed;
        TearDown();
        SetUp();
        const std::string text = c.before + *model::encodeUsers(model::users()) + c.after;
        writeFile(searchDocument(), text);
        writeFile(bundle() / "test2.json", "[]");
        model::users().clear();
        model::refreshFromDocument();
        browse::refreshCatalogue();
        whatBrowseShows();
        const platform::JsonValue tree = browse::catalogueTree();

        ASSERT_EQ(browse::borrowSelectedItem(10), browse::BorrowOutcome::Borrowed);
        browse::refreshCatalogue();
        EXPECT_EQ(browse::catalogueTree().sharesNodeWith(tree), sameBytes);
        const Shown followed = whatBrowseShows();
        const Shown full = afterAFullRead();
        EXPECT_EQ(followed.lists, full.lists);
        EXPECT_EQ(followed.users, full.users);
    }
}

using testsupport::waitUntilSettled;

TEST_F(CatalogueFollow, AheadIsTakenOnlyWhileTheFileIsWhatItRead) {
    ASSERT_TRUE(model::saveUserDocument("search", false));
    const std::string saved = readFile(searchDocument());
    writeFile(bundle() / "other.json", saved);
    writeFile(bundle() / "broken.json", "[{");
    writeFile(bundle() / "number.json", "12");
    waitUntilSettled({searchDocument(), bundle() / "other.json", bundle() / "broken.json", bundle() / "number.json"});
    writeFile(bundle() / "fresh.json", saved);
    struct Row {
        const char* what;
        const char* read;      // the document the worker reads
        const char* askedFor;  // the document then loaded
        bool taken;
    } rows[] = {
        {"unchanged since before the read", "search.json", "search.json", true},
        {"written just before the read", "fresh.json", "fresh.json", false},
        {"another document asked for", "search.json", "other.json", false},
        {"not JSON", "broken.json", "broken.json", false},
        {"a lone number", "number.json", "number.json", false},
        {"missing", "gone.json", "gone.json", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        browse::prepareCatalogueAheadFrom(bundle() / row.read);
        const std::optional<browse::CatalogueAhead> ahead = browse::takeCatalogueAhead(bundle() / row.askedFor);
        EXPECT_EQ(ahead.has_value(), row.taken);
        if (ahead) {
            std::vector<platform::JsonValue> users;
            for (std::size_t u = 0; u < ahead->prepared.users.size(); ++u) users.push_back(ahead->prepared.users[u]);
            const platform::JsonValue document = *platform::JsonValue::parse(saved).value;
            EXPECT_EQ(users, std::vector<platform::JsonValue>(document.members().begin(), document.members().end()));
            EXPECT_EQ(users.size(), 3u);
        }
        EXPECT_FALSE(browse::takeCatalogueAhead(bundle() / row.askedFor)) << "taken once";
    }
}

TEST_F(CatalogueFollow, AFirstLoadWithWorkDoneAheadShowsWhatTheFileHolds) {
    ASSERT_TRUE(model::saveUserDocument("search", false));
    const std::string original = readFile(searchDocument());
    // The same size, other content: Orla's name in capitals.
    std::string changedText = original;
    const auto name = changedText.find("Orla");
    ASSERT_NE(name, std::string::npos);
    changedText.replace(name, 4, "ORLA");

    struct Row {
        const char* what;
        bool replaceAfterStart;  // the file is replaced while the worker may be reading it
    } rows[] = {{"unchanged", false}, {"replaced while the worker runs", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        writeFile(searchDocument(), original);
        const Shown unchanged = afterAFullRead();
        waitUntilSettled({searchDocument()});
        browse::resetBrowseState();
        browse::fillKeyLists();
        browse::sizeIndex() = browse::kAllSizesIndex;
        browse::prepareCatalogueAheadFrom(searchDocument());
        if (row.replaceAfterStart) {
            writeFile(bundle() / "changed.json", changedText);
            std::filesystem::rename(bundle() / "changed.json", searchDocument());
        }
        browse::loadCatalogue();
        const Shown shown = whatBrowseShows();
        const Shown expected = row.replaceAfterStart ? afterAFullRead() : unchanged;
        EXPECT_EQ(shown.lists, expected.lists);
        EXPECT_EQ(shown.userEntry, expected.userEntry);
        EXPECT_EQ(shown.users, expected.users);
        if (row.replaceAfterStart) {
            EXPECT_NE(shown.users, unchanged.users) << "the old document is shown";
        }
    }
}

// The file holds the store's own text: the catalogue is prepared from that text and leaves its
// values in the file, read back when shown; once the file holds something else it is read and
// parsed in full.
TEST_F(CatalogueFollow, TheFirstLoadPreparesFromTheStoresTextWhileTheFileHoldsIt) {
    ASSERT_TRUE(model::saveUserDocument("search", false));
    const std::string original = readFile(searchDocument());
    struct Row {
        const char* what;
        bool replacedAfterTheStoresRead;
    } rows[] = {{"unchanged", false}, {"replaced after the store read it", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        writeFile(searchDocument(), original);
        waitUntilSettled({searchDocument()});
        model::forgetDocumentCache();
        model::refreshFromDocument();
        if (row.replacedAfterTheStoresRead) {
            std::string changed = original;
            changed.replace(changed.find("Orla"), 4, "ORLA");
            writeFile(searchDocument(), changed);
        }
        browse::resetBrowseState();
        browse::fillKeyLists();
        browse::sizeIndex() = browse::kAllSizesIndex;
        browse::loadCatalogue();
        const browse::PreparedCatalogue& prepared = browse::preparedCatalogueFor(browse::catalogueTree());
        ASSERT_FALSE(prepared.items.empty());
        EXPECT_EQ(std::holds_alternative<browse::FilePlace>(prepared.items.entry(0)), !row.replacedAfterTheStoresRead);
        EXPECT_EQ(std::holds_alternative<browse::FilePlace>(prepared.users.entry(0)), !row.replacedAfterTheStoresRead);
        const Shown shown = whatBrowseShows();
        const Shown full = afterAFullRead();
        EXPECT_EQ(shown.lists, full.lists);
        EXPECT_EQ(shown.userEntry, full.userEntry);
        EXPECT_EQ(shown.users, full.users);
    }
}

}  // namespace
