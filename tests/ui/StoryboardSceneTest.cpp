// The shipped storyboard "Main" against the app's classes: every scene loads and binds, the
// identifiers the code uses lead where they should, each list's cell prototypes make the right
// cells, and every scene fits the narrow and wide reference screens.

#include "ShellAppFixture.h"

#include <map>

#include "platform/storyboard/ClassRegistry.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/AssetCatalog.h"
#include "platform/storyboard/StoryboardDocument.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIScrollView.h"
#include "platform/storyboard/UIStoryboard.h"
#include "platform/ui/UITableView.h"

namespace shelltest {
namespace {

// Tests the storyboard without calling boot(): SetUp points the process-wide bundle, documents
// directory and asset catalogue at the test's own folders, registers the app's classes, then loads
// "Main" into `storyboard_`. Two readings of the same file are compared: parsed() gives the plain
// specification of scenes and segues, while `storyboard_` makes live controllers from it. Console
// output goes through `sink_` into `lines_`, where the loading test looks for complaints. The
// screen bounds are shared by the whole process too, so TearDown puts them back.
class StoryboardSceneTest : public ShellAppTest {
protected:
    void SetUp() override {
        ShellAppTest::SetUp();
        platform::NSBundle::setMainBundleDirectory(bundle());
        platform::NSFileManager::defaultManager().setDocumentsDirectory(documents());
        platform::AssetCatalog::shared().load(bundle() / "Assets");
        shell::registerAppClasses();
        // Installed before the storyboard loads, so that a complaint about the load itself is also
        // kept. Each line is copied into a string, because a string_view does not own its text.
        sink_ = std::make_unique<platform::ScopedConsoleSink>([this](std::string_view line) { lines_.emplace_back(line); });
        storyboard_ = platform::UIStoryboard::storyboardWithName("Main");
    }
    void TearDown() override {
        // The storyboard goes first, while the sink still collects; the sink goes before the base
        // fixture is torn down.
        storyboard_.reset();
        sink_.reset();
        // The fitting test leaves the screen 414 wide, and a later test in the same process would
        // start with that width.
        platform::UIScreen::mainScreen().setBounds({0, 0, 375, 667});
        ShellAppTest::TearDown();
    }

    // Reads and parses the file anew on each call, independently of `storyboard_`, so a test can
    // hold what the file says against what was made from it.
    std::shared_ptr<const platform::StoryboardDocument> parsed() {
        return platform::parseStoryboard(readText(bundle() / "Main.storyboard.json"), "Main",
                                         bundle() / "Main.storyboard.json");
    }

    // Searches depth first, the root included, and returns the first match or nullptr. The pointer
    // does not own the view: keep the controller alive while using it.
    static platform::UIView* viewWithOutlet(platform::UIView& root, const std::string& outlet) {
        if (root.outletName() == outlet) return &root;
        for (const auto& child : root.subviews()) {
            if (auto* found = viewWithOutlet(*child, outlet)) return found;
        }
        return nullptr;
    }

