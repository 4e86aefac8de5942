/*
 * Drives the process-wide application from outside: the constructor resets the shared state and
 * points it at this device's directories and screen, boot runs the app's entry, and the event
 * methods act on views of the key window. An event's lambda goes through deliver, which runs it on
 * the main run loop under guarded, so a throw becomes a failed result, and then posts settle to
 * drain the loop and lay out the window. Views are looked up by id inside the event, so no view
 * pointer is kept between events. Until boot succeeds, running_ stays false and deliver refuses
 * what it is given. Rendering settles first as well, so the tree shows the effects of earlier
 * work.
 */
#include "host/Device.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/AssetCatalog.h"
#include "platform/foundation/Console.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/ListView.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIWindow.h"

namespace host {
namespace {

using platform::RunLoop;
using platform::UIView;

// One bad side replaces the whole size: {0, 800} gives 375 x 667, not 375 x 800. It runs in the
// constructor's initializer list, so screenSize_ and the bounds set from it are within range from
// the start.
platform::CGSize checkedScreenSize(platform::CGSize size) {
    const bool usable = std::isfinite(size.width) && std::isfinite(size.height) &&
                        size.width >= 1 && size.height >= 1 && size.width <= 10000 &&
                        size.height <= 10000;
    if (usable) return size;
    platform::print("Device: a screen must be between 1 and 10000 points each way; using 375 x 667");
    return {375, 667};
}

// Appends parents before children and siblings in subview order, so the frontmost bar ends up last
// and callers read the vector from its end.
void collectShownNavigationBars(UIView& view, std::vector<platform::UINavigationBar*>& bars) {
    if (auto* bar = dynamic_cast<platform::UINavigationBar*>(&view); bar && bar->isShownOnScreen()) {
        bars.push_back(bar);
    }
    // The search goes on below a bar and below hidden views; the visibility test applies to each
    // bar by itself.
    for (const auto& child : view.subviews()) collectShownNavigationBars(*child, bars);
}

// Looks at the topmost presented controller alone: an alert with something else presented over it
// is not found. The result is null when there is no window, nothing is presented, or the top is
// another kind of controller.
platform::UIAlertController* openAlert(platform::UIWindow* window) {
    if (!window) return nullptr;
    return dynamic_cast<platform::UIAlertController*>(window->topmostPresentedViewController());
}

// Reads the same topmost controller as openAlert, so a picker with an alert on top of it is not
// found until the alert has gone.
platform::UIImagePickerController* openPicker(platform::UIWindow* window) {
    if (!window) return nullptr;
    return dynamic_cast<platform::UIImagePickerController*>(
        window->topmostPresentedViewController());
}

// Runs `work`, turning anything it throws into one console line and a failure.
template <class Work>
EventResult guarded(const char* what, Work&& work) {
    // `what` names the step in the message: a std::runtime_error("bad row") thrown during a tap is
    // both printed and returned as "tap failed: bad row".
    try {
        return work();
    } catch (const std::exception& error) {
        platform::print(std::string(what) + " failed: " + error.what());
        return EventResult::failure(std::string(what) + " failed: " + error.what());
    } catch (...) {
        // Something thrown that is not a std::exception has no text to read, so the step's name is
        // all the message can carry.
        platform::print(std::string(what) + " failed");
        return EventResult::failure(std::string(what) + " failed");
    }
}

}  // namespace

// The outlet name wins when there is one; otherwise the id tells apart views of the same class,
// and it is the same id the event methods take.
std::string describeView(const UIView& view) {
    std::string name = view.runtimeClassName();
    if (!view.outletName().empty()) return name + " '" + view.outletName() + "'";
    return name + " #" + std::to_string(view.viewId());
}

// The body has to read the members, not the parameters: both paths have been moved from by the
// time it runs.
Device::Device(std::filesystem::path bundleDirectory, std::filesystem::path documentsDirectory,
               platform::CGSize screenSize, Clock clock, AppEntry appEntry)
    : bundleDirectory_(std::move(bundleDirectory)),
      documentsDirectory_(std::move(documentsDirectory)),
      screenSize_(checkedScreenSize(screenSize)),
      appEntry_(std::move(appEntry)) {
    // The constructing thread becomes the main thread here, before anything is posted to the loop.
    RunLoop& loop = RunLoop::main();
    loop.bindToCurrentThread();
    // These singletons outlive a Device, so what an earlier one left in them is cleared before
    // this one's clock, screen and directories are set.
    loop.reset();
    loop.useClock(clock == Clock::manual ? RunLoop::ClockKind::manual : RunLoop::ClockKind::real);
    platform::DropDown::hideVisible();
    platform::DropDown::resetAppearance();
    platform::UIApplication::sharedApplication().reset();
    platform::UNUserNotificationCenter::current().reset();
    platform::UIScreen::mainScreen().setBounds({0, 0, screenSize_.width, screenSize_.height});
    platform::NSBundle::setMainBundleDirectory(bundleDirectory_);
    platform::NSFileManager::defaultManager().setDocumentsDirectory(documentsDirectory_);
    platform::AssetCatalog::shared().load(bundleDirectory_ / "Assets");
    // The error_code overload makes a failed lookup count as "no fonts" instead of throwing out of
    // the constructor. The fonts directory is optional; the assets are loaded without such a test.
    std::error_code error;
    if (std::filesystem::exists(bundleDirectory_ / "fonts", error)) {
        platform::FontCatalog::shared().load(bundleDirectory_ / "fonts");
    }
}

// Clears the same shared state the constructor took over. The run loop goes last, after the steps
// that could still queue work on it.
Device::~Device() {
    platform::DropDown::hideVisible();
    platform::UIApplication::sharedApplication().reset();
    platform::UNUserNotificationCenter::current().reset();
    RunLoop::main().reset();
}

EventResult Device::boot() {
    // running_ is set only after the entry returns 0, so a failed boot does not block another
    // attempt.
    if (running_) return EventResult::failure("the app is already running");
    EventResult result = RunLoop::main().postAndWait([this] {
        return guarded("boot", [this] {
            if (!appEntry_) return EventResult::failure("the device was given no app to start");
            // UIApplicationMain explains a failure on the console; keep its words for the result.
            std::string lastLine;
            // A console sink that remembers the latest line and hands it on to the sink that was
            // there before. Its reference points into this lambda's frame, so the sink must be
            // taken out again before lastLine goes.
            struct PassOn {
                std::string& lastLine;
                platform::ConsoleSink previous;
                void operator()(std::string_view line) const {
                    // Copies the text, since the string_view need not outlive the call.
                    lastLine = line;
                    // Without an earlier sink the line goes to stdout, with an explicit length
                    // because a string_view need not end in a null character.
                    if (previous) previous(line);
                    else std::fprintf(stdout, "%.*s\n", int(line.size()), line.data());
                }
            };
            // Shared between the installed sink and this scope: the previous sink is known only
            // once setConsoleSink has returned, and by then the new one is already in place and
            // must still see it.
            auto passOn = std::make_shared<PassOn>(PassOn{lastLine, {}});
            passOn->previous = platform::setConsoleSink([passOn](std::string_view line) { (*passOn)(line); });
            // Puts the previous sink back on each way out, a throw from the entry included.
            // Unwinding happens before guarded's handler runs, so the "boot failed" line already
            // goes to the restored sink. Being declared after lastLine, this object is destroyed
            // first.
            struct Restore {
                std::shared_ptr<PassOn> passOn;
                ~Restore() { platform::setConsoleSink(std::move(passOn->previous)); }
            } restore{passOn};
            const int status = appEntry_();
            // The last line printed during the entry becomes the reason, so a line printed after
            // the real explanation would take its place.
            if (status != 0) {
                return EventResult::failure(lastLine.empty() ? "the app did not start" : lastLine);
            }
            running_ = true;
            return EventResult::success();
        });
    });
    // A second post, so the layout comes after work the app queued while starting. It runs after a
    // failed boot too, and its own failures do not change the result.
    RunLoop::main().postAndWait([this] { settle(); });
    return result;
}

// Asks the application afresh on each call, so a change of key window is seen by the next caller.
// Callers have to handle null.
platform::UIWindow* Device::window() const {
    return platform::UIApplication::sharedApplication().keyWindow();
}

UIView* Device::viewWithId(std::uint64_t viewId) const {
    platform::UIWindow* w = window();
    return w ? w->findViewById(viewId) : nullptr;
}

// Drains before laying out, because queued work can still change views. A throw from the queue
// skips the layout; guarded prints it, but the result is dropped, so an event that succeeded stays
// a success.
void Device::settle() {
    guarded("layout", [this] {
        RunLoop::main().drain();
        if (platform::UIWindow* w = window()) w->layoutIfNeeded();
        return EventResult::success();
    });
}

template <class Event>
EventResult Device::deliver(const char* name, Event&& event) {
    // Capturing `event` by reference works because postAndWait does not return before the closure
    // has run. running_ is tested inside the closure, on the thread where boot sets it. A refused
    // event is still followed by settle.
    RunLoop& loop = RunLoop::main();
    EventResult result = loop.postAndWait([this, name, &event] {
        if (!running_) return EventResult::failure("the app is not running");
        return guarded(name, event);
    });
    // Queued after whatever the event posted, so the layout sees its effects.
    loop.postAndWait([this] { settle(); });
    return result;
}

// Mind the sense at the call sites: an EventResult is true on success, so `!refused` means that
// the event was refused and the result is passed on.
EventResult Device::refuseWhileAlertIsUp() const {
    if (auto* alert = openAlert(window())) {
        return EventResult::failure("an alert is open (\"" + alert->alertTitle() +
                                    "\"): choose one of its actions first");
    }
    return EventResult::success();
}

// `view` is filled in even when the check fails on visibility or touches, so callers must test the
// result and not the pointer. The pointer is meant for use within the same event.
EventResult Device::findTouchable(std::uint64_t viewId, UIView*& view) const {
    view = viewWithId(viewId);
    if (!view) return EventResult::failure("no view " + std::to_string(viewId) + " on screen");
    if (!view->isShownOnScreen()) {
        return EventResult::failure(describeView(*view) + " is not visible (hidden or transparent)");
    }
    // A view with touches off lets them through to what is behind it (a label in a cell), but
    // an ancestor with touches off keeps them from its whole subtree.
    for (UIView* v = view->superview(); v; v = v->superview()) {
        if (!v->isUserInteractionEnabled()) {
            return EventResult::failure(describeView(*view) + " does not take touches");
        }
    }
    return EventResult::success();
}

EventResult Device::tap(std::uint64_t viewId) {
    return deliver("tap", [this, viewId] {
        if (auto refused = refuseWhileAlertIsUp(); !refused) return refused;
        // This comes before the lookup: when the open list uses up the touch, the tap succeeds
        // without reaching the view, even if viewId is unknown.
        if (platform::DropDown::userTappedOutside()) return EventResult::success();
        UIView* view = nullptr;
        if (auto refused = findTouchable(viewId, view); !refused) return refused;
        // The touch goes to the view or the nearest ancestor that does something with it;
        // a cell of a list selects its row.
        for (UIView* v = view; v && v != window(); v = v->superview()) {
            // findTouchable has already required touches on all ancestors, so this can pass over
            // just the view itself. For a label with touches off inside a cell, the walk skips the
            // label and tries the cell next.
            if (!v->isUserInteractionEnabled()) continue;
            if (v->userTapped()) return EventResult::success();
            // A cell that did not handle the tap itself selects its row, provided it sits directly
            // in a list and has a row number of at least 0. If tapRow declines, the walk continues
            // upwards, so a list nested in another list's cell can still select the outer row.
            if (auto* cell = dynamic_cast<platform::ReusableCell*>(v)) {
                auto* list = dynamic_cast<platform::ListView*>(cell->superview());
                if (list && cell->displayedRow() >= 0 && list->tapRow(cell->displayedRow())) {
                    return EventResult::success();
                }
            }
        }
        // Names the view that was asked for, not the last ancestor tried.
        return EventResult::failure(describeView(*view) + " does nothing when tapped");
    });
}

EventResult Device::tapCell(std::uint64_t listViewId, int row) {
    return deliver("tapCell", [this, listViewId, row] {
        if (auto refused = refuseWhileAlertIsUp(); !refused) return refused;
        if (platform::DropDown::userTappedOutside()) return EventResult::success();
        UIView* view = nullptr;
        if (auto refused = findTouchable(listViewId, view); !refused) return refused;
        auto* list = dynamic_cast<platform::ListView*>(view);
        if (!list) return EventResult::failure(describeView(*view) + " is not a list");
        // Brings the list's cells up to date before the row is looked for; otherwise a row added
        // since the last layout could be reported as not on screen.
        list->layoutIfNeeded();
        if (!list->tapRow(row)) {
            return EventResult::failure("row " + std::to_string(row) + " of " + describeView(*view) +
                                        " is not on screen");
        }
        return EventResult::success();
    });
}

EventResult Device::typeText(std::uint64_t viewId, const std::string& text) {
    return deliver("typeText", [this, viewId, &text] {
        if (auto refused = refuseWhileAlertIsUp(); !refused) return refused;
        // The answer is ignored here, unlike in tap: the list gets its outside touch and the
        // typing still goes on to the field.
        platform::DropDown::userTappedOutside();
        UIView* view = nullptr;
        if (auto refused = findTouchable(viewId, view); !refused) return refused;
        bool typed = false;
        // The view itself must be the text field or search bar; there is no walk to an ancestor as
        // in tap.
        if (auto* field = dynamic_cast<platform::UITextField*>(view)) {
            typed = field->userTyped(text);
        } else if (auto* searchBar = dynamic_cast<platform::UISearchBar*>(view)) {
            typed = searchBar->userTyped(text);
        } else {
            return EventResult::failure(describeView(*view) + " does not take text");
        }
        if (!typed) return EventResult::failure(describeView(*view) + " refused the text");
        return EventResult::success();
    });
}

EventResult Device::endEditing(std::uint64_t viewId) {
    return deliver("endEditing", [this, viewId] {
        if (auto refused = refuseWhileAlertIsUp(); !refused) return refused;
        UIView* view = nullptr;
        if (auto refused = findTouchable(viewId, view); !refused) return refused;
        // Tested apart from the resignation, so that a view without focus and a view that declines
        // to give it up produce different errors.
        if (!view->isFirstResponder()) {
            return EventResult::failure(describeView(*view) + " is not being edited");
        }
        if (!view->resignFirstResponder()) {
            return EventResult::failure(describeView(*view) + " did not stop editing");
        }
        return EventResult::success();
    });
}

EventResult Device::pressReturn(std::uint64_t viewId) {
    return deliver("pressReturn", [this, viewId] {
        if (auto refused = refuseWhileAlertIsUp(); !refused) return refused;
        UIView* view = nullptr;
        if (auto refused = findTouchable(viewId, view); !refused) return refused;
        // Stays false when the control declines the key, which is reported below as not being
        // edited. A view of another kind returns earlier with its own message.
        bool pressed = false;
        if (auto* field = dynamic_cast<platform::UITextField*>(view)) {
            pressed = field->userPressedReturn();
        } else if (auto* searchBar = dynamic_cast<platform::UISearchBar*>(view)) {
            pressed = searchBar->userPressedSearch();
        } else {
            return EventResult::failure(describeView(*view) + " has no keyboard");
        }
        if (!pressed) return EventResult::failure(describeView(*view) + " is not being edited");
        return EventResult::success();
    });
}

EventResult Device::selectSegment(std::uint64_t viewId, int index) {
    return deliver("selectSegment", [this, viewId, index] {
        if (auto refused = refuseWhileAlertIsUp(); !refused) return refused;
        if (platform::DropDown::userTappedOutside()) return EventResult::success();
        UIView* view = nullptr;
        if (auto refused = findTouchable(viewId, view); !refused) return refused;
        auto* control = dynamic_cast<platform::UISegmentedControl*>(view);
        if (!control) return EventResult::failure(describeView(*view) + " has no segments");
        // The control judges the index, and the message gives the valid count: asking for segment
        // 5 of 3 reads "has no segment 5 (it has 3)".
        if (!control->userSelectedSegment(index)) {
            return EventResult::failure(describeView(*view) + " has no segment " +
                                        std::to_string(index) + " (it has " +
                                        std::to_string(control->numberOfSegments()) + ")");
        }
        return EventResult::success();
    });
}

EventResult Device::chooseDropDownRow(int row) {
    return deliver("chooseDropDownRow", [this, row] {
        if (auto refused = refuseWhileAlertIsUp(); !refused) return refused;
        platform::DropDown* list = platform::DropDown::visible();
        if (!list) return EventResult::failure("no drop-down list is open");
        // A list without a frame in the window can't be touched. It is closed here, since left
        // open it would stay the visible list and stand in the way of later taps.
        if (!list->frameInWindow()) {
            list->hide();
            return EventResult::failure("the open drop-down list lost its anchor and closed");
        }
        if (!list->userSelectedRow(row)) {
            return EventResult::failure("the open drop-down list has no row " + std::to_string(row) +
                                        " (it has " + std::to_string(list->dataSource().size()) +
                                        ")");
        }
        return EventResult::success();
    });
}

EventResult Device::scroll(std::uint64_t viewId, platform::CGPoint contentOffset) {
    return deliver("scroll", [this, viewId, contentOffset] {
        if (auto refused = refuseWhileAlertIsUp(); !refused) return refused;
        // As in typeText, an open list is told of the touch but does not use up the scroll.
        platform::DropDown::userTappedOutside();
        UIView* view = nullptr;
        if (auto refused = findTouchable(viewId, view); !refused) return refused;
        auto* scrollView = dynamic_cast<platform::UIScrollView*>(view);
        if (!scrollView) return EventResult::failure(describeView(*view) + " does not scroll");
        if (!scrollView->isScrollEnabled()) {
            return EventResult::failure(describeView(*view) + " has scrolling switched off");
        }
        // An offset beyond the content is clamped, not refused, so a scroll past the end succeeds
        // and stops at the limit.
        scrollView->setContentOffset(scrollView->clampedContentOffset(contentOffset));
        return EventResult::success();
    });
}

EventResult Device::pickPhoto(const std::string& bytes) {
    // Decoding happens on the calling thread, before anything is posted, so a worker's large photo
    // does not hold up the main loop.
    auto image = platform::UIImage::imageWithData(bytes);
    if (!image) {
        // With unreadable bytes and no picker open, the missing picker is the error reported, in
        // the same words pickImage uses.
        if (!openPicker(window())) return EventResult::failure("no photo picker is open");
        return EventResult::failure("the photo is not a JPEG or PNG image the app can read");
    }
    return pickImage(std::move(image));
}

EventResult Device::pickImage(platform::UIImagePtr image) {
    return deliver("pickPhoto", [this, &image] {
        // No separate alert check is needed: with an alert on top, openPicker finds no picker and
        // the event is refused.
        auto* picker = openPicker(window());
        if (!picker) return EventResult::failure("no photo picker is open");
        if (!picker->userPickedImage(std::move(image))) {
            return EventResult::failure("the photo picker is not on screen");
        }
        return EventResult::success();
    });
}

EventResult Device::cancelPicker() {
    return deliver("cancelPicker", [this] {
        auto* picker = openPicker(window());
        if (!picker) return EventResult::failure("no photo picker is open");
        // Here a picker that can't be cancelled is an error, whereas goBack ignores the same
        // answer.
        if (!picker->userCancelled()) return EventResult::failure("the photo picker is not on screen");
        return EventResult::success();
    });
}

EventResult Device::answerNotificationPermission(platform::UNAuthorizationStatus status) {
    // The answer goes straight to the notification center and through no view, so an open alert
    // does not hold it back.
    return deliver("answerNotificationPermission", [status] {
        platform::UNUserNotificationCenter::current().answerAuthorization(status);
        return EventResult::success();
    });
}

EventResult Device::tapAlertAction(std::size_t index) {
    return deliver("tapAlertAction", [this, index] {
        auto* alert = openAlert(window());
        if (!alert) return EventResult::failure("no alert is open");
        // The index counts disabled actions too, and so does the total in the message: with two
        // actions of which the second is disabled, index 1 gives "no enabled action 1 (it has 2)".
        if (!alert->userSelectedActionAtIndex(index)) {
            return EventResult::failure("the alert has no enabled action " + std::to_string(index) +
                                        " (it has " + std::to_string(alert->actions().size()) + ")");
        }
        return EventResult::success();
    });
}

EventResult Device::tapAlertAction(const std::string& title) {
    return deliver("tapAlertAction", [this, &title] {
        auto* alert = openAlert(window());
        if (!alert) return EventResult::failure("no alert is open");
        if (!alert->userSelectedActionWithTitle(title)) {
            return EventResult::failure("the alert has no enabled action titled \"" + title + "\"");
        }
        return EventResult::success();
    });
}

EventResult Device::tapBackButton() {
    return deliver("tapBackButton", [this] {
        if (auto refused = refuseWhileAlertIsUp(); !refused) return refused;
        if (platform::DropDown::userTappedOutside()) return EventResult::success();
        std::vector<platform::UINavigationBar*> bars;
        if (platform::UIWindow* w = window()) collectShownNavigationBars(*w, bars);
        // Goes from the frontmost bar to those behind it, trying the left item before the back
        // button. The first button that accepts the tap ends the search; a hidden or declining one
        // lets it move on.
        for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
            for (platform::UIButton* button : {(*it)->leftItemButton(), (*it)->backButton()}) {
                if (button && button->isShownOnScreen() && button->userTapped()) {
                    return EventResult::success();
                }
            }
        }
        return EventResult::failure("no back button on screen");
    });
}

