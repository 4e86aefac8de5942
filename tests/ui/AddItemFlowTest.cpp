// The add-item flow on the whole app: the import sheet, the mock camera, the photo picker with
// real JPEG and PNG files, the form's checks, its Back button and its save.

#include "ScreenTestSupport.h"

#include <functional>

#include "closet/AddItemViewController.h"
#include "closet/NewItem.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIWindow.h"

namespace screentest {
namespace {

// Item ids run from 1 to 3, so the tests expect a newly saved item to get id 4. User 123 is the
// one myCloset() reads and starts with a single item, so a successful save shows as a closet of
// two. Changing the ids or that closet changes those expectations.
json addItemDocument() {
    return json::array({
        user(123, "Wren A.", "profile_wren", json::array({item(1, "White linen shirt", 123, "shirt_white", "S", 8, "shirt", "0.3 mi")})),
        user(101, "Maya R.", "profile_maya",
             json::array({item(2, "Red midi dress", 101, "dress_red_midi", "M", 12, "dress", "1.2 mi"),
                          item(3, "Pink pleated skirt", 101, "skirt_pink_pleated", "XS", 8.5, "skirt", "0.7 mi")})),
    });
}

// The two ways to reach the form; AddItemBack runs its test once for each.
enum class Path { Camera, PhotoLibrary };

// The open helpers build on one another: closet, then import sheet, then camera or picker, then
// form. They return void because the ASSERT_ macros need that, and a fatal failure in one leaves
// only that helper, not the calling test.
class AddItemFlowTest : public ScreenTest {
protected:
    // Sets the document before booting, so the app starts with it. ClosetViewController is looked
    // up by class because the tests below see MainViewController as the visible class at the root
    // of the stack.
    void openCloset() {
        useDocument(addItemDocument());
        bootIntoTabs();
        ASSERT_NE(app().screen("ClosetViewController"), nullptr);
    }

    // Checks the whole sheet as well as opening it, so every test that passes through here covers
    // its texts and order. The closet must be showing, since the tap goes to its upload button.
    void openImportSheet() {
        tapAction("uploadItemButton");
        const host::RenderTree tree = app().render();
        // The alert is an optional and its actions are indexed below, so both its presence and its
        // size are asserted before anything reads them.
        ASSERT_TRUE(tree.alert.has_value());
        EXPECT_EQ(tree.alert->title, "Import Image");
        EXPECT_EQ(tree.alert->message, "Take a picture or select one from your library.");
        EXPECT_EQ(tree.alert->style, 0);
        ASSERT_EQ(tree.alert->actions.size(), 3u);
        EXPECT_EQ(tree.alert->actions[0].title, "Camera");
        EXPECT_EQ(tree.alert->actions[1].title, "Photo Library");
        EXPECT_EQ(tree.alert->actions[2].title, "Cancel");
        EXPECT_EQ(tree.alert->actions[2].style, 1);
    }

    // Ends with the form on top of the camera screen. The capture takes one second of the app's
    // own clock, so advance(1.0) completes it without real waiting.
    void openFormThroughCamera() {
        openImportSheet();
        expectOk(app().tapAlertAction("Camera"));
        ASSERT_EQ(visibleScreenClass(), "CameraViewController");
        tapAction("clickedPhotoButton");
        app().advance(1.0);
        ASSERT_EQ(visibleScreenClass(), "AddItemViewController");
    }

    // Takes the bytes of an image file, not its path. The picker has to be gone from the render
    // before the form counts as reached.
    void openFormThroughLibrary(const std::string& photoBytes) {
        openImportSheet();
        expectOk(app().tapAlertAction("Photo Library"));
        ASSERT_TRUE(app().render().picker.has_value());
        expectOk(app().device().pickPhoto(photoBytes));
        ASSERT_FALSE(app().render().picker.has_value());
        ASSERT_EQ(visibleScreenClass(), "AddItemViewController");
    }

    void openForm(Path path) {
        if (path == Path::Camera) return openFormThroughCamera();
        openFormThroughLibrary(shelltest::readText(fs::path(LENDROBE_RESOURCES_DIR) / "Assets" / "logo.png"));
    }

    // Taps the button that opens a drop-down, then picks from it; rows count from 0.
    void choose(const char* action, int row) {
        tapAction(action);
        expectOk(app().chooseDropDownRow(row));
    }

    // Row 4 of the categories is "Dress" and row 2 of the sizes is "M", which the save test relies
    // on. The price test calls this repeatedly on the same form and needs new text to replace the
    // old.
    void fillForm(const std::string& description, const std::string& price) {
        expectOk(app().typeText("Description", description, "AddItemViewController"));
        expectOk(app().typeText("Price", price, "AddItemViewController"));
        choose("categoryClicked", 4);
        choose("sizeClicked", 2);
    }

