/*
 * Drives the platform's controls as a user would and checks which callbacks run, in what order and
 * with what state, then checks the colour, font and UTF-8 code they draw on. Most interaction
 * tests put the control on a shown screen through ScreenFixture, since taps and typing are refused
 * outside a window. The user... methods return whether the input was accepted, which is not the
 * same as whether an action ran. Delegates and lambdas write to local logs that are compared
 * whole, so an extra or missing callback fails too.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "LifecycleRecorder.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSBundle.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIButton.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/FontMeasurer.h"
#include "platform/graphics/UIFont.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITextField.h"

namespace {

using namespace platform;
using lifecycle_test::ScreenFixture;

// Hue times six picks the sector and the fraction within it. For hue 0.0778, saturation 0.17,
// brightness 0.81 that is sector 0, fraction 0.4668: red is 0.81, blue is 0.81 * (1 - 0.17) =
// 0.6723, and green is 0.81 * (1 - 0.17 * 0.5332) = 0.7365784. With saturation 0 all three equal
// the brightness, whatever the hue.
TEST(UIColorHSB, ConvertsLikeTheStandardHSVFormula) {
    struct Case {
        double h, s, b;
        double red, green, blue;
    } cases[] = {
        {0.0028, 0.0, 0.82, 0.82, 0.82, 0.82},         // out-on-loan grey
        {0.0778, 0.17, 0.81, 0.81, 0.7365784, 0.6723},   // strip of the tab being left
        {0.075, 0.19, 0.76, 0.76, 0.68058, 0.6156},     // strip of the tab being shown
        {0.0028, 0.97, 0.65, 0.65, 0.0300924, 0.0195},  // dark red due line
        {1.0, 1.0, 1.0, 1.0, 0.0, 0.0},                 // hue 1 wraps to red
        {0.5, 1.0, 1.0, 0.0, 1.0, 1.0},
    };
    for (const auto& c : cases) {
        auto color = UIColor::initWithHue(c.h, c.s, c.b, 1.0);
        EXPECT_NEAR(color->red(), c.red, 1e-6) << c.h;
        EXPECT_NEAR(color->green(), c.green, 1e-6) << c.h;
        EXPECT_NEAR(color->blue(), c.blue, 1e-6) << c.h;
        EXPECT_EQ(color->alpha(), 1.0);
    }
}

TEST(UIButtonTitles, TitlePerStateAndDirectlySetLabelText) {
    UIButton button(CGRect{0, 0, 120, 40});
    button.setTitle("Category", UIControlStateNormal);
    EXPECT_EQ(button.titleLabel()->text(), "Category");

    // A text set on the label stays until the next setTitle for the current state...
    button.titleLabel()->setText("Dresses");
    button.setTitle("Chosen", UIControlStateSelected);  // another state: label unchanged
    EXPECT_EQ(button.titleLabel()->text(), "Dresses");
    // The current title comes from the titles stored per state, not from the label, so the text
    // set on the label does not show here.
    EXPECT_EQ(button.currentTitle(), "Category");
    button.setTitle("Shirt", UIControlStateNormal);
    EXPECT_EQ(button.titleLabel()->text(), "Shirt");

    // ...and the label follows a state change that changes the current title.
    button.setSelected(true);
    EXPECT_EQ(button.titleLabel()->text(), "Chosen");
    EXPECT_EQ(button.titleForState(UIControlStateNormal), "Shirt");
    button.setSelected(false);
    EXPECT_EQ(button.titleLabel()->text(), "Shirt");

    // A state without its own title falls back to the normal one.
    UIButton plain;
    plain.setTitle("Tab", UIControlStateNormal);
    plain.setSelected(true);
    EXPECT_EQ(plain.currentTitle(), "Tab");
    // Only currentTitle falls back to the normal state; titleForState gives what was set for
    // exactly that state, here nothing.
    EXPECT_EQ(plain.titleForState(UIControlStateSelected), "");
}

TEST(UIButtonActions, TapsReachActionsOnlyWhenShownAndEnabled) {
    ScreenFixture f;
    auto screen = f.make("A");
    f.show(screen);
    auto button = std::make_shared<UIButton>(CGRect{0, 0, 50, 50});
    int taps = 0;
    // Adds one only when the sender is this very button, so the final count of 1 proves both the
    // right sender and that no refused tap ran the action.
    button->addAction([&](UIView* sender) { taps += sender == button.get(); }, UIControlEventTouchUpInside, "tapped");
    EXPECT_FALSE(button->userTapped());  // not in a window
    screen->view()->addSubview(button);
    EXPECT_TRUE(button->userTapped());
    button->setHidden(true);
    EXPECT_FALSE(button->userTapped());
    // Each obstacle is lifted before the next is set, so every refusal below has a single cause.
    button->setHidden(false);
    button->setEnabled(false);
    EXPECT_FALSE(button->userTapped());
    button->setEnabled(true);
    screen->view()->setHidden(true);  // a hidden ancestor hides it too
    EXPECT_FALSE(button->userTapped());
    EXPECT_EQ(taps, 1);
}

struct EditingLog : UISearchBarDelegate, UITextFieldDelegate {
    std::vector<std::string> events;
    void searchBarSearchButtonClicked(UISearchBar* bar) override {
        // Logged before endEditing, which leads to the end callback; the other way round "end:"
        // could come before "search:".
        events.push_back("search:" + bar->text());
        bar->endEditing(true);
    }
    void searchBarTextDidEndEditing(UISearchBar* bar) override { events.push_back("end:" + bar->text()); }
    void textFieldDidEndEditing(UITextField* field) override { events.push_back("fieldEnd:" + field->text()); }
};

TEST(Editing, SearchBarEndsEditingOnSearchResignOrEndEditingButNotOnTyping) {
    ScreenFixture f;
    auto screen = f.make("A");
    f.show(screen);
    EditingLog log;
    auto bar = std::make_shared<UISearchBar>(CGRect{0, 0, 300, 44});
    auto field = std::make_shared<UITextField>(CGRect{0, 50, 300, 44});
    bar->setDelegate(&log);
    field->setDelegate(&log);
    screen->view()->addSubview(bar);
    screen->view()->addSubview(field);

    EXPECT_TRUE(bar->userTyped("red"));
    // The argument is the whole new text, not an addition: the search below reports "red shirt",
    // not "redred shirt".
    EXPECT_TRUE(bar->userTyped("red shirt"));
    EXPECT_TRUE(log.events.empty());  // typing never ends editing
    EXPECT_TRUE(bar->userPressedSearch());
    EXPECT_EQ(log.events, (std::vector<std::string>{"search:red shirt", "end:red shirt"}));
    EXPECT_FALSE(bar->isFirstResponder());

    log.events.clear();
    bar->userTyped("dress");
    EXPECT_TRUE(field->userTapped());  // another field taking over ends the bar's editing
    EXPECT_EQ(log.events, (std::vector<std::string>{"end:dress"}));
    field->userTyped("12.50");
    // Called on the screen's view, not on the field: it has to find the editing field among its
    // subviews.
    EXPECT_TRUE(screen->view()->endEditing(true));
    EXPECT_EQ(log.events.back(), "fieldEnd:12.50");

    log.events.clear();
    bar->userTyped("gone");
    // The test's own shared pointer keeps the bar alive, so it can still be asked to type once it
    // is off screen.
    bar->removeFromSuperview();  // leaving the window ends editing
    EXPECT_EQ(log.events, (std::vector<std::string>{"end:gone"}));
    EXPECT_FALSE(bar->userTyped("again"));  // off screen: refused
}

// Resigning still returns true when nothing was being edited; only the delegate call is left out.
TEST(Editing, ResignFirstResponderOnANonEditingFieldDoesNothing) {
    UITextField field;
    EditingLog log;
    field.setDelegate(&log);
    EXPECT_TRUE(field.resignFirstResponder());
    EXPECT_TRUE(log.events.empty());
}

TEST(UISegmentedControlTest, SelectionAndValueChangedAction) {
    ScreenFixture f;
    auto screen = f.make("A");
    f.show(screen);
    auto control = std::make_shared<UISegmentedControl>(std::vector<std::string>{"Lending", "Borrowing"});
    screen->view()->addSubview(control);
    control->setSelectedSegmentIndex(0);
    std::vector<int> seen;
    control->addAction([&](UIView* sender) { seen.push_back(static_cast<UISegmentedControl*>(sender)->selectedSegmentIndex()); },
                       UIControlEventValueChanged, "indexChanged");
    // Also makes the next user selection of segment 0 a real change; with 0 still selected it
    // would report nothing.
    control->setSelectedSegmentIndex(1);  // code: no action
    EXPECT_TRUE(control->userSelectedSegment(0));
    EXPECT_TRUE(control->userSelectedSegment(0));  // same segment: no change, no action
    // Two segments allow only 0 and 1. A user selection outside that range is refused, whereas the
    // setter below turns 7 into no selection.
    EXPECT_FALSE(control->userSelectedSegment(2));
    EXPECT_FALSE(control->userSelectedSegment(-1));
    EXPECT_EQ(seen, (std::vector<int>{0}));
    control->setSelectedSegmentIndex(7);
    EXPECT_EQ(control->selectedSegmentIndex(), UISegmentedControlNoSegment);
}

TEST(AlertController, HandlerRunsAfterTheAlertClosed) {
    ScreenFixture f;
    auto screen = f.make("A");
    f.show(screen);
    auto alert = UIAlertController::alertControllerWithTitle("You borrowed an item! Go check out your closet.", "",
                                                             UIAlertControllerStyleAlert);
    // A marker that is never dereferenced. Not being null, it lets the null check below prove that
    // the handler ran and found the alert already gone.
    UIViewController* presentedInsideHandler = reinterpret_cast<UIViewController*>(1);
    alert->addAction(UIAlertAction::actionWithTitle("Ok", UIAlertActionStyleDefault, [&](UIAlertAction*) {
        presentedInsideHandler = screen->presentedViewController();
    }));
    screen->presentViewController(alert, true);
    EXPECT_EQ(screen->presentedViewController(), alert.get());
    EXPECT_TRUE(f.log->empty());  // the presenter stays on screen: no callbacks
    EXPECT_EQ(f.window->topmostPresentedViewController(), alert.get());
    // An index past the single action is refused and leaves the alert open, so choosing "Ok" next
    // still works.
    EXPECT_FALSE(alert->userSelectedActionAtIndex(3));
    EXPECT_TRUE(alert->userSelectedActionWithTitle("Ok"));
    EXPECT_EQ(presentedInsideHandler, nullptr);
    EXPECT_FALSE(alert->userSelectedActionAtIndex(0));  // closed: a second tap does nothing
}

// The second cancel action is dropped with one console line; the first stays and nothing is
// thrown.
TEST(AlertController, OnlyOneCancelAction) {
    std::vector<std::string> lines;
    ScopedConsoleSink sink([&](std::string_view line) { lines.emplace_back(line); });
    auto sheet = UIAlertController::alertControllerWithTitle("Import Image", "", UIAlertControllerStyleActionSheet);
    sheet->addAction(UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyleCancel));
    sheet->addAction(UIAlertAction::actionWithTitle("Also cancel", UIAlertActionStyleCancel));
    EXPECT_EQ(sheet->actions().size(), 1u);
    EXPECT_EQ(lines.size(), 1u);
}

// Dismisses the picker only when there is an image; a missing key and a null image are treated
// alike. The completion captures this, so the delegate must live until the dismissal has finished.
struct PickerDelegate : UIImagePickerControllerDelegate {
    UIViewController* presenter = nullptr;
    std::vector<std::string> events;
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController*, const UIImagePickerInfo& info) override {
        auto original = info.find(UIImagePickerControllerOriginalImage);
        if (original == info.end() || !original->second) {
            events.push_back("no image");
            return;  // the picker stays open
        }
        events.push_back(info.count(UIImagePickerControllerEditedImage) ? "edited" : "original");
        presenter->dismissViewControllerAnimated(true, [this] { events.push_back("dismissed"); });
    }
};

TEST(ImagePicker, ReportsThePickedImageAndTheDelegateDismisses) {
    ScreenFixture f;
    auto screen = f.make("A");
    f.show(screen);
    PickerDelegate delegate;
    delegate.presenter = screen.get();
    auto picker = std::make_shared<UIImagePickerController>();
    picker->setDelegate(&delegate);
    picker->setSourceType(UIImagePickerControllerSourceTypePhotoLibrary);
    EXPECT_FALSE(picker->userPickedImage(nullptr));  // not presented yet
    screen->presentViewController(picker, true);
    // Accepted although there is no image: the pick reaches the delegate, which logs "no image"
    // and leaves the picker presented for the next pick.
    EXPECT_TRUE(picker->userPickedImage(nullptr));
    EXPECT_EQ(screen->presentedViewController(), picker.get());
    EXPECT_TRUE(picker->userPickedImage(std::make_shared<UIImage>()));
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"no image", "original", "dismissed"}));
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    // Cancel without a cancel method of its own: the default dismisses the picker.
    screen->presentViewController(picker, true);
    EXPECT_TRUE(picker->userCancelled());
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

class Fonts : public ::testing::Test {
protected:
    // Named fonts are looked up in the shared catalogue, so it has to be loaded before
    // fontWithName can find Alike-Regular.
    void SetUp() override { FontCatalog::shared().load(std::string(LENDROBE_RESOURCES_DIR) + "/fonts"); }
};

TEST_F(Fonts, NamedFontsSystemFontAndMeasurement) {
    EXPECT_EQ(UIFont::fontWithName("NoSuchFont", 17), nullptr);
    // A size of zero gives no font even for a known name, so callers must check for null in both
    // cases.
    EXPECT_EQ(UIFont::fontWithName("Alike-Regular", 0), nullptr);
    auto alike = UIFont::fontWithName("Alike-Regular", 17);
    ASSERT_NE(alike, nullptr);
    auto system = UIFont::systemFontOfSize(17);
    EXPECT_EQ(alike->widthOfText(""), 0);
    const double shirts = alike->widthOfText("Shirts");
    // Loose bounds of 34 and 102 points, a third of the size to the full size per letter; they
    // catch a wrong scale without tying the test to exact glyph widths.
    EXPECT_GT(shirts, 17 * 2);  // six letters of a 17-point serif
    EXPECT_LT(shirts, 17 * 6);
    EXPECT_NE(shirts, system->widthOfText("Shirts"));  // different faces
    EXPECT_DOUBLE_EQ(alike->fontWithSize(34)->widthOfText("Shirts"), 2 * shirts);  // linear in size
    EXPECT_DOUBLE_EQ(alike->widthOfText("Shirts"), shirts);  // cached value is the same
    EXPECT_GT(alike->widthOfText("Shirts Shirts"), 2 * shirts);  // the space adds width
    EXPECT_GT(alike->lineHeight(), 17);
    // Malformed UTF-8 measures as replacement characters, never a crash.
    EXPECT_GT(alike->widthOfText(std::string("\xff\xfe", 2)), 0);
}

TEST_F(Fonts, LabelIntrinsicSizeFollowsItsFont) {
    UILabel label;
    label.setText("All items");
    label.setFont(UIFont::fontWithName("Alike-Regular", 17));
    const CGSize size = label.intrinsicContentSize();
    EXPECT_DOUBLE_EQ(size.width, UIFont::fontWithName("Alike-Regular", 17)->widthOfText("All items"));
    label.setText("");
    // Empty text takes no height either, not the height of one line.
    EXPECT_EQ(label.intrinsicContentSize(), (CGSize{0, 0}));
}

// Two bytes c3 a9 give (0x03 << 6) | 0x29 = 0xe9. In bad input a sequence cut short gives one
// replacement character, while the overlong and surrogate forms give one for each byte: two for c0
// af, three for ed a0 80.
TEST(Utf8, DecodesAndReplacesBadBytes) {
    struct Case {
        std::string bytes;
        std::u32string expected;
    } cases[] = {
        {"ab", U"ab"},
        {"\xc3\xa9", U"\u00e9"},
        {"\xe2\x82\xac", U"\u20ac"},
        {"\xf0\x9f\x91\x97", U"\U0001F457"},
        {"\xc3", U"\uFFFD"},               // cut short
        {"\xc0\xaf", U"\uFFFD\uFFFD"},     // overlong
        {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
    };
    // Shared by all cases on purpose: the decoder must replace what the string held, since
    // appending would fail from the second case on.
    std::u32string out;
    for (const auto& c : cases) {
        FontMeasurer::decodeUtf8(c.bytes, out);
        EXPECT_EQ(out, c.expected);
    }
}

}  // namespace