EventResult Device::closeDropDown() {
    return deliver("closeDropDown", [] {
        // The answer is dropped, so the event succeeds whether or not a list was open or closed.
        platform::DropDown::userTappedOutside();
        return EventResult::success();
    });
}

namespace {

// The control goBack would use on the frontmost navigation bar, if one is shown.
platform::UIButton* shownBackControl(platform::UIWindow* window) {
    // The same search as in tapBackButton, but without tapping: isEnabled stands in for the
    // button's answer, which lets canGoBack ask without side effects.
    std::vector<platform::UINavigationBar*> bars;
    if (window) collectShownNavigationBars(*window, bars);
    for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
        for (platform::UIButton* button : {(*it)->leftItemButton(), (*it)->backButton()}) {
            if (button && button->isShownOnScreen() && button->isEnabled()) return button;
        }
    }
    return nullptr;
}

// Gives the position in the full action list, which is what userSelectedActionAtIndex expects. 0
// is a valid position, hence the optional; a disabled cancel action counts as none.
std::optional<std::size_t> cancelActionIndex(const platform::UIAlertController& alert) {
    const auto& actions = alert.actions();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (actions[i]->style() == platform::UIAlertActionStyleCancel && actions[i]->isEnabled()) return i;
    }
    return std::nullopt;
}

}  // namespace

