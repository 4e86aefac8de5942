// The add-item form's photos on the whole app: photos are added from the photo library, moved
// earlier and removed, and Save writes them as files in that order, the first under "image" and
// the rest under "photos"; a seventh photo and removing the last one are refused in a sentence;
// a save that fails leaves no new photo file and changes nothing; Edit changes an item's photos.

#include "ScreenTestSupport.h"

#include "model/AppState.h"
#include "platform/graphics/PixelImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"

namespace screentest {
namespace {

// Wren (123) lends a shirt with one photo.
json formDocument() {
    // The shirt's image is a plain asset name and it has no "photos" key. Later checks rely on
    // both to tell an old photo from a newly saved file.
    return json::array({user(123, "Wren A.", "profile_wren",
                             json::array({item(1, "White linen shirt", 123, "shirt_white", "S", 8, "shirt", "0.3 mi")}))});
}

std::string assetBytes(const char* name) {
    return shelltest::readText(fs::path(LENDROBE_RESOURCES_DIR) / "Assets" / name);
}

class FormPhotosRoadTest : public ScreenTest {
protected:
    // Goes through the closet's upload button, so the form opens with the logo already in it as
    // its first photo. Counts in the tests start from one, not zero.
    void openFormWithLogo() {
        useDocument(formDocument());
        bootIntoTabs();
        tapAction("uploadItemButton");
        expectOk(app().tapAlertAction("Photo Library"));
        expectOk(app().device().pickPhoto(assetBytes("logo.png")));
        ASSERT_EQ(visibleScreenClass(), "AddItemViewController");
    }
    // Works on a new form and on one opened by Edit. The added photo goes last and becomes the one
    // shown, which matters to callers that move or remove a photo next.
    void addPhoto(const char* asset) {
        tapAction("addPhotoClicked");
        expectOk(app().tapAlertAction("Photo Library"));
        ASSERT_TRUE(app().render().picker.has_value()) << "Add photo opens the photo library";
        expectOk(app().device().pickPhoto(assetBytes(asset)));
        ASSERT_FALSE(app().render().picker.has_value());
    }
    // Fills in the details and leaves the photos alone, so it can run before or after they are
    // arranged.
    void fillForm() {
        expectOk(app().typeText("Description", "Blue shirt", "AddItemViewController"));
        expectOk(app().typeText("Price", "4", "AddItemViewController"));
        tapAction("categoryClicked");
        expectOk(app().chooseDropDownRow(0));
        tapAction("sizeClicked");
        expectOk(app().chooseDropDownRow(2));
    }
    // A hidden label counts as no warning, even if it still holds an earlier text.
    std::string warning() { return onScreen("missingDetailsLabel")->isHidden() ? "" : textOn("missingDetailsLabel"); }
    std::vector<fs::path> savedPhotos() {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(documents())) {
            // rfind with position 0 can match only at the start, so this keeps the names that
            // begin with "SavedImage". The folder also holds other files, and its listing has no
            // fixed order, so callers only count the result.
            if (entry.path().filename().string().rfind("SavedImage", 0) == 0) files.push_back(entry.path());
        }
        return files;
    }
    // The width of the photo a file URL of the documents folder names.
    int widthOfSavedPhoto(const std::string& reference) {
        // Only the file name is taken from the reference and looked up in the test's own documents
        // folder. The result is -1 when the bytes give no image, which can equal no expected
        // width.
        const fs::path file = documents() / fs::path(reference).filename();
        auto image = platform::UIImage::imageWithData(shelltest::readText(file));
        return image && image->pixels() ? image->pixels()->width : -1;
    }
};

TEST_F(FormPhotosRoadTest, PhotosAreAddedMovedAndSavedInTheirOrder) {
    openFormWithLogo();
    EXPECT_TRUE(onScreen("photoDots")->isHidden()) << "one photo: no dots";
    addPhoto("shirt_blue.png");
    EXPECT_EQ(onScreen("photoDots")->accessibilityLabel(), "Photo 2 of 2") << "the added photo shows";
    addPhoto("dress_red_midi.png");
    // The form holds logo, shirt, dress and shows the dress. One step back shows the shirt, and
    // removing it leaves logo, dress with the dress shown, hence "Photo 2 of 2".
    tapAction("previousPhotoClicked");
    tapAction("removePhotoClicked");  // the shirt goes
    EXPECT_EQ(onScreen("photoDots")->accessibilityLabel(), "Photo 2 of 2");
    // Swaps the dress with the logo before it. The form keeps showing the dress, now as photo 1.
    tapAction("earlierPhotoClicked");  // the dress goes first
    EXPECT_EQ(onScreen("photoDots")->accessibilityLabel(), "Photo 1 of 2");
    fillForm();
    tapAction("buttonTapped");
    ASSERT_EQ(visibleScreenClass(), "MainViewController") << warning();

    // A new item is added at the end of the closet, so back() finds it and entry 0 is still the
    // old shirt.
    const json saved = (*shelltest::userEntry(document(), 123))["closet"].back();
    ASSERT_EQ(saved["name"], "Blue shirt");
    ASSERT_TRUE(saved.contains("photos")) << saved.dump();
    ASSERT_EQ(saved["photos"].size(), 1u);
    // Saved files have new names, so the pictures are told apart by width: the dress is 600 pixels
    // wide and the logo 512.
    EXPECT_EQ(widthOfSavedPhoto(saved["image"]), 600) << "the dress is the item's image";
    EXPECT_EQ(widthOfSavedPhoto(saved["photos"][0]), 512) << "the logo comes second";
    EXPECT_EQ(savedPhotos().size(), 2u) << "the removed photo was never written";
    EXPECT_FALSE((*shelltest::userEntry(document(), 123))["closet"][0].contains("photos"));
}

// Add photo offers the camera beside the library; Cancel adds nothing, and the camera's photo
// comes back to the same form, with what was typed, as its newest photo.
TEST_F(FormPhotosRoadTest, AddPhotoOffersTheCameraAndItsPhotoComesBackToTheForm) {
    openFormWithLogo();
    expectOk(app().typeText("Description", "Blue shirt", "AddItemViewController"));
    // Kept to compare identity later: a second form of the same class would pass a check of the
    // class name but would have lost the typed text and the logo.
    platform::UIViewController* form = visibleScreen();
    tapAction("addPhotoClicked");
    const host::RenderTree sheet = app().render();
    ASSERT_TRUE(sheet.alert.has_value());
    EXPECT_EQ(sheet.alert->title, "Add photo");
    ASSERT_EQ(sheet.alert->actions.size(), 3u);
    EXPECT_EQ(sheet.alert->actions[0].title, "Camera");
    EXPECT_EQ(sheet.alert->actions[1].title, "Photo Library");
    EXPECT_EQ(sheet.alert->actions[2].title, "Cancel");
    expectOk(app().tapAlertAction("Cancel"));
    EXPECT_TRUE(onScreen("photoDots")->isHidden()) << "Cancel adds nothing";

    tapAction("addPhotoClicked");
    expectOk(app().tapAlertAction("Camera"));
    ASSERT_EQ(visibleScreenClass(), "CameraViewController");
    expectOk(app().device().tap(controlWithAction("clickedPhotoButton")));
    // Lets the app run on before the screen is checked, so that whatever the shutter tap set going
    // can finish.
    app().advance(1.0);
    ASSERT_EQ(visibleScreen(), form) << "the photo comes back to the same form";
    EXPECT_EQ(onScreen("photoDots")->accessibilityLabel(), "Photo 2 of 2");
    EXPECT_EQ(textOn("Description"), "Blue shirt");

    // The closet's camera still opens a new form afterwards.
    fillForm();
    tapAction("buttonTapped");
    ASSERT_EQ(visibleScreenClass(), "MainViewController") << warning();
    const json saved = (*shelltest::userEntry(document(), 123))["closet"].back();
    EXPECT_EQ(widthOfSavedPhoto(saved["image"]), 512) << "the logo stays first";
    // The camera's photo is stored under an asset name, not as a saved file, so it is compared by
    // name and not by width.
    EXPECT_EQ(saved["photos"], json::array({"jeanJacketFinal"}));
    // Takes the closet's own way to the camera after the form has used it, to show that the
    // earlier return to an open form does not linger.
    tapAction("uploadItemButton");
    expectOk(app().tapAlertAction("Camera"));
    expectOk(app().device().tap(controlWithAction("clickedPhotoButton")));
    app().advance(1.0);
    EXPECT_EQ(visibleScreenClass(), "AddItemViewController");
}

TEST_F(FormPhotosRoadTest, ASeventhPhotoAndRemovingTheLastAreRefusedInASentence) {
    openFormWithLogo();
    // The pointer is used again after five photos are added, so it relies on the form keeping the
    // same button throughout.
    auto* remove = dynamic_cast<platform::UIButton*>(onScreen("removePhotoButton"));
    ASSERT_NE(remove, nullptr);
    EXPECT_FALSE(remove->isEnabled()) << "the one photo cannot be removed";
    // Five more on top of the logo make six, the most an item can have.
    for (const char* asset : {"shirt_blue.png", "dress_red_midi.png", "shirt_white.png", "shirt_pink.png", "shirt_orange.png"}) {
        addPhoto(asset);
    }
    EXPECT_EQ(onScreen("photoDots")->accessibilityLabel(), "Photo 6 of 6");
    EXPECT_TRUE(remove->isEnabled());
    tapAction("addPhotoClicked");
    EXPECT_FALSE(app().render().alert.has_value()) << "no source is offered for a seventh photo";
    EXPECT_FALSE(app().render().picker.has_value()) << "no seventh photo is picked";
    EXPECT_EQ(warning(), "An item can have up to six photos.");
    // The refusal must not block the form: it still saves, with one photo under "image" and the
    // other five under "photos".
    fillForm();
    tapAction("buttonTapped");
    ASSERT_EQ(visibleScreenClass(), "MainViewController") << warning();
    EXPECT_EQ((*shelltest::userEntry(document(), 123))["closet"].back()["photos"].size(), 5u);
}

TEST_F(FormPhotosRoadTest, AFailedSaveLeavesNoNewPhotoFileAndChangesNothing) {
    openFormWithLogo();
    addPhoto("shirt_blue.png");
    fillForm();
    const std::string before = shelltest::readText(documentFile());
    // A copy, not a reference, or the comparison after the failed save would set the closet
    // against itself.
    const auto closetBefore = model::currentUser().closet;
    fs::remove(documentFile());
    // The empty directory takes the document's path, so writing there fails while the documents
    // folder itself can still take photo files. That lets the test see whether those are cleared
    // away.
    fs::create_directory(documentFile());  // a directory where the document was: it cannot be written
    tapAction("buttonTapped");
    EXPECT_EQ(visibleScreenClass(), "AddItemViewController") << "the form stays open";
    EXPECT_EQ(warning(), "Your item could not be saved. Please try again.");
    EXPECT_TRUE(savedPhotos().empty()) << "both photo files are taken back";
    EXPECT_EQ(model::currentUser().closet, closetBefore);

    // fs::remove takes away a directory only when it is empty, so this also needs the failed save
    // to have left nothing inside.
    fs::remove(documentFile());
    shelltest::writeText(documentFile(), before);
    // The same form is saved again without typing anything, so it must have kept both photos and
    // all the details. Exactly two files afterwards means that the first try left none behind.
    tapAction("buttonTapped");
    ASSERT_EQ(visibleScreenClass(), "MainViewController") << warning();
    EXPECT_EQ(savedPhotos().size(), 2u);
}

TEST_F(FormPhotosRoadTest, AFailedSaveOfAChangedItemTakesItsNewPhotoBack) {
    useDocument(formDocument());
    bootIntoTabs();
    expectOk(app().tapCell("viewOfItems", 0));
    tapAction("editItemButton");
    addPhoto("shirt_blue.png");
    const auto closetBefore = model::currentUser().closet;
    // Saving a new photo may move this counter, so a failed save has to put it back along with the
    // closet and the files.
    const std::int64_t counterBefore = model::imageCounter();
    fs::remove(documentFile());
    fs::create_directory(documentFile());
    tapAction("buttonTapped");
    EXPECT_EQ(visibleScreenClass(), "AddItemViewController");
    EXPECT_EQ(warning(), "Your item could not be saved. Please try again.");
    EXPECT_TRUE(savedPhotos().empty());
    EXPECT_EQ(model::currentUser().closet, closetBefore);
    // The item had no list of photos before, and must end with none at all rather than an empty
    // one.
    EXPECT_FALSE(model::currentUser().closet[0].photos.has_value());
    EXPECT_EQ(model::imageCounter(), counterBefore);
}

TEST_F(FormPhotosRoadTest, EditChangesAnItemsPhotos) {
    useDocument(formDocument());
    bootIntoTabs();
    expectOk(app().tapCell("viewOfItems", 0));
    tapAction("editItemButton");
    ASSERT_EQ(visibleScreenClass(), "AddItemViewController");
    addPhoto("shirt_blue.png");
    // The order goes from shirt_white, new photo to new photo, shirt_white. The new one therefore
    // becomes "image" and the old one moves to "photos".
    tapAction("earlierPhotoClicked");
    tapAction("buttonTapped");
    ASSERT_EQ(visibleScreenClass(), "BorrowedItemDetailViewController") << warning();
    const json saved = (*shelltest::userEntry(document(), 123))["closet"][0];
    EXPECT_EQ(widthOfSavedPhoto(saved["image"]), 600);
    // The photo the item already had keeps its asset name; it is not written out again as a file.
    EXPECT_EQ(saved["photos"], json::array({"shirt_white"}));
    EXPECT_EQ(onScreen("photoDots")->accessibilityLabel(), "Photo 1 of 2") << "the detail screen shows both";

    // Taking the new photo out again gives the item its one photo back, and no "photos".
    tapAction("editItemButton");
    // The form opens on the first photo, which is now the new one, so removing the photo shown
    // leaves just shirt_white.
    tapAction("removePhotoClicked");
    tapAction("buttonTapped");
    ASSERT_EQ(visibleScreenClass(), "BorrowedItemDetailViewController") << warning();
    const json again = (*shelltest::userEntry(document(), 123))["closet"][0];
    EXPECT_EQ(again["image"], "shirt_white");
    // With a single photo the key is left out altogether, not written as an empty array, which
    // gives the item the shape it had in the fixture.
    EXPECT_FALSE(again.contains("photos"));
    EXPECT_TRUE(onScreen("photoDots")->isHidden());
}

}  // namespace
}  // namespace screentest
