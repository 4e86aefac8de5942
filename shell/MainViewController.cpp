#include "shell/MainViewController.h"

#include <memory>
#include <string>

#include "browse/CatalogueAhead.h"
#include "closet/TabSwitch.h"
#include "model/AppState.h"
#include "model/Today.h"
#include "news/Reminders.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UNUserNotificationCenter.h"
#include "platform/storyboard/UIStoryboard.h"
#include "shell/DocumentUpdates.h"

namespace shell {

void MainViewController::bind(platform::ClassBinder<MainViewController>& b) {
    b.outlet("contentView", &MainViewController::contentView);
    b.outletCollection("buttons", &MainViewController::buttons);
    b.outlet("searchView", &MainViewController::searchView);
    b.outlet("closetView", &MainViewController::closetView);
    b.outlet("newsView", &MainViewController::newsView);
    b.outlet("newsBadge", &MainViewController::newsBadge);
    b.action("didPressTab", &MainViewController::didPressTab);
}

platform::UIColorPtr MainViewController::leftStripColor() {
    return platform::UIColor::initWithHue(0.0778, 0.17, 0.81, 1.0);
}

platform::UIColorPtr MainViewController::shownStripColor() {
    return platform::UIColor::initWithHue(0.075, 0.19, 0.76, 1.0);
}

MainViewController::~MainViewController() {
    if (documentUpdates_) documentUpdates_->stop();
}

void MainViewController::viewDidLoad() {
    viewArray = {searchView, closetView, newsView};
    UIViewController::viewDidLoad();

    auto storyboard = platform::UIStoryboard::storyboardWithName("Main");
    if (!storyboard) return;  // the loader has printed why
    browseViewController = storyboard->instantiateViewControllerWithIdentifier("BrowseViewController");
    closetViewController = storyboard->instantiateViewControllerWithIdentifier("ClosetViewController");
    newsViewController = storyboard->instantiateViewControllerWithIdentifier("NewsViewController");
    viewControllers = {browseViewController, closetViewController, newsViewController};

    platform::UIButton* first = buttonAt(selectedIndex);
    if (!first) {
        platform::print("MainViewController: no tab button at position " + std::to_string(selectedIndex));
        return;
    }
    first->setSelected(true);
    didPressTab(first);
    documentUpdates_ = std::make_shared<DocumentUpdates>();
    documentUpdates_->start(weak_from_this());
    // The closet's empty borrowing tab leads here.
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    closet::showBrowseTab() = [weakSelf] {
        auto self = std::static_pointer_cast<MainViewController>(weakSelf.lock());
        if (self) self->didPressTab(self->buttonAt(0));
    };
    // The browse tab's catalogue is read and prepared while the first screen is looked at, if
    // the closet's first load has not started that already (AppDelegate): after the tasks this
    // load queues (the first screen's appearance and drawing), so that the work does not slow
    // that screen down.
    platform::RunLoop::main().post([] { platform::RunLoop::main().post(browse::prepareCatalogueAhead); });
    // A minute late at midnight is soon enough for a reminder; the check costs a date compare.
    dayWatch_ = platform::NSTimer::scheduledTimerWithTimeInterval(
        kDayWatchSeconds, nullptr,
        [weakSelf] {
            if (auto self = std::static_pointer_cast<MainViewController>(weakSelf.lock())) self->countAgainOnANewDay();
        },
        true);
}

void MainViewController::countAgainOnANewDay() {
    if (badgeDay_ != model::today()) showReminderBadge();
}

void MainViewController::didPressTab(platform::UIButton* sender) {
    // A tag outside the tab set would index past the lists; such a button switches nothing.
    if (!sender || !contentView || !buttonAt(sender->tag()) || !screenAt(sender->tag())) {
        platform::print("MainViewController: the pressed button names no tab");
        return;
    }
    const long previous = selectedIndex;
    const long next = sender->tag();
    selectedIndex = next;

    if (platform::UIButton* left = buttonAt(previous)) left->setSelected(false);
    if (platform::UIView* strip = stripAt(previous)) strip->setBackgroundColor(leftStripColor());
    if (platform::UIView* strip = stripAt(next)) strip->setBackgroundColor(shownStripColor());

    if (platform::UIViewController* leaving = screenAt(previous)) {
        leaving->willMoveToParentViewController(nullptr);
        leaving->view()->removeFromSuperview();
        leaving->removeFromParentViewController();
    }

    sender->setSelected(true);

    auto showing = viewControllers[static_cast<std::size_t>(next)];
    addChildViewController(showing);
    showing->view()->setFrame(contentView->bounds());
    contentView->addSubview(showing->viewPointer());
    showing->didMoveToParentViewController(this);
    // The closet tab has just read the document again, if it was the one shown.
    showReminderBadge();
}

// Back from a pushed screen (a borrow, a return): the loans may have changed.
void MainViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    showReminderBadge();
}

void MainViewController::showReminderBadge() {
    if (!newsBadge) return;
    const model::Date today = model::today();
    badgeDay_ = today;
    const int count = news::loansDueSoon(model::currentUser(), today);
    platform::UNUserNotificationCenter::current().setPendingNotifications(
        news::dueReminders(model::currentUser(), model::users(), today));
    newsBadge->setText(std::to_string(count));
    newsBadge->setHidden(count == 0);
    // The badge is drawn on the news tab; its count is spoken with the tab's name.
    if (platform::UIButton* news = buttonAt(2)) {
        news->setAccessibilityLabel(count == 0 ? "News"
                                               : "News, " + std::to_string(count) +
                                                     (count == 1 ? " loan due soon" : " loans due soon"));
    }
}

platform::UIViewController* MainViewController::screenAt(long index) const {
    // With three screens, 0 to 2 pass, while -1 and 3 give null.
    if (index < 0 || index >= static_cast<long>(viewControllers.size())) return nullptr;
    return viewControllers[static_cast<std::size_t>(index)].get();
}

platform::UIView* MainViewController::stripAt(long index) const {
    if (index < 0 || index >= static_cast<long>(viewArray.size())) return nullptr;
    return viewArray[static_cast<std::size_t>(index)];
}

platform::UIButton* MainViewController::buttonAt(long index) const {
    if (index < 0 || index >= static_cast<long>(buttons.size())) return nullptr;
    return buttons[static_cast<std::size_t>(index)];
}

}  // namespace shell
