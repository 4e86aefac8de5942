/*
 * Drives a new closet item from the form's text to users(), the photo folder and the written
 * document, and covers the item ids, back navigation and form choices around it. The fixture tests
 * start from one three-user state, mostly save through the save() helper, then compare the
 * returned status and the shared model state with what was there before. The model and closet
 * accessors return references, so a test steers the code by assigning to the photo counter, the
 * camera flag or the user list. A refused or failed save has to leave list, counter and photo
 * folder as they were, while a successful one moves them on together.
 */
#include <limits>

#include "AppTestFixture.h"
#include "closet/AddItemState.h"
#include "closet/NewItem.h"
#include "model/store/DocumentStore.h"
#include "model/ImageRetriever.h"
#include "platform/graphics/PixelImage.h"
#include "platform/graphics/UIImage.h"

namespace {

namespace fs = std::filesystem;
using apptest::makeItem;
using apptest::makeUser;
using closet::NewItemStatus;

// Two by two pixels at four RGBA bytes each make 16 bytes, so the buffer matches the stated width
// and height and the image can really be encoded to a file.
platform::UIImagePtr photo() {
    auto pixels = std::make_shared<platform::PixelImage>();
    pixels->width = 2;
    pixels->height = 2;
    pixels->rgba.assign(2 * 2 * 4, 200);
    return std::make_shared<platform::UIImage>(pixels);
}

// Counts direct entries by walking from the first directory_iterator to the default-constructed
// end iterator. It does not descend into subfolders, and it throws if the directory does not
// exist.
std::size_t filesIn(const std::filesystem::path& directory) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(directory),
                                                  std::filesystem::directory_iterator()));
}

class NewItem : public apptest::AppTest {
protected:
    // Three users holding 2, 0 and 5 closet items; Wren (123) is signed in and has picked a photo
    // and chosen "Dress" in size "M".
    void SetUp() override {
        AppTest::SetUp();
        // The order matters to the tests below: Orla is users()[0], Wren users()[1] and Bea
        // users()[2]. The seven closet items make 8 the next free id by count.
        startWith({makeUser(7, "Orla", {makeItem(21, 7, "a"), makeItem(22, 7, "b")}),
                   makeUser(123, "Wren"),
                   makeUser(9, "Bea",
                            {makeItem(31, 9, "c"), makeItem(32, 9, "d"), makeItem(33, 9, "e"),
                             makeItem(34, 9, "f"), makeItem(35, 9, "g")})});
        model::pickedImage() = photo();
        closet::chosenCategory() = "Dress";
        closet::chosenSize() = "M";
    }

    // Supplies a complete, valid form so that a test only has to vary the state around the save.
    // The price can be changed to tell two saved items apart.
    closet::SaveNewItemOutcome save(std::string_view price = "12.50") {
        return closet::saveNewItem("Denim Jacket", price, "Dress", "M");
    }
};

// The expected statuses also fix the order of the checks. A price of "-5" with the category still
// at its "Category" title reports MissingDetails, so missing details are looked for before the
// price is read. The titles "Category" and "Size" count as nothing chosen, and a price of blanks
// counts as missing rather than invalid.
TEST_F(NewItem, MissingOrUnreadableDetailsSaveNothing) {
    struct Case {
        const char* description;
        const char* price;
        const char* categoryTitle;
        const char* sizeTitle;
        NewItemStatus status;
    } cases[] = {
        {"", "5", "Dress", "M", NewItemStatus::MissingDetails},
        {"Jacket", "", "Dress", "M", NewItemStatus::MissingDetails},
        {"Jacket", "   ", "Dress", "M", NewItemStatus::MissingDetails},
        {"Jacket", "5", "Category", "M", NewItemStatus::MissingDetails},
        {"Jacket", "5", "Dress", "Size", NewItemStatus::MissingDetails},
        {"", "", "Category", "Size", NewItemStatus::MissingDetails},
        {"Jacket", "-5", "Category", "M", NewItemStatus::MissingDetails},
        {"Jacket", "five", "Dress", "M", NewItemStatus::InvalidPrice},
        {"Jacket", "-5", "Dress", "M", NewItemStatus::InvalidPrice},
        {"Jacket", "0x10", "Dress", "M", NewItemStatus::InvalidPrice},
        {"Jacket", "1e308", "Dress", "M", NewItemStatus::InvalidPrice},
        {"Jacket", "inf", "Dress", "M", NewItemStatus::InvalidPrice},
        {"Jacket", "nan", "Dress", "M", NewItemStatus::InvalidPrice},
        {"Jacket", "1e400", "Dress", "M", NewItemStatus::InvalidPrice},
    };
    // One snapshot serves the whole table: the checks after the loop would notice a change left by
    // any of the cases.
    const auto usersBefore = model::users();
    const auto documentBefore = readFile(searchDocument());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.description) + "|" + c.price + "|" + c.categoryTitle + "|" +
                     c.sizeTitle);
        const auto outcome = closet::saveNewItem(c.description, c.price, c.categoryTitle, c.sizeTitle);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.levelsToPop, 0);
        // The form keeps its own warning for a missing detail and names the price otherwise.
        EXPECT_EQ(closet::messageFor(outcome.status),
                  c.status == NewItemStatus::InvalidPrice ? std::optional(closet::kInvalidPriceMessage)
                                                          : std::nullopt);
    }
    EXPECT_EQ(model::users(), usersBefore);
    EXPECT_EQ(model::imageCounter(), 0);
    EXPECT_EQ(filesIn(documents()), 0u) << "no photo is written for a refused item";
    EXPECT_EQ(readFile(searchDocument()), documentBefore);
    EXPECT_TRUE(saveProgressLines().empty());
}

