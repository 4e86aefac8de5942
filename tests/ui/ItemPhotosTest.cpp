// An item's several photos on the whole app: each detail screen (a neighbour's item from browse,
// one's own item, an item one borrowed) shows them one at a time with a previous and a next
// button and dots; with one photo, or further photos that are not a list of texts, neither
// buttons nor dots show.

#include "ScreenTestSupport.h"

#include "platform/ui/UIButton.h"

namespace screentest {
namespace {

json withPhotos(json item, json photos) {
    item["photos"] = std::move(photos);
    return item;
}

// Wren (123) lends a shirt with three photos and a skirt whose "photos" is no list of texts, and
// borrows Maya's (101) dress with two photos; Maya also lends a coat with two and a skirt with one.
json photosDocument() {
    const json dress = withPhotos(item(21, "Red midi dress", 101, "dress_red_midi", "M", 12, "dress", "1.2", 123),
                                  json::array({"dress_pink_midi"}));
    return json::array({
        user(123, "Wren A.", "profile_wren",
             json::array({withPhotos(item(1, "White linen shirt", 123, "shirt_white", "S", 8, "shirt", "0.3 mi"),
                                     json::array({"shirt_pink", "shirt_orange"})),
                          withPhotos(item(2, "Denim skirt", 123, "skirt_blue_denim", "M", 6, "skirt", "0.3 mi"),
                                     json::array({"skirt_black_mini", 4}))}),
             json::array({dress})),
        user(101, "Maya R.", "profile_maya",
             json::array({dress,
                          withPhotos(item(22, "Grey coat", 101, "jacket_grey_coat", "L", 15, "coat", "1.2"),
                                     json::array({"shirt_blue"})),
                          item(23, "Green satin skirt", 101, "skirt_green_satin", "S", 20, "skirt", "1.2")})),
    });
}

class ItemPhotosTest : public ScreenTest {
protected:
    platform::UIButton* button(const char* outlet) { return dynamic_cast<platform::UIButton*>(onScreen(outlet)); }

    // Steps through every photo with the buttons and back, checking the picture, the dots and
    // which button can be pressed at each place.
    void walkPhotos(const std::string& imageOutlet, const std::vector<std::string>& photos) {
        ASSERT_NE(button("previousPhotoButton"), nullptr);
        ASSERT_NE(button("nextPhotoButton"), nullptr);
        EXPECT_FALSE(onScreen("previousPhotoButton")->isHidden());
        EXPECT_FALSE(onScreen("photoDots")->isHidden());
        for (std::size_t i = 0; i < photos.size(); ++i) {
            SCOPED_TRACE("photo " + std::to_string(i + 1));
            if (i > 0) tapAction("nextPhotoClicked");
            EXPECT_EQ(imageNameOn(imageOutlet), photos[i]);
            EXPECT_EQ(onScreen("photoDots")->accessibilityLabel(),
                      "Photo " + std::to_string(i + 1) + " of " + std::to_string(photos.size()));
            EXPECT_EQ(button("previousPhotoButton")->isEnabled(), i > 0);
            EXPECT_EQ(button("nextPhotoButton")->isEnabled(), i + 1 < photos.size());
        }
        EXPECT_EQ(textOn("photoDots").substr(textOn("photoDots").size() - 3), "\u25CF") << "the last dot is full";
        tapAction("previousPhotoClicked");
        EXPECT_EQ(imageNameOn(imageOutlet), photos[photos.size() - 2]);
    }
    void expectOnePhoto(const std::string& imageOutlet, const std::string& photo) {
        EXPECT_EQ(imageNameOn(imageOutlet), photo);
        EXPECT_TRUE(onScreen("previousPhotoButton")->isHidden());
        EXPECT_TRUE(onScreen("nextPhotoButton")->isHidden());
        EXPECT_TRUE(onScreen("photoDots")->isHidden());
    }
};

TEST_F(ItemPhotosTest, TheOwnersScreenStepsThroughThePhotosAndAnOddListShowsOne) {
    useDocument(photosDocument());
    bootIntoTabs();
    expectOk(app().tapCell("viewOfItems", 0));
    ASSERT_EQ(visibleScreenClass(), "BorrowedItemDetailViewController");
    walkPhotos("itemImage", {"shirt_white", "shirt_pink", "shirt_orange"});

    expectOk(app().tapBackButton());
    expectOk(app().tapCell("viewOfItems", 1));
    ASSERT_EQ(textOn("itemDescrip"), "Denim skirt");
    expectOnePhoto("itemImage", "skirt_blue_denim");
}

TEST_F(ItemPhotosTest, TheBorrowersScreenAndTheBrowseScreenShowThemToo) {
    useDocument(photosDocument());
    bootIntoTabs();
    expectOk(app().selectSegment("tabPicker", 1));
    expectOk(app().tapCell("viewOfItems", 0));
    ASSERT_EQ(visibleScreenClass(), "LentItemViewController");
    walkPhotos("imgDisplay", {"dress_red_midi", "dress_pink_midi"});

    expectOk(app().tapBackButton());
    pressTab(0);
    expectOk(app().tapCell("myCollectionView", 0));  // price order; the dress is out with Wren
    ASSERT_EQ(visibleScreenClass(), "SearchItemDetailViewController");
    ASSERT_EQ(textOn("itemDescrip"), "Grey coat");
    walkPhotos("itemImage", {"jacket_grey_coat", "shirt_blue"});
    expectOk(app().tapBackButton());
    expectOk(app().tapCell("myCollectionView", 1));
    ASSERT_EQ(textOn("itemDescrip"), "Green satin skirt");
    expectOnePhoto("itemImage", "skirt_green_satin");
}

}  // namespace
}  // namespace screentest
