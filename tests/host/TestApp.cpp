/*
 * Builds the small app that the host tests drive, together with the bundle it runs from. appMain
 * registers the classes by name and then hands control to UIApplicationMain. The bind functions
 * tie outlet and action names to members, which viewDidLoad relies on when it lays out the grid
 * and sets up the menu. The grid and detail screens share one value, the chosen tile, which lives
 * in a function static, as does the drop-down. makeBundle fills a directory with pictures made by
 * jpegBytes and, on request, the storyboard.
 */
#include "TestApp.h"

#include <fstream>
#include <memory>

#include "platform/storyboard/ClassRegistry.h"
#include "platform/foundation/Console.h"
#include "platform/ui/DropDown.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/foundation/NSTimer.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "tests/support/TempDir.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICollectionView.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITextField.h"

namespace testapp {
namespace {

using namespace platform;

// The grid writes the chosen tile here and the detail screen reads it, so neither controller needs
// a pointer to the other. It is -1 until a tile is chosen, and it keeps its value for the life of
// the process, across a second start of the app as well.
int& selectedTile() {
    static int tile = -1;
    return tile;
}

// Built at the first call and kept until the program exits, so it outlives the grid screen.
// viewDidLoad has to set its anchor, rows and action before openMenu shows it, and a later load of
// the screen sets them again for the new button.
DropDown& sizeMenu() {
    static DropDown menu;
    return menu;
}

class AppDelegate : public UIResponder, public UIApplicationDelegate {
public:
    std::shared_ptr<UIWindow> window() const override { return window_; }
    void setWindow(std::shared_ptr<UIWindow> window) override { window_ = std::move(window); }

private:
    // Shared ownership keeps the window alive for as long as the delegate holds it.
    std::shared_ptr<UIWindow> window_;
};

class TileCell : public UICollectionViewCell {
public:
    // Null until the outlet named "caption" is connected. The grid writes to it without a check,
    // so the storyboard's cell must connect it.
    UILabel* caption = nullptr;
    static void bind(ClassBinder<TileCell>& b) { b.outlet("caption", &TileCell::caption); }
};

class TileGridViewController : public UIViewController,
                               public UICollectionViewDataSource,
                               public UICollectionViewDelegate,
                               public UIImagePickerControllerDelegate {
public:
    // These pointers own nothing and start null; viewDidLoad needs menuButton and grid to be
    // connected by the time it runs.
    UILabel* titleLabel = nullptr;
    UIButton* menuButton = nullptr;
    UIButton* hiddenButton = nullptr;
    UIButton* alertButton = nullptr;
    UIButton* timerButton = nullptr;
    UIButton* lockedButton = nullptr;
    UIButton* pickButton = nullptr;
    UITextField* nameField = nullptr;
    UIImageView* photoView = nullptr;
    UICollectionView* grid = nullptr;

    // The strings must match the names in the storyboard. The web tests look for views in the
    // render tree by the same outlet names, so renaming one here means changing the storyboard and
    // the tests too.
    static void bind(ClassBinder<TileGridViewController>& b) {
        b.outlet("titleLabel", &TileGridViewController::titleLabel);
        b.outlet("menuButton", &TileGridViewController::menuButton);
        b.outlet("hiddenButton", &TileGridViewController::hiddenButton);
        b.outlet("alertButton", &TileGridViewController::alertButton);
        b.outlet("timerButton", &TileGridViewController::timerButton);
        b.outlet("lockedButton", &TileGridViewController::lockedButton);
        b.outlet("pickButton", &TileGridViewController::pickButton);
        b.outlet("nameField", &TileGridViewController::nameField);
        b.outlet("photoView", &TileGridViewController::photoView);
        b.outlet("grid", &TileGridViewController::grid);
        // The action names are likewise a contract with the storyboard: a button reaches its
        // method through the string, not through the C++ name.
        b.action("openMenu", &TileGridViewController::openMenu);
        b.action("askQuestion", &TileGridViewController::askQuestion);
        b.action("startTimer", &TileGridViewController::startTimer);
        b.action("pickPhoto", &TileGridViewController::pickPhoto);
    }

    void viewDidLoad() override {
        UIViewController::viewDidLoad();
        // The screens' grid: two tiles across, justified.
        auto layout = std::make_shared<UICollectionViewFlowLayout>();
        // Half the width less 3 leaves room for the insets and the gap. On a screen 375 wide a
        // tile is 184.5 by 239.85; two tiles, two insets of 1 and a gap of 1 take 372, so both fit
        // in one row.
        const double w = UIScreen::mainScreen().bounds().width() * 0.5 - 3;
        layout->setItemSize({w, w * 1.3});
        layout->setMinimumInteritemSpacing(1);
        grid->setContentInset({1, 1, 1, 1});
        grid->setCollectionViewLayout(layout);

        // These three are set on the class, not on this one menu.
        DropDown::setTextColor(UIColor::blackColor());
        DropDown::setBackgroundColor(UIColor::whiteColor());
        DropDown::setCellHeight(40);
        DropDown& menu = sizeMenu();
        menu.setAnchorView(menuButton);
        menu.setDirection(DropDown::Direction::bottom);
        menu.setDismissMode(DropDown::DismissMode::automatic);
        // Moves the list down by the button's height so that it opens below the button instead of
        // over it; a button 30 high gives {0, 30}.
        menu.setBottomOffset({0, menuButton->bounds().height()});
        menu.setDataSource(kSizes);
        // The menu is static, so a shared pointer in its closure would keep this controller alive
        // until the program exits. The weak one lets the screen go.
        std::weak_ptr<UIViewController> weakSelf = weak_from_this();
        menu.setSelectionAction([weakSelf](int index, std::string text) {
            // The cast down from UIViewController is valid because the pointer came from this very
            // object. If the screen is gone, lock gives null, the cast keeps it null, and the
            // choice is dropped.
            auto self = std::static_pointer_cast<TileGridViewController>(weakSelf.lock());
            if (!self) return;
            self->menuButton->titleLabel()->setText(text);
            print("chose " + text + " at " + std::to_string(index));
        });
    }

    void openMenu(UIView*) { sizeMenu().show(); }

    void askQuestion(UIView*) {
        // The quotes and angle brackets have to reach the page unchanged: the alert test compares
        // the whole message.
        auto alert = UIAlertController::alertControllerWithTitle("Borrow?", "Say \"yes\" <now>",
                                                                 UIAlertControllerStyleAlert);
        std::weak_ptr<UIViewController> weakSelf = weak_from_this();
        // Actions are numbered in the order they are added, so "Yes" is index 0, the index the
        // alert test posts. "Cancel" has no handler and leaves the title as it was.
        alert->addAction(UIAlertAction::actionWithTitle("Yes", UIAlertActionStyleDefault,
                                                        [weakSelf](UIAlertAction*) {
            if (auto self = std::static_pointer_cast<TileGridViewController>(weakSelf.lock())) {
                self->titleLabel->setText("Answered yes");
            }
        }));
        alert->addAction(UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyleCancel));
        presentViewController(alert, true);
    }