// The counter supplies the number in the photo's name and then moves on: starting at 3, the file
// is SavedImage3 and the counter ends at 4.
TEST_F(NewItem, PhotoLibraryItemIsSavedWithItsPhotoAndEveryField) {
    model::imageCounter() = 3;

    const auto outcome = save();

    ASSERT_EQ(outcome.status, NewItemStatus::Saved);
    EXPECT_EQ(outcome.levelsToPop, 1);
    EXPECT_FALSE(printed("true"));
    EXPECT_EQ(model::imageCounter(), 4);
    EXPECT_TRUE(fs::is_regular_file(documents() / "SavedImage3"));

    ASSERT_EQ(model::users()[1].closet.size(), 1u);
    const auto& item = model::users()[1].closet[0];
    model::Item expected;
    // The closets hold 2 + 0 + 5 = 7 items, and the new id is that count plus one.
    expected.item_id = 8;
    expected.name = "Denim Jacket";
    expected.owner = 123;
    expected.borrowed = false;
    expected.borrowed_by = 0;
    expected.image = model::ImageRetriever().savedImageURL("SavedImage3");
    // The form passes only name, price, category and size. Colour stays empty and the distance is
    // a fixed text, so both are spelled out here for the whole-item comparison.
    expected.color = "";
    expected.size = "M";
    expected.price = 12.5;
    expected.category = "Dress";
    expected.distance = "1.2 mi";
    EXPECT_EQ(item, expected);
    EXPECT_TRUE(item.image.starts_with("file"));
    EXPECT_TRUE(item.image.ends_with("/SavedImage3"));
    EXPECT_TRUE(printed(item.image));
    EXPECT_TRUE(model::currentUser().closet.empty()) << "currentUser is left for the next refresh";
    EXPECT_EQ(saveProgressLines(),
              (std::vector<std::string>{"DONE ENCODING", "continuing", "tried to write"}));

    // The list is emptied before loading, so equality afterwards can only come from what the save
    // wrote to the document.
    const auto inMemory = model::users();
    model::users().clear();
    model::loadUserDocument();
    EXPECT_EQ(model::users(), inMemory);
}

// On the camera path the item refers to a catalogue image by name and no photo file is written,
// yet the counter still advances from 0 to 1. Two levels are popped instead of one, because the
// camera screen lies between the form and the closet.
TEST_F(NewItem, CameraItemUsesTheCataloguePhotoAndGoesBackPastTheCamera) {
    closet::fromCamera() = true;

    const auto outcome = save();

    ASSERT_EQ(outcome.status, NewItemStatus::Saved);
    EXPECT_EQ(outcome.levelsToPop, 2);
    EXPECT_EQ(model::users()[1].closet.at(0).image, "jeanJacketFinal");
    EXPECT_EQ(linesAmong({"jeanJacketFinal", "tried to write", "true"}),
              (std::vector<std::string>{"jeanJacketFinal", "tried to write", "true"}));
    // The document was written by this save, but it is kept outside documents(), so an empty
    // folder here means that no photo was stored.
    EXPECT_EQ(filesIn(documents()), 0u);
    EXPECT_EQ(model::imageCounter(), 1);
}

