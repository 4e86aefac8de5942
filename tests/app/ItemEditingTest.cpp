// Changing and deleting an item of one's own closet: the item changes (or goes) in users() and
// currentUser() and the document is written; a refusal, a stale id or a failed save changes
// nothing in memory or on disk.

#include <functional>
#include <limits>

#include "AppTestFixture.h"
#include "closet/AddItemState.h"
#include "closet/ItemEditing.h"
#include "closet/ItemFormText.h"
#include "model/store/DocumentStore.h"
#include "model/UserCodec.h"

namespace {

namespace fs = std::filesystem;
using apptest::makeItem;
using apptest::makeUser;
using closet::DeleteOutcome;
using closet::NewItemStatus;

// Shared start for the ItemEditing and ItemDescription suites, which only give it their names. The
// tests index into it: users()[0] is Orla, users()[1] is Wren, and Wren's closet holds the coat at
// 0 and the scarf at 1. Reordering the start breaks them.
class ItemEditingBase : public apptest::AppTest {
protected:
    // Wren (123) keeps a coat (3) at home and lends a scarf (4) to Orla (7), who holds a copy.
    void SetUp() override {
        AppTest::SetUp();
        scarf = makeItem(4, 123, "Scarf");
        scarf.borrowed = true;
        scarf.borrowed_by = 7;
        scarf.due = "2026-12-20";
        // Both users own an item with id 3, and Orla comes first in the list, so a change that
        // looked up the id without the owner would hit her item. The scarf stands in Wren's closet
        // and among Orla's borrowed items as equal records.
        startWith({makeUser(7, "Orla", {makeItem(3, 7, "Orla's own item 3")}, {scarf}),
                   makeUser(123, "Wren", {makeItem(3, 123, "Coat"), scarf})});
        writeFile(searchDocument(), model::encodeUsers(model::users()).value());
    }

    // The form's choices, as the lists' handlers leave them.
    closet::SaveNewItemOutcome edit(std::int64_t id, const char* name, const char* price) {
        // The two choices go in twice, as the chosen state and as arguments below; keep both pairs
        // alike when changing them.
        closet::chosenCategory() = "Dress";
        closet::chosenSize() = "XL";
        return closet::saveEditedItem(id, name, price, "Dress", "XL");
    }

    // What is in memory and on disk, to compare after something that must change nothing.
    struct Everything {
        std::vector<model::a_User> users;
        model::a_User currentUser;
        std::string document;
        // Compares all three members, the document as its raw text, so a difference in any one of
        // them counts as a change.
        bool operator==(const Everything&) const = default;
    };
    Everything everything() { return {model::users(), model::currentUser(), readFile(searchDocument())}; }

    // Reads the document back as the closet screen would.
    std::vector<model::a_User> reloaded() {
        // Loading goes through users() itself, so the records in memory are set aside first.
        // Clearing them means a load that fills in nothing yields an empty list, not the old
        // records passing for a good read.
        const auto inMemory = model::users();
        model::users().clear();
        model::loadUserDocument();
        auto read = model::users();
        // Put back before returning, because callers compare the result with users() in the same
        // expression.
        model::users() = inMemory;
        return read;
    }