    void startTimer(UIView*) {
        // The last argument false makes the timer fire once. It does so a second after the tap,
        // when the tap's own answer has long been sent, which is what the event stream test
        // depends on.
        NSTimer::scheduledTimerWithTimeInterval(1.0, shared_from_this(), [this] {
            titleLabel->setText("Timer fired");
        }, false);
    }

    void pickPhoto(UIView*) {
        auto picker = std::make_shared<UIImagePickerController>();
        // Makes this controller the receiver of the picked photo, which arrives in
        // imagePickerControllerDidFinishPickingMediaWithInfo.
        picker->setDelegate(this);
        presentViewController(picker, true);
    }

    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController*,
                                                            const UIImagePickerInfo& info) override {
        // Without an original image the method returns early, leaving the old photo and the picker
        // in place. Otherwise the photo is set and the picker dismissed in the same call.
        auto original = info.find(UIImagePickerControllerOriginalImage);
        if (original == info.end()) return;
        photoView->setImage(original->second);
        dismissViewControllerAnimated(true);
    }

    // The section is ignored, so any section asked about has kTileCount tiles.
    int collectionViewNumberOfItemsInSection(UICollectionView*, int) override { return kTileCount; }

    UICollectionViewCellPtr collectionViewCellForItemAtIndexPath(UICollectionView* view,
                                                                 const NSIndexPath& path) override {
        // The cast gives null when the dequeued cell is of another class, and the method then
        // returns no cell.
        auto cell = std::dynamic_pointer_cast<TileCell>(
            view->dequeueReusableCellWithReuseIdentifier("cell", path));
        if (!cell) return nullptr;
        // Written on every call because a reused cell still carries the caption of the tile it
        // showed before. Items count from 0, so the first reads "Tile 0".
        cell->caption->setText("Tile " + std::to_string(path.item()));
        return cell;
    }