    // Looks the entry up afresh on each call and returns a copy, so call it again after a save to
    // see the change. User 123 must be in the document, as the result is dereferenced unchecked.
    json myCloset() { return (*shelltest::userEntry(document(), 123))["closet"]; }

    // Matches names that begin with "SavedImage", since rfind with position 0 can only match at
    // the start. Directory order is unspecified, so callers rely on the count or on a single
    // entry.
    std::vector<fs::path> savedPhotos() {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(documents())) {
            if (entry.path().filename().string().rfind("SavedImage", 0) == 0) files.push_back(entry.path());
        }
        return files;
    }
};

TEST_F(AddItemFlowTest, TheCameraShowsAFlashForOneSecondThenTheFormWithTheJacket) {
    openCloset();
    openImportSheet();
    expectOk(app().tapAlertAction("Camera"));
    ASSERT_EQ(visibleScreenClass(), "CameraViewController");
    EXPECT_TRUE(barHidden());
    EXPECT_EQ(css(app().screen("CameraViewController")->view()->backgroundColor()), black());

    tapAction("clickedPhotoButton");
    EXPECT_EQ(imageNameOn("cameraImageView"), "jeanJacketFlash");
    tapAction("clickedPhotoButton");  // a second tap while the capture is pending is ignored
    // Stops 0.02 s short of the second, then moves to 1.02 s, so the form must appear between the
    // two.
    app().advance(0.98);
    EXPECT_EQ(visibleScreenClass(), "CameraViewController");
    app().advance(0.04);
    ASSERT_EQ(visibleScreenClass(), "AddItemViewController");
    EXPECT_FALSE(barHidden());
    EXPECT_EQ(imageNameOn("itemImageView"), "jeanJacketFinal");
    // Leaves time for a second capture to land if the extra tap had started one. The depth of 3 is
    // the closet, the camera and one form.
    app().advance(5);
    EXPECT_EQ(stackDepth(), 3u) << "one capture, one form";
}

TEST_F(AddItemFlowTest, ACameraItemIsSavedWithTheJacketAndTheFormGoesBackPastTheCamera) {
    openCloset();
    openFormThroughCamera();
    // Drops what opening the form printed, so the sequence below can only come from filling and
    // saving.
    app().clearConsole();
    fillForm("Jean jacket", "12.50");
    EXPECT_EQ(textOn("categoryButton"), "Dress");
    EXPECT_EQ(textOn("sizeButton"), "M");
    tapAction("buttonTapped");

    EXPECT_TRUE(printedInOrder({"Dress", "M", "jeanJacketFinal", "DONE ENCODING", "continuing", "tried to write", "true"}));
    EXPECT_EQ(visibleScreenClass(), "MainViewController");
    EXPECT_EQ(stackDepth(), 1u);
    // A camera item stores the name of a bundled image, so no photo file is written.
    EXPECT_TRUE(savedPhotos().empty());

    const json closet = myCloset();
    ASSERT_EQ(closet.size(), 2u);
    const json& added = closet[1];
    EXPECT_EQ(added["item_id"], 4);
    EXPECT_EQ(added["name"], "Jean jacket");
    EXPECT_EQ(added["image"], "jeanJacketFinal");
    EXPECT_EQ(added["price"], 12.5);
    EXPECT_EQ(added["category"], "Dress");
    EXPECT_EQ(added["size"], "M");
    EXPECT_EQ(added["distance"], "1.2 mi");
    // The list on screen must show the new item too, after the old one, not just the document.
    EXPECT_EQ(column("lendingCell", "img_display", &platform::RenderNode::imageName),
              (std::vector<std::string>{"shirt_white", "jeanJacketFinal"}));
}

// The parameter is an image path relative to the resources directory.
class AddItemFromLibrary : public AddItemFlowTest, public ::testing::WithParamInterface<const char*> {};

// A real photo file is picked, saved as a JPEG in the documents folder, and shown from there.
TEST_P(AddItemFromLibrary, ThePickedPhotoIsSavedAndShownInTheCloset) {
    openCloset();
    openFormThroughLibrary(shelltest::readText(fs::path(LENDROBE_RESOURCES_DIR) / GetParam()));
    // The cast gives null when the view is missing or is no image view, so it is asserted before
    // use.
    auto* formImage = dynamic_cast<platform::UIImageView*>(onScreen("itemImageView"));
    ASSERT_NE(formImage, nullptr);
    ASSERT_NE(formImage->image(), nullptr);
    EXPECT_TRUE(formImage->image()->hasPixels());

    fillForm("Photo item", "7");
    tapAction("buttonTapped");
    EXPECT_EQ(visibleScreenClass(), "MainViewController");
    EXPECT_EQ(stackDepth(), 1u);

    const std::vector<fs::path> photos = savedPhotos();
    ASSERT_EQ(photos.size(), 1u);
    const std::string bytes = shelltest::readText(photos[0]);
    ASSERT_GE(bytes.size(), 3u);
    // FF D8 FF opens a JPEG. For the PNG parameter this proves that the photo was encoded again,
    // not copied.
    EXPECT_EQ(bytes.substr(0, 3), std::string("\xFF\xD8\xFF")) << "a JPEG file";

    const json closet = myCloset();
    ASSERT_EQ(closet.size(), 2u);
    const std::string image = closet[1]["image"].get<std::string>();
    // The item holds a file URL, unlike the bare name of a bundled image; only its ending is
    // compared with the file found on disk.
    EXPECT_EQ(image.rfind("file://", 0), 0u) << image;
    EXPECT_TRUE(image.ends_with("/" + photos[0].filename().string())) << image;
    EXPECT_TRUE(app().printed(image));

    const auto cells = renderedCells("lendingCell");
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(part(cells[1], "img_display")->imageId.rfind("px:", 0), 0u) << "the saved photo is drawn";
    // "px:none" also starts with "px:", so the prefix check alone would let it pass.
    EXPECT_NE(part(cells[1], "img_display")->imageId, "px:none");
}

INSTANTIATE_TEST_SUITE_P(Screens, AddItemFromLibrary,
                         ::testing::Values("SamplePhotos/jeans-on-bed.jpg", "Assets/logo.png"));

// Each step adds one detail; the warning names what is still missing and nothing is written
// until the last.
TEST_F(AddItemFlowTest, MissingDetailsOnlyShowTheWarning) {
    openCloset();
    openFormThroughCamera();
    EXPECT_TRUE(onScreen("missingDetailsLabel")->isHidden());
    // Exact bytes of the document, compared after each refused save to show that nothing was
    // written.
    const std::string before = shelltest::readText(documentFile());

    struct Step {
        const char* what;
        std::function<void()> act;
        const char* warning;
    };
    // The steps add up on one form, so their order matters: each warning assumes the details
    // entered before it. Size comes before category so that the last warning names a single
    // missing detail.
    const std::vector<Step> missing = {
        {"nothing filled in", [] {}, "Add a name, a price, a category and a size"},
        {"a description", [&] { expectOk(app().typeText("Description", "Tee", "AddItemViewController")); },
         "Add a price, a category and a size"},
        {"a price", [&] { expectOk(app().typeText("Price", "12", "AddItemViewController")); },
         "Add a category and a size"},
        {"a size, no category", [&] { choose("sizeClicked", 1); }, "Add a category"},
    };
    for (const auto& step : missing) {
        SCOPED_TRACE(step.what);
        step.act();
        tapAction("buttonTapped");
        EXPECT_EQ(visibleScreenClass(), "AddItemViewController");
        EXPECT_FALSE(onScreen("missingDetailsLabel")->isHidden());
        EXPECT_EQ(textOn("missingDetailsLabel"), step.warning);
        EXPECT_EQ(shelltest::readText(documentFile()), before);
    }
    // Row 0 must count as a real choice, not as nothing chosen; with it the form is complete and
    // saves.
    choose("categoryClicked", 0);
    tapAction("buttonTapped");
    EXPECT_EQ(visibleScreenClass(), "MainViewController");
    EXPECT_EQ(myCloset().size(), 2u);
}

// Every detail is there but the price is not a price: the warning names the price, nothing is
// written, and a price typed as a person writes it then saves and takes the warning away.
TEST_F(AddItemFlowTest, APriceThatIsNoPriceIsNamedAndNothingIsSaved) {
    openCloset();
    openFormThroughCamera();
    const std::string before = shelltest::readText(documentFile());
    // A negative number has a warning of its own. "0x10" and "1e308" are numbers to many parsers
    // but not prices here, and "100001" is plainly written yet too large.
    struct Case {
        const char* price;
        const char* warning;
    } cases[] = {
        {"-5", "The price can't be negative"},
        {"0x10", "Enter the price per day as a number, like 4.50"},
        {"1e308", "Enter the price per day as a number, like 4.50"},
        {"twelve", "Enter the price per day as a number, like 4.50"},
        {"100001", "Enter the price per day as a number, like 4.50"},
    };
    for (const auto& [price, warning] : cases) {
        SCOPED_TRACE(price);
        // Fills in every field again, so the price is the only thing left to refuse.
        fillForm("Jean jacket", price);
        tapAction("buttonTapped");
        EXPECT_EQ(visibleScreenClass(), "AddItemViewController");
        EXPECT_FALSE(onScreen("missingDetailsLabel")->isHidden());
        EXPECT_EQ(textOn("missingDetailsLabel"), warning);
        EXPECT_EQ(shelltest::readText(documentFile()), before);
    }
    // The form is held past its pop to see the warning go.
    auto form = app().screen("AddItemViewController")->shared_from_this();
    // Outer spaces and the dollar sign are dropped and the comma is read as a decimal point,
    // giving 12.5.
    expectOk(app().typeText("Price", " $12,50 ", "AddItemViewController"));
    tapAction("buttonTapped");
    EXPECT_EQ(visibleScreenClass(), "MainViewController");
    // The cast is unchecked; it holds because the screen was looked up by this class name.
    EXPECT_TRUE(static_cast<closet::AddItemViewController&>(*form).missingDetailsLabel->isHidden());
    ASSERT_EQ(myCloset().size(), 2u);
    EXPECT_EQ(myCloset()[1]["price"], 12.5);
}

TEST_F(AddItemFlowTest, AFailedSaveKeepsTheFormAndWhatWasTyped) {
    openCloset();
    openFormThroughCamera();
    fillForm("Jean jacket", "12");
    // The file has to go first, as a directory can't be created where a file stands.
    fs::remove(documentFile());
    fs::create_directory(documentFile());  // a directory where the document was: it cannot be written
    tapAction("buttonTapped");
    EXPECT_EQ(visibleScreenClass(), "AddItemViewController");
    EXPECT_FALSE(onScreen("missingDetailsLabel")->isHidden());
    EXPECT_EQ(textOn("missingDetailsLabel"), std::string(closet::kSaveFailedMessage));
    EXPECT_EQ(textOn("Description"), "Jean jacket");
    EXPECT_EQ(textOn("Price"), "12");
    EXPECT_EQ(model::imageCounter(), 0);
}

// The parameter is the route by which the form was opened.
class AddItemBack : public AddItemFlowTest, public ::testing::WithParamInterface<Path> {};

TEST_P(AddItemBack, ReturnsToTheClosetInOneStep) {
    openCloset();
    openForm(GetParam());
    // Clears lines printed on the way to the form, so a "true" found below comes from going back.
    app().clearConsole();
    expectOk(app().tapBackButton());
    EXPECT_EQ(visibleScreenClass(), "MainViewController");
    EXPECT_EQ(stackDepth(), 1u);
    // "true" must be printed on the camera route and must not be on the library route, so one line
    // checks both.
    EXPECT_EQ(app().printed("true"), GetParam() == Path::Camera);
    EXPECT_EQ(myCloset().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Screens, AddItemBack, ::testing::Values(Path::Camera, Path::PhotoLibrary));

TEST_F(AddItemFlowTest, ThePickerCancelsAndIgnoresAPickWithoutAnImage) {
    openCloset();
    openImportSheet();
    expectOk(app().tapAlertAction("Photo Library"));
    auto* picker = dynamic_cast<platform::UIImagePickerController*>(
        app().device().window()->topmostPresentedViewController());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->sourceType(), 0);
    // Calls the picker directly, because the device's pickPhoto takes image bytes and this needs a
    // pick with no image at all.
    EXPECT_TRUE(picker->userPickedImage(nullptr));
    EXPECT_TRUE(app().render().picker.has_value()) << "a pick without an image leaves the picker open";

    expectOk(app().device().cancelPicker());
    EXPECT_FALSE(app().render().picker.has_value());
    EXPECT_EQ(visibleScreenClass(), "MainViewController");
    EXPECT_EQ(stackDepth(), 1u);
}

// Leaves without touching the shutter. The camera hides the navigation bar, so leaving has to
// bring it back.
TEST_F(AddItemFlowTest, TheCameraExitGoesBackToTheCloset) {
    openCloset();
    openImportSheet();
    expectOk(app().tapAlertAction("Camera"));
    tapAction("pressedExit");
    EXPECT_EQ(visibleScreenClass(), "MainViewController");
    EXPECT_FALSE(barHidden());
}

// Exit right after the shutter: the capture never lands, so the photo picked before stays and
// nothing tries to open the form from a screen that is gone.
TEST_F(AddItemFlowTest, TheCameraExitStopsAPendingCapture) {
    openCloset();
    openImportSheet();
    expectOk(app().tapAlertAction("Camera"));
    // Taken before the shutter, so the comparison at the end shows whether a late capture replaced
    // it.
    const platform::UIImagePtr pickedBefore = model::pickedImage();
    tapAction("clickedPhotoButton");
    tapAction("pressedExit");
    // Cleared after the exit, so anything printed from here on comes from the capture that should
    // have stopped.
    app().clearConsole();
    app().advance(5);
    EXPECT_EQ(model::pickedImage(), pickedBefore);
    EXPECT_EQ(visibleScreenClass(), "MainViewController");
    EXPECT_EQ(stackDepth(), 1u);
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(app().consoleLines().empty()) << app().consoleLines().front();
}

}  // namespace
}  // namespace screentest