    model::Item scarf;
};

class ItemEditing : public ItemEditingBase {};

TEST_F(ItemEditing, SaveChangesTheItemAndKeepsItsIdOwnerPhotoAndLoan) {
    const auto outcome = edit(4, "Wool scarf", "3.25");

    ASSERT_EQ(outcome.status, NewItemStatus::Saved);
    EXPECT_EQ(outcome.levelsToPop, 1);
    // The expected record starts as a copy of the lent scarf and differs in four fields only.
    // Comparing whole records therefore also proves that the id, the owner, the borrower and the
    // due date survived the edit.
    auto changed = scarf;
    changed.name = "Wool scarf";
    changed.price = 3.25;
    changed.category = "Dress";
    changed.size = "XL";
    EXPECT_EQ(model::users()[1].closet[1], changed);
    EXPECT_EQ(model::users()[1].closet[0], makeItem(3, 123, "Coat")) << "the other item is untouched";
    EXPECT_EQ(model::users()[0].closet[0].name, "Orla's own item 3") << "same id, other owner";
    EXPECT_EQ(model::currentUser(), model::users()[1]);
    // The full list in order: a skipped step or a second save would fail here.
    EXPECT_EQ(saveProgressLines(), (std::vector<std::string>{"DONE ENCODING", "continuing", "tried to write"}));
    EXPECT_EQ(reloaded(), model::users());
}

TEST_F(ItemEditing, DeleteTakesAnItemAtHomeOutOfTheClosetAndWritesIt) {
    ASSERT_EQ(closet::deleteItem(3), DeleteOutcome::Deleted);

    EXPECT_EQ(model::users()[1].closet, std::vector{scarf});
    EXPECT_EQ(model::users()[0].closet.size(), 1u) << "another owner's item with the same id stays";
    EXPECT_EQ(model::currentUser(), model::users()[1]);
    EXPECT_EQ(reloaded(), model::users());
}

// Nothing in memory or on disk changes, and nothing is written.
TEST_F(ItemEditing, RefusalsChangeNothing) {
    struct Case {
        const char* what;
        std::function<bool()> act;
    } cases[] = {
        {"a lent-out item cannot be deleted", [] { return closet::deleteItem(4) == DeleteOutcome::LentOut; }},
        {"deleting an item that is gone", [] { return closet::deleteItem(99) == DeleteOutcome::NotFound; }},
        {"deleting another user's item", [] { return closet::deleteItem(1) == DeleteOutcome::NotFound; }},
        {"changing an item that is gone",
         [this] { return edit(99, "Coat", "5").status == NewItemStatus::ItemGone; }},
        {"a changed name left empty", [this] { return edit(3, "", "5").status == NewItemStatus::MissingDetails; }},
        {"a changed price that is no price",
         [this] { return edit(3, "Coat", "-5").status == NewItemStatus::InvalidPrice; }},
    };
    // Taken once, before the first case: no refusal may change anything, so each case is held
    // against the same start.
    const Everything before = everything();
    // Comparing the document's text alone would miss a save that wrote the same bytes again; the
    // progress lines would show it.
    const auto linesBefore = saveProgressLines();
    for (const auto& c : cases) {
        EXPECT_TRUE(c.act()) << c.what;
        EXPECT_EQ(everything(), before) << c.what;
        EXPECT_EQ(saveProgressLines(), linesBefore) << c.what;
    }
}

TEST_F(ItemEditing, AFailedSavePutsEverythingBack) {
    struct Case {
        const char* what;
        bool deleting;
        bool removeDocument;
    } cases[] = {
        {"change, document resource missing", false, true},
        {"change, document cannot be encoded", false, false},
        {"delete, document resource missing", true, true},
        {"delete, document cannot be encoded", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.removeDocument) {
            fs::remove(searchDocument());
        } else {
            // The file holds an empty list while memory holds two users, so a write that went
            // through after all would show as a changed document.
            writeFile(searchDocument(), "[]");
            // Infinity has no form in JSON, so encoding fails. It sits on Orla's item, not on the
            // coat being changed or deleted: the request itself is valid, and the failure comes
            // only when the whole document is encoded. Infinity also equals itself, so the
            // comparison of records below still works, as it would not with NaN.
            model::users()[0].closet[0].price = std::numeric_limits<double>::infinity();
        }
        // Called before the snapshot, so that nothing it changes can be mistaken for something the
        // failed save left behind.
        model::selectCurrentUser();
        const Everything before = everything();

        if (c.deleting) {
            EXPECT_EQ(closet::deleteItem(3), DeleteOutcome::SaveFailed);
            EXPECT_TRUE(printed("The deleted item was not saved; nothing changed."));
        } else {
            EXPECT_EQ(edit(3, "Long coat", "9").status, NewItemStatus::SaveFailed);
            EXPECT_TRUE(printed("The changed item was not saved; nothing changed."));
        }
        EXPECT_EQ(everything(), before);
        EXPECT_FALSE(printed("tried to write"));
        // Both causes of failure are undone for the next case. If the infinite price stayed, the
        // third case would fail in encoding instead of on the missing document.
        writeFile(searchDocument(), "[]");
        model::users()[0].closet[0].price = 5;
    }
}

// Saved unchanged, the form's price text reads back as the very price it came from.
TEST_F(ItemEditing, ThePriceFieldTextReadsBackAsThePrice) {
    struct Case {
        double price;
        const char* text;
    } cases[] = {{5, "5"}, {12.5, "12.5"}, {0, "0"}, {0.1, "0.1"}, {99999.99, "99999.99"}};
    for (const auto& c : cases) {
        EXPECT_EQ(closet::priceFieldText(c.price), c.text);
        // Exact equality is meant, with no tolerance: 0.1 has no exact binary form, yet its text
        // must give back the same double.
        EXPECT_EQ(closet::readPrice(closet::priceFieldText(c.price)), c.price) << c.text;
    }
}

}  // namespace

