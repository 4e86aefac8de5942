// Changing and deleting one's own listing on the whole app: the owner's detail screen opens the
// form filled with the item, Save shows the change on the detail screen and in the closet, and
// Delete asks first; a lent-out item cannot be deleted; a failed save says so and keeps all.

#include "ScreenTestSupport.h"

#include "closet/ItemEditing.h"
#include "closet/NewItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"

namespace screentest {
namespace {

// Wren (123) keeps a shirt (1) at home and lends a skirt (2) to Maya (101).
json editDocument() {
    // The skirt's loan is written on both sides, in Wren's closet and among Maya's borrowed
    // things, and the two copies must agree. Tests reach in by position: entry 0 is Wren, her
    // closet 0 the shirt at home and closet 1 the lent skirt.
    return json::array({
        user(123, "Wren A.", "profile_wren",
             json::array({item(1, "White linen shirt", 123, "shirt_white", "S", 8, "shirt", "0.3 mi"),
                          item(2, "Denim skirt", 123, "skirt_blue_denim", "M", 6, "skirt", "0.3 mi", 101)})),
        user(101, "Maya R.", "profile_maya", json::array(),
             json::array({item(2, "Denim skirt", 123, "skirt_blue_denim", "M", 6, "skirt", "0.3 mi", 101)})),
    });
}

class EditItemRoadTest : public ScreenTest {
protected:
    // Writes a fresh document and boots again, so a test may call it more than once. A failed
    // ASSERT in here ends only this helper, and the calling test runs on.
    void openOwnItem(int row) {
        useDocument(editDocument());
        bootIntoTabs();
        expectOk(app().tapCell("viewOfItems", row));
        ASSERT_EQ(visibleScreenClass(), "BorrowedItemDetailViewController");
    }
    // Gives null when the outlet is no button, and callers use the result unchecked, so pass only
    // outlets known to be buttons. It looks the button up anew on each call, which keeps a check
    // after a tap from reading an old view.
    platform::UIButton* button(const char* outlet) {
        return dynamic_cast<platform::UIButton*>(onScreen(outlet));
    }
    // The text replaces what the field holds: the price starts as "8", and typing "9.50" saves
    // 9.5, not 89.5.
    void typeIntoForm(const char* field, const char* text) {
        expectOk(app().typeText(field, text, "AddItemViewController"));
    }
};

TEST_F(EditItemRoadTest, EditOpensTheFilledFormAndSaveShowsTheChangeEverywhere) {
    openOwnItem(0);
    tapAction("editItemButton");
    ASSERT_EQ(visibleScreenClass(), "AddItemViewController");
    EXPECT_EQ(visibleScreen()->title(), "Edit item");
    EXPECT_EQ(textOn("Description"), "White linen shirt");
    EXPECT_EQ(textOn("Price"), "8");
    EXPECT_EQ(textOn("categoryButton"), "shirt");
    EXPECT_EQ(textOn("sizeButton"), "S");
    EXPECT_EQ(imageNameOn("itemImageView"), "shirt_white");

    // The trailing zero is typed on purpose. The price is stored as the number 9.5, so it comes
    // back as "$9.5/day".
    typeIntoForm("Price", "9.50");
    tapAction("buttonTapped");
    ASSERT_EQ(visibleScreenClass(), "BorrowedItemDetailViewController") << "Save goes back one screen";
    EXPECT_EQ(textOn("priceDetail"), "$9.5/day");
    EXPECT_EQ(textOn("itemDescrip"), "White linen shirt");

    const json saved = (*shelltest::userEntry(document(), 123))["closet"][0];
    // Starts from the untouched fixture and changes the price alone. Whole objects are compared,
    // so a save that drops a key, or adds one such as an empty description, fails here.
    json expected = editDocument()[0]["closet"][0];
    expected["price"] = 9.5;
    EXPECT_EQ(saved, expected) << "id, owner, photo and loan state stay";

    // Leaving and opening the item again builds the detail screen from the closet, where the check
    // above saw the screen that was already open.
    expectOk(app().tapBackButton());
    expectOk(app().tapCell("viewOfItems", 0));
    EXPECT_EQ(textOn("priceDetail"), "$9.5/day") << "the closet reads the rewritten document";
}

TEST_F(EditItemRoadTest, BackLeavesTheItemAsItWas) {
    openOwnItem(0);
    // Read after booting, so only what the form does can make the text differ. Comparing raw text
    // also catches a rewrite that changes nothing but the layout.
    const std::string before = shelltest::readText(documentFile());
    tapAction("editItemButton");
    typeIntoForm("Description", "Something else");
    expectOk(app().tapBackButton());
    ASSERT_EQ(visibleScreenClass(), "BorrowedItemDetailViewController");
    EXPECT_EQ(textOn("itemDescrip"), "White linen shirt");
    EXPECT_EQ(shelltest::readText(documentFile()), before);
}

TEST_F(EditItemRoadTest, DeleteAsksFirstAndThenTakesTheItemOut) {
    openOwnItem(0);
    EXPECT_TRUE(onScreen("deleteNote")->isHidden());
    tapAction("deleteItemButton");
    // Held as a copy, so title and actions stay readable whatever is rendered next.
    auto alert = app().render().alert;
    ASSERT_TRUE(alert.has_value());
    EXPECT_EQ(alert->title, "Delete this item?");
    // An ASSERT, because the lines below index both actions.
    ASSERT_EQ(alert->actions.size(), 2u);
    EXPECT_EQ(alert->actions[0].title, "Delete");
    EXPECT_EQ(alert->actions[0].style, 2) << "destructive";
    EXPECT_EQ(alert->actions[1].title, "Cancel");
    EXPECT_EQ(alert->actions[1].style, 1);

    expectOk(app().tapAlertAction("Cancel"));
    EXPECT_EQ(visibleScreenClass(), "BorrowedItemDetailViewController");
    EXPECT_EQ((*shelltest::userEntry(document(), 123))["closet"].size(), 2u);

    // Cancel closed the first question, so Delete has to be asked for again before it can be
    // confirmed.
    tapAction("deleteItemButton");
    expectOk(app().tapAlertAction("Delete"));
    EXPECT_EQ(visibleScreenClass(), "MainViewController");
    EXPECT_EQ(column("lendingCell", "itemName"), (std::vector<std::string>{"Denim skirt"}));
    // Compares the whole remaining closet with the fixture's skirt, which shows that its loan to
    // Maya came through the rewrite unchanged.
    EXPECT_EQ((*shelltest::userEntry(document(), 123))["closet"], json::array({editDocument()[0]["closet"][1]}));
}

TEST_F(EditItemRoadTest, ALentOutItemCannotBeDeleted) {
    openOwnItem(1);
    EXPECT_FALSE(button("deleteButton")->isEnabled());
    EXPECT_FALSE(onScreen("deleteNote")->isHidden());
    EXPECT_EQ(textOn("deleteNote"), "You can delete it once it is returned.");
    EXPECT_TRUE(button("editButton")->isEnabled());

    // The return is marked without leaving the screen, so the same screen must enable Delete and
    // hide the note by itself.
    tapAction("markReturnedButton");
    EXPECT_TRUE(button("deleteButton")->isEnabled()) << "back home, it can go";
    EXPECT_TRUE(onScreen("deleteNote")->isHidden());
}

TEST_F(EditItemRoadTest, AFailedSaveSaysSoAndKeepsEverything) {
    struct Case {
        const char* what;
        bool deleting;
    } cases[] = {{"change", false}, {"delete", true}};
    // Each pass needs the document back, since the one before removed it; openOwnItem writes it
    // again and boots afresh.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openOwnItem(0);
        // Removed only after booting: the app already holds its data and the detail screen is
        // open, so it is the save that fails and not the loading.
        fs::remove(documentFile());
        if (c.deleting) {
            tapAction("deleteItemButton");
            expectOk(app().tapAlertAction("Delete"));
            // This is a second alert, raised after the confirmation was answered. A failed
            // deletion is told in an alert, a failed change in the form's own label.
            auto alert = app().render().alert;
            ASSERT_TRUE(alert.has_value());
            EXPECT_EQ(alert->title, closet::kDeleteSaveFailedTitle);
            expectOk(app().tapAlertAction("Ok"));
            ASSERT_EQ(visibleScreenClass(), "BorrowedItemDetailViewController");
        } else {
            tapAction("editItemButton");
            typeIntoForm("Price", "20");
            tapAction("buttonTapped");
            ASSERT_EQ(visibleScreenClass(), "AddItemViewController") << "the form stays with what was typed";
            EXPECT_EQ(textOn("missingDetailsLabel"), closet::kSaveFailedMessage);
            EXPECT_FALSE(onScreen("missingDetailsLabel")->isHidden());
            EXPECT_EQ(textOn("Price"), "20");
            // Brings this case back to the detail screen, where the deletion case already stands,
            // so that the checks after the branches serve both.
            expectOk(app().tapBackButton());
        }
        // The document is gone, so this price comes from memory: neither the typed 20 nor the
        // deletion may have stuck there.
        EXPECT_EQ(textOn("priceDetail"), "$8.0/day");
        EXPECT_FALSE(fs::exists(documentFile())) << "nothing was written";
    }
}

// A description typed into the form shows under the name on the owner's screen; a borrowed
// item's description and long name show on the borrower's; nothing below them is covered.
TEST_F(EditItemRoadTest, TheDescriptionAndALongNameTakeTheRoomTheyNeed) {
    const std::string longName = "Hand-knitted oversized merino wool cardigan with horn buttons, deep pockets and a "
                                 "shawl collar, in undyed oatmeal";
    json cardigan = item(5, longName, 101, "cardigan", "L", 4, "shirt", "0.8 mi", 123);
    cardigan["description"] = "Knitted by my aunt.\nHand wash cold.";
    json doc = editDocument();
    // Wren borrows the cardigan from Maya, so the same object goes into his borrowed list and her
    // closet, as for any loan.
    doc[0]["borrowed"].push_back(cardigan);
    doc[1]["closet"].push_back(cardigan);
    useDocument(doc);
    bootIntoTabs();

    expectOk(app().tapCell("viewOfItems", 0));
    EXPECT_TRUE(onScreen("itemDetails")->isHidden()) << "no description, no line";
    tapAction("editItemButton");
    expectOk(app().typeText("itemDescription", "Linen, relaxed fit.\nMachine wash.", "AddItemViewController"));
    tapAction("buttonTapped");
    ASSERT_EQ(visibleScreenClass(), "BorrowedItemDetailViewController");
    EXPECT_EQ(textOn("itemDetails"), "Linen, relaxed fit.\nMachine wash.");
    EXPECT_FALSE(onScreen("itemDetails")->isHidden());
    EXPECT_EQ((*shelltest::userEntry(document(), 123))["closet"][0]["description"], "Linen, relaxed fit.\nMachine wash.");
    EXPECT_GE(onScreen("itemDetails")->frame().minY(), onScreen("itemDescrip")->frame().maxY());
    // Y grows downwards, so a top edge at or below the bottom edge of the line above means that
    // the two do not overlap.
    EXPECT_GE(onScreen("sizeDetail")->frame().minY(), onScreen("itemDetails")->frame().maxY())
        << "the size line moves below";

    expectOk(app().tapBackButton());
    expectOk(app().selectSegment("tabPicker", 1));
    expectOk(app().tapCell("viewOfItems", 0));
    ASSERT_EQ(visibleScreenClass(), "LentItemViewController");
    EXPECT_EQ(textOn("itemDetails"), "Knitted by my aunt.\nHand wash cold.");
    auto* name = dynamic_cast<platform::UILabel*>(onScreen("itemDescrip"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), longName);
    // One line takes 30 points and each further line adds the font's line height. With a line
    // height of 20, three lines would come to 30 + 2 * 20 = 70.
    EXPECT_NEAR(name->frame().height(), 30 + 2 * name->font()->lineHeight(), 0.5) << "three lines, no more";
    EXPECT_GE(onScreen("itemDetails")->frame().minY(), name->frame().maxY());
    EXPECT_GE(onScreen("sizeDetail")->frame().minY(), onScreen("itemDetails")->frame().maxY());
    auto* scroll = dynamic_cast<platform::UIScrollView*>(onScreen("detailScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_GE(scroll->contentSize().height, onScreen("userName")->frame().maxY()) << "everything can be scrolled to";
}

}  // namespace
}  // namespace screentest