EventResult Device::goBack() {
    return deliver("goBack", [this] {
        // Each case returns, so one call undoes one thing: with a drop-down open over a pushed
        // screen, the first goBack closes the list and a second one leaves the screen.
        if (platform::DropDown::visible()) {
            platform::DropDown::userTappedOutside();
            return EventResult::success();
        }
        if (auto* alert = openAlert(window())) {
            // Returns even when there is no cancel action, so that going back can't reach the
            // navigation bar behind an alert.
            if (const auto cancel = cancelActionIndex(*alert)) alert->userSelectedActionAtIndex(*cancel);
            return EventResult::success();
        }
        if (auto* picker = openPicker(window())) {
            // Whether the picker accepted is ignored, since having nothing to go back to is not an
            // error here.
            picker->userCancelled();
            return EventResult::success();
        }
        if (platform::UIButton* back = shownBackControl(window())) back->userTapped();
        return EventResult::success();
    });
}

// Has to follow the same cases as goBack, or the two will disagree. An alert decides the answer
// alone: without an enabled cancel action it gives false, even if the bar behind it has a back
// button.
bool Device::canGoBack() const {
    return RunLoop::main().postAndWait([this] {
        if (platform::DropDown::visible() || openPicker(window())) return true;
        if (auto* alert = openAlert(window())) return cancelActionIndex(*alert).has_value();
        return shownBackControl(window()) != nullptr;
    });
}