namespace {

class ItemDescription : public ItemEditingBase {};

// The form's description, on a new item and on a changed one: what is kept, what is refused.
TEST_F(ItemDescription, IsCheckedThenStoredWithoutTheSpaceAroundIt) {
    std::string accented;
    // Each of these characters takes two bytes in UTF-8, so the text is 4,000 bytes long. Its
    // acceptance shows that the limit of 2,000 counts characters, not bytes.
    for (int i = 0; i < 2000; ++i) accented += "\u00e9";
    struct Case {
        const char* what;
        std::string text;
        NewItemStatus status;
        // Looked at only in rows that are saved. There, no value means the description is absent,
        // not stored as an empty text.
        std::optional<std::string> stored;
    } cases[] = {
        {"several lines", "  Linen.\n\tHand wash.\n", NewItemStatus::Saved, "Linen.\n\tHand wash."},
        {"2,000 characters", std::string(2000, 'a'), NewItemStatus::Saved, std::string(2000, 'a')},
        {"2,000 two-byte characters", accented, NewItemStatus::Saved, accented},
        {"only spaces and new lines", " \n \n ", NewItemStatus::Saved, std::nullopt},
        {"nothing", "", NewItemStatus::Saved, std::nullopt},
        {"2,001 characters", std::string(2001, 'a'), NewItemStatus::DescriptionTooLong, std::nullopt},
        {"a control character", "Linen\x01", NewItemStatus::DescriptionUnreadable, std::nullopt},
        {"a carriage return", "Linen\r\nwool", NewItemStatus::DescriptionUnreadable, std::nullopt},
        {"a delete character", "Linen\x7f", NewItemStatus::DescriptionUnreadable, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew in each round, because each saved row adds a shirt to Wren's closet and
        // changes the coat.
        const Everything before = everything();
        closet::chosenCategory() = "Dress";
        closet::chosenSize() = "XL";
        // All the other details are valid, so the outcome of both saves turns on the description
        // alone.
        const auto added = closet::saveNewItem("Shirt", "5", "Dress", "XL", c.text);
        const auto changed = closet::saveEditedItem(3, "Coat", "5", "Dress", "XL", c.text);
        EXPECT_EQ(added.status, c.status);
        EXPECT_EQ(changed.status, c.status);
        if (c.status != NewItemStatus::Saved) {
            EXPECT_TRUE(closet::messageFor(c.status).has_value());
            EXPECT_EQ(everything(), before) << "a refused description changes nothing";
            continue;
        }
        EXPECT_EQ(model::users()[1].closet.back().description, c.stored) << "the new item";
        // The coat is the same item in each round, so row order matters: the row of only spaces
        // follows the 2,000 accented characters and shows that a blank text removes a description
        // already stored.
        EXPECT_EQ(model::users()[1].closet[0].description, c.stored) << "the changed item";
        EXPECT_EQ(reloaded(), model::users()) << "what was written reads back the same";
    }
}

}  // namespace

namespace {

// The form's warning names what is missing, in the form's order, or what is wrong.
TEST(FormWarning, NamesWhatIsMissingOrWrong) {
    // "Category" and "Size" count as nothing chosen, and a name or price of spaces counts as
    // missing. A minus sign alone does not make a price negative: " -4.50 " is reported as
    // negative, but "-" and "-five" as not a number.
    struct Case {
        const char* name;
        const char* price;
        const char* category;
        const char* size;
        NewItemStatus status;
        const char* warning;
    } cases[] = {
        {"", "5", "Dress", "Size", NewItemStatus::MissingDetails, "Add a name and a size"},
        {"Coat", "", "Dress", "M", NewItemStatus::MissingDetails, "Add a price"},
        {"   ", "5", "Dress", "M", NewItemStatus::MissingDetails, "Add a name"},
        {"", " ", "Category", "Size", NewItemStatus::MissingDetails, "Add a name, a price, a category and a size"},
        {"Coat", "-5", "Dress", "M", NewItemStatus::InvalidPrice, "The price can't be negative"},
        {"Coat", " -4.50 ", "Dress", "M", NewItemStatus::InvalidPrice, "The price can't be negative"},
        {"Coat", "-", "Dress", "M", NewItemStatus::InvalidPrice, "Enter the price per day as a number, like 4.50"},
        {"Coat", "-five", "Dress", "M", NewItemStatus::InvalidPrice, "Enter the price per day as a number, like 4.50"},
        {"Coat", "five", "Dress", "M", NewItemStatus::InvalidPrice, "Enter the price per day as a number, like 4.50"},
    };
    for (const auto& c : cases) {
        const auto refusal = closet::detailsRefusal(c.name, c.price, c.category, c.size);
        // Must stop the test on a mismatch, since the next line dereferences the refusal.
        ASSERT_EQ(refusal, c.status) << c.warning;
        // The status says only that details are missing, so the four texts are passed again to
        // work out which ones to name.
        EXPECT_EQ(closet::formWarning(*refusal, c.name, c.price, c.category, c.size), c.warning);
    }
}

}  // namespace