    // Declared ahead of the sink that writes into it, so that it is destroyed after the sink.
    std::vector<std::string> lines_;
    std::unique_ptr<platform::ScopedConsoleSink> sink_;
    std::shared_ptr<platform::UIStoryboard> storyboard_;
};

TEST_F(StoryboardSceneTest, EverySceneLoadsAndBindsWithoutAComplaint) {
    // The last console line serves as the reason in the failure message; back() on an empty vector
    // would be undefined, hence the check.
    ASSERT_NE(storyboard_, nullptr) << (lines_.empty() ? std::string() : lines_.back());
    const auto document = parsed();
    ASSERT_EQ(document->initialScene, "start");
    for (const std::string& id : storyboard_->sceneIds()) {
        SCOPED_TRACE("scene " + id);
        const platform::StoryboardSceneSpec* scene = document->scene(id);
        ASSERT_NE(scene, nullptr);
        auto controller = storyboard_->instantiateScene(id);
        ASSERT_NE(controller, nullptr);
        // Holds the class of the live object against the class name the file gives for that scene.
        EXPECT_EQ(controller->runtimeClassName(), scene->className);
        // A navigation controller has no content of its own to bind here, so its single root
        // screen is checked instead and the view checks are skipped.
        if (auto* nav = dynamic_cast<platform::UINavigationController*>(controller.get())) {
            ASSERT_EQ(nav->viewControllers().size(), 1u);
            EXPECT_EQ(nav->viewControllers()[0]->runtimeClassName(), "MainViewController");
            continue;
        }
        ASSERT_NE(controller->view(), nullptr);
        // Runs after view() so that messages from making the view are included. `lines_` is not
        // cleared between scenes, so one complaint fails again under each later scene that gets
        // here; the first trace is the one to follow.
        for (const auto& line : lines_) EXPECT_EQ(line.find("Storyboard"), std::string::npos) << line;
    }
    // The neighbours list of settings is the sixteenth, a neighbour's password form the seventeenth.
    EXPECT_EQ(storyboard_->sceneIds().size(), 17u);
}

TEST_F(StoryboardSceneTest, SceneIdentifiersMakeTheScreensTheCodeAsksFor) {
    ASSERT_NE(storyboard_, nullptr);
    // Identifiers need not equal class names: "BrowseViewController" makes a
    // ProductBrowseViewController and "mainVC" a FirstViewController.
    const std::map<std::string, std::string> expected = {
        {"BrowseViewController", "ProductBrowseViewController"},
        {"ClosetViewController", "ClosetViewController"},
        {"NewsViewController", "NewsViewController"},
        {"mainVC", "FirstViewController"},
        {"navigationVC", "UINavigationController"},
    };
    for (const auto& [identifier, className] : expected) {
        auto controller = storyboard_->instantiateViewControllerWithIdentifier(identifier);
        ASSERT_NE(controller, nullptr) << identifier;
        EXPECT_EQ(controller->runtimeClassName(), className) << identifier;
    }
    // The loop compared names, which are only strings; the cast shows that the object really has
    // the C++ type.
    EXPECT_NE(dynamic_cast<platform::UINavigationController*>(
                  storyboard_->instantiateViewControllerWithIdentifier("navigationVC").get()),
              nullptr);
}

TEST_F(StoryboardSceneTest, SeguesLeadFromTheRightScreenToTheRightScreen) {
    const auto document = parsed();
    struct Expected {
        const char* source;
        const char* trigger;  // identifier, or the reuse identifier of a cell prototype
        // Chooses the field compared with the trigger: the segue's cell prototype when true, its
        // identifier when false.
        bool byCell;
        const char* destination;
    };
    // Source and destination are class names, not scene ids. The lending cell leads to the
    // borrowed-item screen and the borrowing cell to the lent-item screen; the two news segues
    // cross over in the same way.
    const Expected table[] = {
        {"ProductBrowseViewController", "toItemDetail", false, "SearchItemDetailViewController"},
        {"ClosetViewController", "toCameraPage", false, "CameraViewController"},
        {"ClosetViewController", "toAddItemPage", false, "AddItemViewController"},
        {"ClosetViewController", "toHistory", false, "HistoryViewController"},
        {"CameraViewController", "toAddItemPage", false, "AddItemViewController"},
        {"NewsViewController", "goToItemYouBorrowed", false, "LentItemViewController"},
        {"NewsViewController", "goToItemYouLent", false, "BorrowedItemDetailViewController"},
        {"NewsViewController", "newsSegue", false, "SettingsViewController"},
        {"SettingsViewController", "toNeighbours", false, "NeighboursViewController"},
        {"SettingsViewController", "toChangePassword", false, "ChangePasswordViewController"},
        {"SignUpViewController", "userInfoSegue", false, "UINavigationController"},
        {"SignUpViewController", "tabBarSegue", false, "UINavigationController"},
        {"FirstViewController", "signUpSegue", false, "SignUpViewController"},
        {"ClosetViewController", "lendingCell", true, "BorrowedItemDetailViewController"},
        {"ClosetViewController", "borrowingCell", true, "LentItemViewController"},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(std::string(e.source) + " " + e.trigger);
        const platform::StoryboardSegueEntry* found = nullptr;
        for (const auto& scene : document->scenes) {
            if (scene.className != e.source) continue;
            for (const auto& segue : scene.segues) {
                // The search goes on after a match, so `found` ends at the last segue that fits.
                // It points into `document`, which outlives the loop.
                if ((e.byCell ? segue.cellPrototype : segue.identifier) == e.trigger) found = &segue;
            }
        }
        ASSERT_NE(found, nullptr);
        // A segue names its destination by scene id, so the id is resolved to a scene before the
        // classes are compared.
        EXPECT_EQ(document->scene(found->destination)->className, e.destination);
    }
    // Screens that return through the navigation controller are pushed onto it.
    for (const auto& scene : document->scenes) {
        for (const auto& segue : scene.segues) {
            // The kind must be Show exactly when neither flag is set. Closet to camera sets
            // neither, so Show is required; first screen to sign-up sets `onboarding`, and sign-up
            // to the navigation controller sets both, so Show is refused for these.
            const bool intoNavigation = document->scene(segue.destination)->className == "UINavigationController";
            const bool onboarding = scene.className == "FirstViewController" || scene.className == "SignUpViewController";
            EXPECT_EQ(segue.kind == platform::SegueKind::Show, !onboarding && !intoNavigation)
                << scene.id << " -> " << segue.destination;
        }
    }
}

TEST_F(StoryboardSceneTest, CellPrototypesMakeTheirCellClasses) {
    ASSERT_NE(storyboard_, nullptr);
    struct Expected {
        const char* scene;
        const char* list;
        const char* reuseIdentifier;
        const char* cellClass;
    };
    // The closet's one list has two prototypes, so there the reuse identifier alone decides which
    // cell class is made.
    const Expected table[] = {
        {"BrowseViewController", "myCollectionView", "cell", "ProductCell"},
        {"ClosetViewController", "viewOfItems", "lendingCell", "ItemCell"},
        {"ClosetViewController", "viewOfItems", "borrowingCell", "BorrowedCell"},
        {"NewsViewController", "myTableView", "cell", "NewsTableViewCell"},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(std::string(e.scene) + " " + e.reuseIdentifier);
        auto controller = storyboard_->instantiateViewControllerWithIdentifier(e.scene);
        ASSERT_NE(controller, nullptr);
        platform::UIView* list = viewWithOutlet(*controller->view(), e.list);
        ASSERT_NE(list, nullptr);
        std::shared_ptr<platform::UIView> cell;
        // The list may be a grid or a table, each with its own dequeue call. For any other kind of
        // view `cell` stays null and the assertion below fails.
        if (auto* grid = dynamic_cast<platform::UICollectionView*>(list)) {
            cell = grid->dequeueReusableCellWithReuseIdentifier(e.reuseIdentifier, platform::NSIndexPath(0, 0));
        } else if (auto* table = dynamic_cast<platform::UITableView*>(list)) {
            cell = table->dequeueReusableCellWithIdentifier(e.reuseIdentifier, platform::NSIndexPath(0, 0));
        }
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->runtimeClassName(), e.cellClass);
    }
}

// Every view of every scene stays inside its superview when the scene is laid out for the
// narrow and the wide reference screens.
TEST_F(StoryboardSceneTest, EverySceneFitsNarrowAndWideScreens) {
    ASSERT_NE(storyboard_, nullptr);
    // A std::function rather than an auto lambda, because the body calls itself by name. The path
    // grows with the depth: under "start", a UIButton with outlet "go" is reported as
    // "start/UIButton 'go'".
    std::function<void(platform::UIView&, const std::string&)> check = [&](platform::UIView& view, const std::string& path) {
        for (const auto& child : view.subviews()) {
            const std::string where = path + "/" + child->runtimeClassName() +
                                      (child->outletName().empty() ? "" : " '" + child->outletName() + "'");
            const platform::CGRect f = child->frame();
            // Only the horizontal extent is tested, since only the width varies. The 1e-9 allows
            // for rounding in fractional layouts.
            EXPECT_GE(f.minX(), -1e-9) << where;
            EXPECT_LE(f.maxX(), view.bounds().width() + 1e-9) << where;
            EXPECT_GE(f.width(), 0) << where;
            // List contents scroll and cells are placed by their layout; a button places its
            // own title and image.
            if (!dynamic_cast<platform::UIScrollView*>(child.get()) && !dynamic_cast<platform::UIButton*>(child.get())) {
                // A scroll view or button has had its own frame checked above; only what lies
                // inside it is passed over.
                check(*child, where);
            }
        }
    };
    for (double width : {320.0, 414.0}) {
        // Set before the scene is made, so that code reading the screen size while it loads
        // already sees this width.
        platform::UIScreen::mainScreen().setBounds({0, 0, width, 667});
        for (const std::string& id : storyboard_->sceneIds()) {
            SCOPED_TRACE("scene " + id + " at " + std::to_string(width));
            auto controller = storyboard_->instantiateScene(id);
            ASSERT_NE(controller, nullptr);
            if (dynamic_cast<platform::UINavigationController*>(controller.get())) continue;
            platform::UIView* root = controller->view();
            // Forces the width under test on the root and keeps its height; the children are
            // measured against this width afterwards.
            root->setFrame({0, 0, width, root->frame().height()});
            check(*root, id);
        }
    }
}

}  // namespace
}  // namespace shelltest
