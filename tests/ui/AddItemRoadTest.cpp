// The add-item road on the whole app through the mock camera: the closet's upload button,
// the import sheet's "Camera", the shutter and its one second, the form, and the save back to
// the closet with the new item in the document and in the grid.

#include "ShellAppFixture.h"

#include "platform/ui/UIImageView.h"

namespace shelltest {
namespace {

// Drives the running app by outlet names and visible texts, then judges the result by the screen
// left showing, the document on disk and the views. Each test boots, opens the tabs and reads the
// document before it calls openFormThroughCamera, which ends on the form after the mock shutter.
// The save test compares the parsed document from before and after, while the other two compare
// its raw text and expect no change. Boot and openTabs have to come first, because the helper
// starts by tapping a button of the closet screen.
class AddItemRoadTest : public ShellAppTest {
protected:
    // Adds up the closets of all users, not just the signed-in one, because the save numbers a new
    // item from that total. A user without a closet counts as zero, and borrowed lists are left
    // out. Closets of 3 and 2 items give 5, so the next item is expected to get id 6.
    static std::size_t closetCount(const json& doc) {
        std::size_t count = 0;
        for (const auto& user : doc) count += user.value("closet", json::array()).size();
        return count;
    }

    // Through the import sheet and the mock camera to the form.
    void openFormThroughCamera() {
        expectOk(app().tap("uploadButton"));
        const host::RenderTree sheet = app().render();
        ASSERT_TRUE(sheet.alert.has_value());
        EXPECT_EQ(sheet.alert->title, "Import Image");
        expectOk(app().tapAlertAction("Camera"));
        ASSERT_EQ(visibleScreenClass(), "CameraViewController");
        ASSERT_NE(navigation(), nullptr);
        EXPECT_TRUE(navigation()->isNavigationBarHidden());

        expectOk(app().tapText("Take photo"));
        auto* viewfinder = app().outlet<platform::UIImageView>("cameraImageView");
        ASSERT_NE(viewfinder, nullptr);
        ASSERT_NE(viewfinder->image(), nullptr);
        EXPECT_EQ(viewfinder->image()->catalogueName(), "jeanJacketFlash");
        // The second is split in two to pin down both sides of it: at 0.5 s the camera must still
        // show, and at 1.0 s the form must have replaced it. A single step of 1 could not tell a
        // short flash from a full one.
        app().advance(0.5);
        EXPECT_EQ(visibleScreenClass(), "CameraViewController") << "the flash lasts a whole second";
        app().advance(0.5);
        ASSERT_EQ(visibleScreenClass(), "AddItemViewController");
        EXPECT_FALSE(navigation()->isNavigationBarHidden());
    }
};

TEST_F(AddItemRoadTest, ACameraItemIsSavedIntoTheClosetAndTheFormReturnsToTheCloset) {
    boot();
    openTabs();
    const json before = document();
    // The same grid pointer is read again after the save, which relies on the closet screen
    // staying at the bottom of the navigation stack while the camera and the form are above it.
    auto* grid = dynamic_cast<platform::UICollectionView*>(app().findByOutlet("viewOfItems"));
    ASSERT_NE(grid, nullptr);
    const int lentBefore = grid->numberOfItemsInSection(0);

    openFormThroughCamera();
    auto* photo = app().outlet<platform::UIImageView>("itemImageView");
    ASSERT_NE(photo, nullptr);
    ASSERT_NE(photo->image(), nullptr);
    EXPECT_EQ(photo->image()->catalogueName(), "jeanJacketFinal");
    // The screen class is passed because the browse screen has an outlet named categoryButton as
    // well.
    auto* category = app().outlet<platform::UIButton>("categoryButton", "AddItemViewController");
    auto* size = app().outlet<platform::UIButton>("sizeButton", "AddItemViewController");
    ASSERT_NE(category, nullptr);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(category->titleLabel()->text(), "Category");
    EXPECT_EQ(size->titleLabel()->text(), "Size");

    expectOk(app().typeText("Description", "Faded jean jacket"));
    expectOk(app().typeText("Price", "9.5"));
    expectOk(app().tap("categoryButton", "AddItemViewController"));
    // Rows count from 0, so row 0 is "Shirt" here and row 2 is "M" in the size list; the titles
    // checked below prove both picks.
    expectOk(app().chooseDropDownRow(0));
    expectOk(app().tap("sizeButton", "AddItemViewController"));
    expectOk(app().chooseDropDownRow(2));
    EXPECT_EQ(category->titleLabel()->text(), "Shirt");
    EXPECT_EQ(size->titleLabel()->text(), "M");

    // Emptied just before the save, so that the lines looked for next can only come from it and
    // not from the start or the camera.
    app().clearConsole();
    expectOk(app().tapText("Save"));
    EXPECT_TRUE(printedInOrder({"jeanJacketFinal", "DONE ENCODING", "continuing", "tried to write", "true"}));

    // Back on the closet in one step, past the camera.
    EXPECT_EQ(visibleScreenClass(), "MainViewController");
    EXPECT_EQ(navigation()->viewControllers().size(), 1u);
    EXPECT_EQ(tabs()->selectedIndex, 1);

    const json after = document();
    const json& mine = (*userEntry(after, 123))["closet"];
    ASSERT_EQ(mine.size(), (*userEntry(before, 123))["closet"].size() + 1);
    const json& added = mine.back();
    // The id follows the count over every user's closet, taken from the copy read before the save;
    // counting the new document would be one too high.
    EXPECT_EQ(added["item_id"], closetCount(before) + 1);
    EXPECT_EQ(added["name"], "Faded jean jacket");
    EXPECT_EQ(added["owner"], 123);
    EXPECT_EQ(added["borrowed"], false);
    EXPECT_EQ(added["borrowed_by"], 0);
    EXPECT_EQ(added["image"], "jeanJacketFinal");
    EXPECT_EQ(added["category"], "Shirt");
    EXPECT_EQ(added["size"], "M");
    EXPECT_EQ(added["price"], 9.5);
    EXPECT_EQ(added["distance"], "1.2 mi");
    EXPECT_TRUE(fs::is_empty(documents())) << "the camera path writes no photo file";

    // The lending tab lists it, at the end.
    EXPECT_EQ(grid->numberOfItemsInSection(0), lentBefore + 1);
    // The new item is the last one, so the grid is scrolled down to bring its cell among the
    // rendered ones.
    expectOk(app().scroll("viewOfItems", {0, 300}));
    bool listed = false;
    for (const auto& cell : renderedCells("lendingCell")) {
        const platform::RenderNode* name = part(cell, "itemName");
        // Rows count from 0, so the old count is the row of the new last item: with 6 items
        // before, it must be row 6. Checking the row as well as the name proves that the item was
        // appended.
        listed = listed || (name && name->text == "Faded jean jacket" && cell.row == lentBefore);
    }
    EXPECT_TRUE(listed);
}

TEST_F(AddItemRoadTest, BackFromTheFormAndExitFromTheCameraReturnToTheCloset) {
    boot();
    openTabs();
    // Raw text is stricter than parsed JSON: a save that only changed spacing or key order would
    // show up too.
    const std::string before = readText(documentFile());

    openFormThroughCamera();
    expectOk(app().tapBackButton());  // the form's own "Back"
    EXPECT_EQ(visibleScreenClass(), "MainViewController");
    EXPECT_EQ(navigation()->viewControllers().size(), 1u);

    // The second round leaves from the camera itself, before any picture is taken. The camera
    // hides the navigation bar, so this way out has to bring it back just as the form does.
    expectOk(app().tap("uploadButton"));
    expectOk(app().tapAlertAction("Camera"));
    ASSERT_EQ(visibleScreenClass(), "CameraViewController");
    expectOk(app().tapText("Exit"));
    EXPECT_EQ(visibleScreenClass(), "MainViewController");
    EXPECT_FALSE(navigation()->isNavigationBarHidden());
    EXPECT_EQ(readText(documentFile()), before);
}

TEST_F(AddItemRoadTest, SavingWithoutEveryDetailOnlyShowsTheWarning) {
    boot();
    openTabs();
    const std::string before = readText(documentFile());
    openFormThroughCamera();
    auto* warning = app().outlet<platform::UILabel>("missingDetailsLabel");
    ASSERT_NE(warning, nullptr);
    // Checked before the tap, so that the label showing afterwards can be put down to Save.
    EXPECT_TRUE(warning->isHidden());

    expectOk(app().typeText("Description", "Jacket"));
    expectOk(app().typeText("Price", "4"));
    expectOk(app().tapText("Save"));  // category and size still untouched
    EXPECT_FALSE(warning->isHidden());
    EXPECT_EQ(visibleScreenClass(), "AddItemViewController");
    EXPECT_EQ(readText(documentFile()), before);
}

}  // namespace
}  // namespace shelltest
