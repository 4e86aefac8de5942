// Every process-wide value of the app, changed, then put back by shell::resetAppValues: each
// must read as in a fresh process, so one test's app never leaks into the next.

#include <gtest/gtest.h>

#include <memory>

#include "browse/BrowseState.h"
#include "browse/ProductBrowseViewController.h"
#include "closet/AddItemState.h"
#include "closet/AddItemViewController.h"
#include "model/AppState.h"
#include "platform/ui/DropDown.h"
#include "platform/json/JsonValue.h"
#include "platform/graphics/UIImage.h"
#include "shell/AppClasses.h"

namespace {

using platform::DropDown;
using platform::JsonValue;

// Moves the process-wide values of the model, browse and closet code and of the drop-down menus
// away from their start, resets them once, and reads them back. changeEveryValue does the first
// half and the test body the second, so a new process-wide value needs a line in each. A changed
// value must differ from its initial one, or the check after the reset would pass without proving
// anything. parsedJson dereferences the parse result directly, so its text must be valid JSON.
JsonValue parsedJson(std::string_view text) { return *JsonValue::parse(text).value; }

// Both the change and the check loop over this list, so a menu added here is covered by both. The
// pointers refer to the shared menus and own nothing.
std::vector<DropDown*> allMenus() {
    return {&browse::categoryMenu(), &browse::sizeMenu(), &browse::sortMenu(), &closet::itemCategoryMenu(),
            &closet::itemSizeMenu()};
}

void changeEveryValue(bool& reloaded) {
    model::users() = {model::a_User{}};
    model::currentUser().owner = "Someone";
    model::currentUserID() = 7;
    model::closetItems() = {model::Item{}};
    model::selectedItemID() = 5;
    // Null is a real change here: the initial value is an image object without pixels, so the test
    // can tell the two apart.
    model::pickedImage() = nullptr;
    model::imageCounter() = 9;

    browse::catalogueTree() = parsedJson(R"([{"user_ID": 1, "closet": []}])");
    browse::currentUserEntry() = parsedJson(R"({"user_ID": 123})");
    browse::shownItems() = browse::ShownItems(std::vector<platform::JsonValue>{parsedJson("{}")});
    browse::selectedItem() = parsedJson(R"({"item_id": 3})");
    browse::searchWords() = {"coat"};
    browse::categoryFilterOn() = true;
    browse::categoryIndex() = 2;
    browse::sizeIndex() = 3;
    browse::sortIndex() = browse::kDistanceLowToHigh;
    browse::fillKeyLists();
    // The handler keeps a reference to the caller's flag, so that flag must live for as long as
    // the handler can be called.
    browse::setReloadHandler([&reloaded] { reloaded = true; });

    closet::fromCamera() = true;
    closet::chooseCategory(1);
    closet::chooseSize(2);

    for (DropDown* menu : allMenus()) {
        menu->setDataSource({"a", "b"});
        menu->setDirection(DropDown::Direction::bottom);
        menu->setDismissMode(DropDown::DismissMode::onTap);
        menu->setBottomOffset({0, 30});
        menu->setSelectionAction([](int, std::string) {});
    }
    // The cell height is set on the class and shared by all menus, which is why it stands outside
    // the loop and is checked once through the appearance.
    DropDown::setCellHeight(60);
}

TEST(AppValues, ResetPutsEveryValueBackToItsInitialValue) {
    bool reloaded = false;
    changeEveryValue(reloaded);
    shell::resetAppValues();

    EXPECT_TRUE(model::users().empty());
    EXPECT_EQ(model::currentUser(), model::initialCurrentUser());
    EXPECT_EQ(model::currentUserID(), 123);
    EXPECT_TRUE(model::closetItems().empty());
    EXPECT_EQ(model::selectedItemID(), 0);
    // This has to be an ASSERT, because the next line dereferences the image.
    ASSERT_NE(model::pickedImage(), nullptr);
    EXPECT_FALSE(model::pickedImage()->hasPixels());
    EXPECT_EQ(model::imageCounter(), 0);

    EXPECT_EQ(browse::catalogueTree(), JsonValue::emptyObject());
    EXPECT_EQ(browse::currentUserEntry(), JsonValue::emptyObject());
    EXPECT_TRUE(browse::shownItems().empty());
    EXPECT_EQ(browse::selectedItem(), JsonValue::emptyObject());
    EXPECT_TRUE(browse::searchWords().empty());
    EXPECT_FALSE(browse::categoryFilterOn());
    EXPECT_EQ(browse::categoryIndex(), 0);
    EXPECT_EQ(browse::sizeIndex(), 0);
    EXPECT_EQ(browse::sortIndex(), browse::kPriceLowToHigh);
    EXPECT_TRUE(browse::categoryKeys().empty());
    EXPECT_TRUE(browse::sizeKeys().empty());
    // The handler cannot be read back, so it is tested by its effect: a reload is asked for, and
    // the flag, false since the start, turns true only if the old handler still runs.
    browse::reloadBrowseGrid();
    EXPECT_FALSE(reloaded) << "the old app's reload handler is still registered";

    EXPECT_FALSE(closet::fromCamera());
    EXPECT_EQ(closet::chosenCategory(), "");
    EXPECT_EQ(closet::chosenSize(), "");

    for (DropDown* menu : allMenus()) {
        EXPECT_TRUE(menu->dataSource().empty());
        EXPECT_EQ(menu->direction(), DropDown::Direction::any);
        EXPECT_EQ(menu->dismissMode(), DropDown::DismissMode::automatic);
        EXPECT_EQ(menu->bottomOffset().y, 0);
        EXPECT_EQ(menu->anchorView(), nullptr);
    }
    EXPECT_EQ(DropDown::appearance().cellHeight, DropDown::kDefaultCellHeight);
}

}  // namespace
