/*
 * Gives the storyboard loader concrete classes to create by name. Each bind function ties the
 * names used in the JSON to members that the loader fills or calls, and registerFixtureClasses
 * enters the classes in the registry, which has to happen before a storyboard naming them is
 * loaded. The tests then read the public fields to see what was connected and which actions ran.
 */
#pragma once

// Small screens and views the test storyboards in fixtures/ name.

#include <map>
#include <string>
#include <vector>

#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UIViewController.h"

namespace storyboard_test {

// A list view that keeps the prototypes the storyboard hands it.
class FixtureListView : public platform::UIView {
public:
    std::string className() const override { return "FixtureListView"; }
    // Returning true tells the loader that this view takes prototypes; a plain UIView given some
    // makes the load fail. A second factory with the same identifier replaces the first.
    bool registerCellPrototype(const std::string& reuseIdentifier, platform::CellPrototypeFactory factory) override {
        factories[reuseIdentifier] = std::move(factory);
        return true;
    }
    std::map<std::string, platform::CellPrototypeFactory> factories;
};

class FixtureCell : public platform::UIView {
public:
    // Points at a label inside the cell's own subtree, so it is good only while the cell lives.
    platform::UILabel* caption = nullptr;
    static void bind(platform::ClassBinder<FixtureCell>& b) { b.outlet("caption", &FixtureCell::caption); }
};

// Writes every action and delegate call as text into one vector, so a test can compare their order
// and content together. The outlet pointers stay null until the view is loaded.
class FixtureStartViewController : public platform::UIViewController, public platform::UISearchBarDelegate {
public:
    platform::UILabel* titleLabel = nullptr;
    platform::UIButton* continueButton = nullptr;
    platform::UISearchBar* searchBar = nullptr;
    platform::UISegmentedControl* tabPicker = nullptr;
    std::vector<platform::UIButton*> buttons;
    std::vector<std::string> calls;

    // A sender other than the connected button is logged as "?", which makes the comparison in the
    // test fail.
    void continuePressed(platform::UIView* sender) { calls.push_back(sender == continueButton ? "continue" : "?"); }
    // Reads the index from the picker and not from the sender, so the picker must have stored its
    // new index before it sends the action.
    void indexChanged(platform::UIView*) { calls.push_back("index " + std::to_string(tabPicker->selectedSegmentIndex())); }
    void didPressTab(platform::UIButton* sender) { calls.push_back("tab " + std::to_string(sender->tag())); }
    void searchBarTextDidEndEditing(platform::UISearchBar* bar) override { calls.push_back("search " + bar->text()); }

    static void bind(platform::ClassBinder<FixtureStartViewController>& b) {
        b.outlet("titleLabel", &FixtureStartViewController::titleLabel);
        b.outlet("continueButton", &FixtureStartViewController::continueButton);
        b.outlet("searchBar", &FixtureStartViewController::searchBar);
        b.outlet("tabPicker", &FixtureStartViewController::tabPicker);
        b.outletCollection("buttons", &FixtureStartViewController::buttons);
        // Outlets and actions have separate names: "continueButton" is also an outlet above, but
        // as an action it calls continuePressed.
        b.action("continueButton", &FixtureStartViewController::continuePressed);
        b.action("indexChanged", &FixtureStartViewController::indexChanged);
        b.action("didPressTab", &FixtureStartViewController::didPressTab);
    }
};

class FixtureDetailViewController : public platform::UIViewController {
public:
    platform::UILabel* nameLabel = nullptr;
    // An outlet listed here must be connected by the scene, or the load fails.
    static void bind(platform::ClassBinder<FixtureDetailViewController>& b) {
        b.outlet("nameLabel", &FixtureDetailViewController::nameLabel);
    }
};

class FixtureListViewController : public platform::UIViewController {
public:
    FixtureListView* list = nullptr;
    static void bind(platform::ClassBinder<FixtureListViewController>& b) {
        b.outlet("list", &FixtureListViewController::list);
    }
};

// Called before every storyboard test, so registering the same names again in one process must do
// no harm.
inline void registerFixtureClasses() {
    platform::registerPlatformClasses();
    platform::registerView<FixtureListView>("FixtureListView");
    platform::registerView<FixtureCell>("FixtureCell");
    platform::registerViewController<FixtureStartViewController>("FixtureStartViewController");
    platform::registerViewController<FixtureDetailViewController>("FixtureDetailViewController");
    platform::registerViewController<FixtureListViewController>("FixtureListViewController");
}

}  // namespace storyboard_test