// The second save sees eight closet items and so gets id 9, just as its photo takes the next
// number. If either were not advanced, the two items would share an id or a picture.
TEST_F(NewItem, EachSaveUsesTheNextPhotoName) {
    ASSERT_EQ(save().status, NewItemStatus::Saved);
    ASSERT_EQ(save("3").status, NewItemStatus::Saved);

    EXPECT_EQ(model::imageCounter(), 2);
    EXPECT_TRUE(fs::is_regular_file(documents() / "SavedImage0"));
    EXPECT_TRUE(fs::is_regular_file(documents() / "SavedImage1"));
    const auto& closet = model::users()[1].closet;
    ASSERT_EQ(closet.size(), 2u);
    EXPECT_TRUE(closet[1].image.ends_with("/SavedImage1"));
    EXPECT_EQ(closet[0].item_id, 8);
    EXPECT_EQ(closet[1].item_id, 9);
}

// A photo never replaces a file: a taken name is passed over, the item points at the file
// really written, and the largest counter does not overflow.
TEST_F(NewItem, TakenPhotoNamesArePassedAndTheCounterNeverOverflows) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // Occupies the name the counter points at. The save has to step to SavedImage4 and leave the
    // counter at 5, one past the name used rather than one past the name first tried.
    writeFile(documents() / "SavedImage3", "an earlier photo");
    model::imageCounter() = 3;
    ASSERT_EQ(save().status, NewItemStatus::Saved);
    EXPECT_EQ(readFile(documents() / "SavedImage3"), "an earlier photo");
    EXPECT_TRUE(model::users()[1].closet.back().image.ends_with("/SavedImage4"));
    EXPECT_EQ(model::imageCounter(), 5);

    // At the top of the range the counter cannot be increased, so it stays at the maximum after
    // that name is used. The next save finds the name taken, starts again from 0, where
    // SavedImage0 is free, and leaves the counter at 1.
    model::imageCounter() = kMax;
    ASSERT_EQ(save("3").status, NewItemStatus::Saved);
    EXPECT_TRUE(model::users()[1].closet.back().image.ends_with("/SavedImage9223372036854775807"));
    EXPECT_EQ(model::imageCounter(), kMax);
    ASSERT_EQ(save("4").status, NewItemStatus::Saved);
    EXPECT_TRUE(model::users()[1].closet.back().image.ends_with("/SavedImage0"));
    EXPECT_EQ(model::imageCounter(), 1);
    EXPECT_TRUE(fs::is_regular_file(documents() / "SavedImage9223372036854775807"));
}

// The cases depend on their order. The first removes the document, and the second writes it again
// as "[]" before making the list impossible to encode. Reversed, the infinite price would still be
// in the list during the missing-document case, and no document would be left for the checks after
// the loop.
TEST_F(NewItem, AFailedSaveTakesTheItemOutAgain) {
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
            writeFile(searchDocument(), "[]");
            // The infinite price sits on Orla's item, not on the new one: the whole list is
            // encoded at once, so one bad value anywhere stops the save. Infinity equals itself,
            // which keeps the comparison with the snapshot usable; NaN would not.
            model::users()[0].closet[0].price = std::numeric_limits<double>::infinity();
        }
        // Taken after the breakage, so that the bad price set above belongs to the expected state
        // and only the save's own changes would show.
        const auto usersBefore = model::users();

        const auto outcome = save();

        EXPECT_EQ(outcome.status, NewItemStatus::SaveFailed);
        EXPECT_EQ(outcome.levelsToPop, 0);
        EXPECT_EQ(closet::messageFor(outcome.status), closet::kSaveFailedMessage);
        EXPECT_EQ(model::users(), usersBefore);
        EXPECT_EQ(model::imageCounter(), 0);
        EXPECT_FALSE(printed("tried to write"));
        // The photo was written before the document failed: no entry references it now.
        EXPECT_FALSE(fs::exists(documents() / "SavedImage0"));
    }
    // The encoding failure has to come before the file is touched, so the "[]" written for the
    // second case is still there whole.
    ASSERT_TRUE(fs::exists(searchDocument()));
    EXPECT_EQ(readFile(searchDocument()), "[]");
}