    void collectionViewDidSelectItemAtIndexPath(UICollectionView*, const NSIndexPath& path) override {
        // Only records the choice. It has to be stored before the detail screen loads, since that
        // screen reads it once.
        selectedTile() = path.item();
    }
};

class TileDetailViewController : public UIViewController {
public:
    UILabel* detailLabel = nullptr;
    static void bind(ClassBinder<TileDetailViewController>& b) {
        b.outlet("detailLabel", &TileDetailViewController::detailLabel);
    }
    void viewDidLoad() override {
        UIViewController::viewDidLoad();
        // Read at load time only, so a later change of the selection does not alter a detail
        // screen that is already loaded.
        detailLabel->setText("Tile " + std::to_string(selectedTile()));
    }
};

}  // namespace

int appMain() {
    // Registration comes first because UIApplicationMain is given a class name, not a type. The
    // same constant serves both calls, so the two cannot drift apart.
    registerObject<AppDelegate>(kDelegateClassName);
    registerView<TileCell>("TileCell");
    registerViewController<TileGridViewController>("TileGridViewController");
    registerViewController<TileDetailViewController>("TileDetailViewController");
    return UIApplicationMain(0, nullptr, nullptr, kDelegateClassName);
}

// Makes an opaque picture with a repeating red ramp and no green or blue. It returns an empty
// string if encoding fails. The byte count is worked out as an int, so width * height * 4 has to
// fit in one.
std::string jpegBytes(int width, int height) {
    PixelImage image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<std::size_t>(width * height * 4), 0);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        // The index i moves in steps of 4, so red runs 0, 4, 8 up to 248 at pixel 62, then wraps
        // to 1 at pixel 63 (252 % 251).
        image.rgba[i] = static_cast<std::uint8_t>(i % 251);
        image.rgba[i + 3] = 255;
    }
    auto bytes = encodeJpeg(image, 0.9);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

std::filesystem::path makeBundle(const std::string& name, bool withStoryboard) {
    namespace fs = std::filesystem;
    const fs::path bundle = testsupport::tempDirUntilExit("host-" + name);
    fs::create_directories(bundle / "Assets");
    if (withStoryboard) {
        // Throws if the fixture is missing or cannot be copied, so the setup stops here and not
        // later in a half-made bundle.
        fs::copy_file(fs::path(LENDROBE_SOURCE_DIR) / "tests/host/fixtures/Main.storyboard.json",
                      bundle / "Main.storyboard.json");
    }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the bundle is returned. Binary mode keeps the JPEG bytes from being changed as line
    // ends.
    std::ofstream(bundle / "Assets" / "dot.jpg", std::ios::binary) << jpegBytes(4, 4);
    // Wider than the smallest picture width the page asks for: a picture that is scaled.
    std::ofstream(bundle / "Assets" / "wide.jpg", std::ios::binary) << jpegBytes(200, 260);
    return bundle;
}

}  // namespace testapp
