/*
 * Follows a JSON storyboard from loading to live screens: scenes are created, outlets and actions
 * bound, segues performed and cells made from prototypes. The shared fixture loads the fonts,
 * registers the classes and collects console lines, so a test can check what was reported as well
 * as what was built. The fault tests change a parsed copy of the good storyboard, write it to a
 * temporary folder and expect no storyboard and a single line.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>

#include "LifecycleRecorder.h"
#include "StoryboardFixtureClasses.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSBundle.h"
#include "platform/ui/UIScreen.h"
#include "platform/graphics/UIFont.h"
#include "platform/ui/UINavigationController.h"
#include "platform/storyboard/UIStoryboard.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace storyboard_test;
using platform::UIStoryboard;
using json = nlohmann::json;

const fs::path kFixture = fs::path(LENDROBE_SOURCE_DIR) / "tests/platform/fixtures/Test.storyboard.json";

class Storyboards : public ::testing::Test {
protected:
    // Runs after the sink below is in place, so anything printed here lands in lines too. The
    // first test compares lines without clearing them, which means that this setup has to stay
    // silent.
    void SetUp() override {
        platform::FontCatalog::shared().load(fs::path(LENDROBE_RESOURCES_DIR) / "fonts");
        registerFixtureClasses();
    }
    // Declared before the sink, whose callback writes here: members are destroyed in reverse
    // order, so the sink goes first and never writes to a dead vector.
    std::vector<std::string> lines;
    platform::ScopedConsoleSink sink{[this](std::string_view line) { lines.emplace_back(line); }};
};

TEST_F(Storyboards, EveryFixtureSceneLoadsAndBinds) {
    auto storyboard = UIStoryboard::storyboardWithFile(kFixture);
    ASSERT_NE(storyboard, nullptr) << (lines.empty() ? "" : lines[0]);
    for (const auto& id : storyboard->sceneIds()) {
        auto controller = storyboard->instantiateScene(id);
        ASSERT_NE(controller, nullptr) << id;
        // Asking for the view forces the lazy load, so each scene's view is really built here and
        // not just its controller.
        EXPECT_NE(controller->view(), nullptr) << id;
    }
    // A missing picture is reported but does not stop the load. The whole vector is compared, so
    // any further message from any scene fails the test.
    EXPECT_EQ(lines, (std::vector<std::string>{"Storyboard: no image named \"no-such-picture\" in the asset catalogue"}));
}

TEST_F(Storyboards, OutletsActionsDelegatesAndAutoresizing) {
    lifecycle_test::ScreenFixture screen;
    // Sized before the screen is shown, so that the layout has to adapt from its design width to
    // 320.
    screen.window->setFrame({0, 0, 320, 568});
    auto storyboard = UIStoryboard::storyboardWithFile(kFixture);
    ASSERT_NE(storyboard, nullptr);
    auto start = std::dynamic_pointer_cast<FixtureStartViewController>(
        storyboard->instantiateViewControllerWithIdentifier("StartViewController"));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->title(), "Start");
    EXPECT_EQ(start->titleLabel, nullptr);  // not loaded yet
    screen.show(start);

    ASSERT_NE(start->titleLabel, nullptr);
    EXPECT_EQ(start->titleLabel->text(), "Lendrobe");
    EXPECT_EQ(start->titleLabel->font()->fontName(), "Alike-Regular");
    // The margins of 20 stay and the width gives way: 320 - 20 - 20 = 280.
    EXPECT_EQ(start->titleLabel->frame(), (platform::CGRect{20, 20, 280, 30}));  // 375 -> 320 wide
    EXPECT_EQ(start->continueButton->frame(), (platform::CGRect{20, 501, 280, 44}));
    ASSERT_EQ(start->buttons.size(), 2u);
    EXPECT_EQ(start->buttons[0]->tag(), 0);
    EXPECT_EQ(start->buttons[1]->tag(), 1);
    EXPECT_TRUE(start->buttons[1]->isSelected());
    // The index is the button's place in the outlet collection, which here equals its tag.
    EXPECT_EQ(start->buttons[1]->outletIndex(), 1);
    EXPECT_EQ(start->searchBar->delegate(), start.get());
    EXPECT_EQ(start->tabPicker->selectedSegmentIndex(), 0);

    // Each simulated touch returns whether the control accepted it. The second button has tag 1,
    // hence "tab 1" in the log.
    EXPECT_TRUE(start->continueButton->userTapped());
    EXPECT_TRUE(start->buttons[1]->userTapped());
    EXPECT_TRUE(start->tabPicker->userSelectedSegment(1));
    start->searchBar->userTyped("red");
    // Typing alone logs nothing; the delegate is told once editing ends, and reads "red" from the
    // bar then.
    start->searchBar->endEditing(true);
    EXPECT_EQ(start->calls, (std::vector<std::string>{"continue", "tab 1", "index 1", "search red"}));
}

TEST_F(Storyboards, SeguesPushInsideANavigationControllerAndPresentOutside) {
    lifecycle_test::ScreenFixture screen;
    auto storyboard = UIStoryboard::storyboardWithFile(kFixture);
    ASSERT_NE(storyboard, nullptr);
    auto nav = std::dynamic_pointer_cast<platform::UINavigationController>(storyboard->instantiateInitialViewController());
    ASSERT_NE(nav, nullptr);
    screen.show(nav);
    // A plain pointer is enough, because the screen remains the root of the stack, and so owned by
    // nav, through the pushes and pops below.
    auto* start = nav->topViewController();
    ASSERT_NE(dynamic_cast<FixtureStartViewController*>(start), nullptr);

    start->performSegueWithIdentifier("toDetail", start);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_NE(dynamic_cast<FixtureDetailViewController*>(nav->topViewController()), nullptr);
    // Back to one screen, so the count of 1 after the next segue shows that the modal one pushed
    // nothing.
    nav->popViewControllerAnimated(false);

    start->performSegueWithIdentifier("toDetailModally", start);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // The segue starts at a child, yet the navigation controller is the one presenting, so it is
    // also the one asked to dismiss.
    ASSERT_NE(nav->presentedViewController(), nullptr);
    nav->dismissViewControllerAnimated(false);

    // Outside a navigation controller, "show" presents.
    auto loose = storyboard->instantiateViewControllerWithIdentifier("DetailViewController");
    screen.show(loose);
    loose->performSegueWithIdentifier("toDetailAgain", loose.get());
    EXPECT_NE(dynamic_cast<FixtureDetailViewController*>(loose->presentedViewController()), nullptr);

    // Drops what the earlier steps printed, so the comparison covers only the unknown segue, which
    // is reported and otherwise ignored.
    lines.clear();
    start->performSegueWithIdentifier("noSuchSegue", start);
    EXPECT_EQ(lines, (std::vector<std::string>{"Receiver (FixtureStartViewController) has no segue with identifier 'noSuchSegue'"}));
}

TEST_F(Storyboards, CellPrototypesMakeBoundCellsWithTheirSegue) {
    lifecycle_test::ScreenFixture screen;
    auto storyboard = UIStoryboard::storyboardWithFile(kFixture);
    ASSERT_NE(storyboard, nullptr);
    auto nav = platform::UINavigationController::initWithRootViewController(
        storyboard->instantiateViewControllerWithIdentifier("ListViewController"));
    screen.show(nav);
    auto* list = dynamic_cast<FixtureListViewController*>(nav->topViewController())->list;
    // Checked first because the square brackets below would insert an empty entry for a missing
    // key and call that.
    ASSERT_EQ(list->factories.count("cell"), 1u);
    auto first = std::dynamic_pointer_cast<FixtureCell>(list->factories["cell"]());
    auto second = std::dynamic_pointer_cast<FixtureCell>(list->factories["cell"]());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->caption, second->caption);  // each call makes a fresh subtree
    EXPECT_TRUE(first->caption->isDescendantOfView(first.get()));
    EXPECT_EQ(first->runtimeClassName(), "FixtureCell");
    // The segue is a callable kept on the cell. Calling it with the cell stands in for selecting
    // the row, and since the list sits in a navigation controller, the detail screen is pushed as
    // the second one.
    ASSERT_TRUE(first->selectionSegue());
    first->selectionSegue()(first.get());
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

// Covers an unknown scene identifier, a storyboard that does not exist and a name that tries to
// climb out of the folder. Each gives null, and together they print three lines.
TEST_F(Storyboards, NamedLookupsThatFindNothingPrintOneLine) {
    auto storyboard = UIStoryboard::storyboardWithFile(kFixture);
    ASSERT_NE(storyboard, nullptr);
    lines.clear();
    EXPECT_EQ(storyboard->instantiateViewControllerWithIdentifier("mainVC"), nullptr);
    EXPECT_EQ(UIStoryboard::storyboardWithName("Missing", nullptr), nullptr);
    EXPECT_EQ(UIStoryboard::storyboardWithName("../Main", nullptr), nullptr);
    EXPECT_EQ(lines.size(), 3u);
}

// Faulty storyboards: each edit of the fixture must fail the load with one line that names
// the scene and the key.
struct FaultCase {
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores,
    // and must be unique in the list.
    const char* name;
    // Receives the whole parsed document by reference and changes it in place.
    std::function<void(json&)> edit;
    // Every one of these pieces must occur in the single line printed; their order does not
    // matter.
    std::vector<std::string> mentions;
};

// Returns a reference into the document, so edits made through it reach the file that is written.
// An unknown id throws, so renaming a scene in the storyboard cannot quietly turn a fault case
// into an edit of nothing.
json& sceneNamed(json& root, const std::string& id) {
    for (auto& scene : root["scenes"]) {
        if (scene["id"] == id) return scene;
    }
    throw std::runtime_error("no scene " + id);
}

// Takes setup and console capture from Storyboards and adds only the parameter, so there is still
// a single test base class.
class StoryboardFaults : public Storyboards, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(StoryboardFaults, FailTheLoadWithOneClearLine) {
    std::ifstream in(kFixture);
    json root = json::parse(in);
    GetParam().edit(root);
    const testsupport::TempDir dir("storyboard-fault");
    fs::path file = dir / "Broken.storyboard.json";
    // Broken syntax cannot be made by editing a parsed tree, so that one case writes an unclosed
    // array instead. The stream is a temporary that closes at the end of the statement, so the
    // file is complete before it is loaded.
    std::ofstream(file) << (std::string(GetParam().name) == "MalformedJson" ? std::string("{\"scenes\": [") : root.dump(1));
    lines.clear();
    // No scene is created here, so faults inside scenes and views must be found by the load itself
    // and not when a screen is first shown.
    EXPECT_EQ(UIStoryboard::storyboardWithFile(file), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    for (const auto& mention : GetParam().mentions) {
        EXPECT_NE(lines[0].find(mention), std::string::npos) << lines[0] << " lacks " << mention;
    }
}

// Each entry breaks one thing and lists the scene, key or value that the message has to name, so a
// maintainer changing a message must keep these pieces in it.
INSTANTIATE_TEST_SUITE_P(
    Storyboard, StoryboardFaults,
    ::testing::Values(
        FaultCase{"MalformedJson", [](json&) {}, {"\"Broken\"", "malformed JSON"}},
        FaultCase{"UnknownControllerClass",
                  [](json& r) { sceneNamed(r, "detail")["class"] = "NoSuchViewController"; },
                  {"scene \"detail\"", "key \"class\"", "NoSuchViewController"}},
        FaultCase{"UnknownViewClass",
                  [](json& r) { sceneNamed(r, "detail")["view"]["subviews"][0]["class"] = "UILable"; },
                  {"scene \"detail\"", "key \"class\"", "UILable"}},
        FaultCase{"UnknownOutlet",
                  [](json& r) { sceneNamed(r, "detail")["view"]["subviews"][1]["outlet"] = "nameLable"; },
                  {"scene \"detail\"", "key \"outlet\"", "nameLable"}},
        FaultCase{"OutletTypeMismatch",
                  [](json& r) {
                      auto& views = sceneNamed(r, "detail")["view"]["subviews"];
                      // The label gives up the outlet before the image view takes it. Otherwise
                      // two views would claim "nameLabel", and the type mismatch would not be the
                      // only fault.
                      views[0].erase("outlet");
                      views[1]["outlet"] = "nameLabel";
                  },
                  {"scene \"detail\"", "key \"outlet\"", "expects UILabel, got UIImageView"}},
        FaultCase{"OutletNotConnected",
                  [](json& r) { sceneNamed(r, "detail")["view"]["subviews"][0].erase("outlet"); },
                  {"scene \"detail\"", "\"nameLabel\"", "not connected"}},
        FaultCase{"CellOutletTypeMismatch",
                  [](json& r) {
                      // Cells are made later by a factory, but a wrong type inside a prototype
                      // must already fail the load.
                      sceneNamed(r, "list")["view"]["subviews"][0]["prototypes"][0]["subviews"][0]["class"] = "UIButton";
                  },
                  {"scene \"list\"", "key \"outlet\"", "expects UILabel, got UIButton"}},
        FaultCase{"UnknownAction",
                  [](json& r) { sceneNamed(r, "start")["view"]["subviews"][3]["actions"]["touchUpInside"] = "continueButon"; },
                  {"scene \"start\"", "key \"actions\"", "continueButon"}},
        FaultCase{"UnknownControlEvent",
                  [](json& r) { sceneNamed(r, "start")["view"]["subviews"][3]["actions"] = json{{"touchUp", "continueButton"}}; },
                  {"scene \"start\"", "key \"actions\"", "touchUp"}},
        FaultCase{"UnknownProperty",
                  [](json& r) { sceneNamed(r, "detail")["view"]["subviews"][0]["txt"] = "x"; },
                  {"scene \"detail\"", "key \"txt\"", "UILabel"}},
        FaultCase{"WrongPropertyType",
                  [](json& r) { sceneNamed(r, "detail")["view"]["subviews"][0]["text"] = 12; },
                  {"scene \"detail\"", "key \"text\"", "expected a text"}},
        FaultCase{"UnknownFont",
                  [](json& r) { sceneNamed(r, "start")["view"]["subviews"][0]["font"]["name"] = "Alike"; },
                  {"scene \"start\"", "key \"font\"", "Alike"}},
        FaultCase{"DelegateOwnerLacksInterface",
                  [](json& r) {
                      // The detail controller does not implement the search bar's delegate
                      // interface, unlike the start controller, so it cannot serve as the owner
                      // named here.
                      sceneNamed(r, "detail")["view"]["subviews"].push_back(json{{"class", "UISearchBar"}, {"delegate", "owner"}});
                  },
                  {"scene \"detail\"", "key \"delegate\"", "UISearchBarDelegate"}},
        FaultCase{"UnknownSegueDestination",
                  [](json& r) { sceneNamed(r, "start")["segues"][0]["destination"] = "nowhere"; },
                  {"scene \"start\"", "key \"destination\"", "nowhere"}},
        FaultCase{"SegueFromMissingPrototype",
                  [](json& r) { sceneNamed(r, "list")["segues"][0]["cellPrototype"] = "lendingCell"; },
                  {"scene \"list\"", "lendingCell"}},
        FaultCase{"PrototypesOnAPlainView",
                  [](json& r) {
                      sceneNamed(r, "list")["view"]["subviews"][0]["class"] = "UIView";
                      // The outlet "list" expects a FixtureListView, so it is removed along with
                      // the class; a type mismatch then cannot be reported in place of the
                      // prototypes.
                      sceneNamed(r, "list")["view"]["subviews"][0].erase("outlet");
                  },
                  {"scene \"list\"", "key \"prototypes\"", "takes no cell prototypes"}},
        FaultCase{"MissingInitialScene", [](json& r) { r.erase("initialScene"); }, {"key \"initialScene\""}},
        FaultCase{"InitialSceneNamesNothing", [](json& r) { r["initialScene"] = "gone"; }, {"key \"initialScene\"", "gone"}},
        FaultCase{"NavigationRootIsANavigationController",
                  [](json& r) { sceneNamed(r, "nav")["rootScene"] = "nav"; },
                  {"scene \"nav\"", "key \"rootScene\""}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