TEST_F(NewItem, WithoutAnEntryForTheCurrentUserNothingIsSaved) {
    // Removes Wren's entry while she stays signed in, so the save has a current user but no closet
    // to add to. It must find this out before storing the photo or moving the counter.
    model::users().erase(model::users().begin() + 1);
    const auto usersBefore = model::users();

    const auto outcome = save();

    EXPECT_EQ(outcome.status, NewItemStatus::OwnerUnknown);
    EXPECT_EQ(closet::messageFor(outcome.status), closet::kOwnerUnknownMessage);
    EXPECT_EQ(model::users(), usersBefore);
    EXPECT_EQ(filesIn(documents()), 0u);
    EXPECT_TRUE(saveProgressLines().empty());
    EXPECT_EQ(model::imageCounter(), 0);
}

// The first choice is the number of closet items plus one; if a closet or borrowed list already
// uses that id, the largest id plus one is taken. With closets {4, 1, 40} the count gives 4, which
// is taken, so the result is 41. With the maximum present, adding one would overflow, and the
// result is the lowest unused positive id: 1, 2 and 4 are used, which leaves 3.
TEST(NextItemId, CountsClosetItemsUnlessThatIdIsTaken) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* what;
        std::vector<std::int64_t> closetIds;
        std::vector<std::int64_t> borrowedIds;
        std::int64_t expected;
    } cases[] = {
        {"empty document", {}, {}, 1},
        {"free count", {10, 20, 30}, {}, 4},
        {"borrowed lists are not counted", {10, 20}, {50, 60}, 3},
        {"count taken in a closet", {4, 1, 40}, {}, 41},
        {"count taken in a borrowed list", {10, 20}, {3, 7}, 21},
        {"negative ids do not lower the largest", {-5, 3}, {}, 4},
        {"largest id at the top of the range", {4, kMax, 2}, {1}, 3},
    };
    for (const auto& c : cases) {
        std::vector<model::a_User> users{makeUser(1, "a"), makeUser(2, "b")};
        for (std::size_t i = 0; i < c.closetIds.size(); ++i) {
            // Deals the ids alternately to both users, so a count or search that looked at one
            // closet alone would give wrong results.
            users[i % 2].closet.push_back(makeItem(c.closetIds[i], 1, "x"));
        }
        for (auto id : c.borrowedIds) users[1].borrowed.push_back(makeItem(id, 1, "y"));
        EXPECT_EQ(closet::nextItemId(users), c.expected) << c.what;
    }
}

TEST_F(NewItem, IdSkipsPastTheLargestWhenTheCountIsTaken) {
    // The count suggests 8, which this borrowed item now holds. Borrowed entries do not raise the
    // count, so the save falls back to the largest id, 70, plus one.
    model::users()[0].borrowed.push_back(makeItem(8, 9, "borrowed eight"));
    model::users()[2].closet[4].item_id = 70;

    ASSERT_EQ(save().status, NewItemStatus::Saved);

    EXPECT_EQ(model::users()[1].closet.at(0).item_id, 71);
}

// backLevels() prints as well as answers: "true" appears on the camera path alone, which is why
// the output is checked before the flag is set.
TEST_F(NewItem, BackGoesPastTheCameraOnlyOnTheCameraPath) {
    EXPECT_EQ(closet::backLevels(), 1);
    EXPECT_FALSE(printed("true"));
    closet::fromCamera() = true;
    EXPECT_EQ(closet::backLevels(), 2);
    EXPECT_TRUE(printed("true"));
}

TEST_F(NewItem, ChoicesKeepTheLastTextAndPrintEach) {
    // SetUp has already chosen "Dress" and "M"; without clearing them, the later checks could not
    // tell a fresh choice from the old one.
    closet::clearFormChoices();
    EXPECT_EQ(closet::chosenCategory(), "");

    EXPECT_EQ(closet::chooseCategory(4), "Dress");
    EXPECT_EQ(closet::chooseCategory(0), "Shirt");
    EXPECT_EQ(closet::chooseSize(4), "XL");
    // Index 5 is past the last size. It yields no text and must leave the earlier "XL" as the
    // chosen size.
    EXPECT_FALSE(closet::chooseSize(5).has_value());

    EXPECT_EQ(closet::chosenCategory(), "Shirt");
    EXPECT_EQ(closet::chosenSize(), "XL");
    EXPECT_EQ(linesAmong({"Dress", "Shirt", "XL"}), (std::vector<std::string>{"Dress", "Shirt", "XL"}));
}

}  // namespace