std::size_t Device::advance(double seconds) {
    RunLoop& loop = RunLoop::main();
    const std::size_t fired = loop.postAndWait([&loop, seconds] { return loop.advance(seconds); });
    // Posted separately, so the layout follows work that the timers queued. The returned count was
    // taken before this and leaves that work out.
    loop.postAndWait([this] { settle(); });
    return fired;
}

std::size_t Device::runLoopOnce(double maxWaitSeconds) {
    // Called directly and not posted, because this call is what serves the work other threads have
    // posted and are waiting for.
    const std::size_t ran = RunLoop::main().runOnce(maxWaitSeconds);
    // An idle pass skips the layout, so a host can poll in a tight loop without laying out each
    // time.
    if (ran > 0 && running_) settle();
    return ran;
}

RenderTree Device::render() {
    return RunLoop::main().postAndWait([this] {
        settle();
        RenderTree tree;
        // Gives the tree a size when there is no window. renderWindow's result replaces the whole
        // tree, so fields that do not come from the window must be filled in after it.
        tree.screen = screenSize_;
        if (platform::UIWindow* w = window()) tree = renderWindow(*w);
        // canGoBack posts to the loop from inside a loop task. This depends on postAndWait running
        // at once on the main thread; queued, it would wait for itself.
        tree.canGoBack = canGoBack();
        const auto& center = platform::UNUserNotificationCenter::current();
        tree.notifications = {center.isAskingForAuthorization(), center.pendingNotifications(),
                              center.authorizationStatus()};
        return tree;
    });
}

std::string Device::renderJson() { return toJson(render()); }

}  // namespace host
