#include "shell/DocumentUpdates.h"

#include "model/store/DocumentStore.h"
#include "model/ShowsRecords.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "shell/MainViewController.h"

namespace shell {

void DocumentUpdates::start(std::weak_ptr<platform::UIViewController> tabs) {
    stop();
    const auto location = model::userDocumentLocation();
    if (!location) return;
    tabs_ = std::move(tabs);
    watch_.emplace(*location);
    DocumentUpdates* self = this;
    timer_ = platform::NSTimer::scheduledTimerWithTimeInterval(
        kLookInterval, shared_from_this(), [self] { self->look(); }, true);
}

void DocumentUpdates::stop() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    notice_.hide();
}

// What a person sees: the screen presented on top, the top of a navigation stack, or the tab
// on show inside the tab container.
platform::UIViewController* DocumentUpdates::visibleScreen() const {
    platform::UIWindow* window = platform::UIApplication::sharedApplication().keyWindow();
    if (!window) return nullptr;
    platform::UIViewController* top = window->topmostPresentedViewController();
    if (!top) top = window->rootViewController().get();
    if (auto* nav = dynamic_cast<platform::UINavigationController*>(top)) top = nav->topViewController();
    if (!top || top != tabs_.lock().get()) return top;
    auto* tabs = dynamic_cast<MainViewController*>(top);
    const auto index = static_cast<std::size_t>(tabs->selectedIndex);
    return index < tabs->viewControllers.size() ? tabs->viewControllers[index].get() : nullptr;
}

void DocumentUpdates::look() {
    if (!watch_) return;
    platform::UIViewController* screen = visibleScreen();
    if (notice_.isShown()) {
        auto on = noticeOn_.lock();
        auto* shows = dynamic_cast<model::ShowsRecords*>(on.get());
        if (on.get() != screen || !shows || !shows->showsOlderRecords()) notice_.hide();
    }
    if (watch_->changedFromOutside()) unseenChange_ = true;
    if (!unseenChange_) return;
    // Over a screen that shows no records (an alert, settings), the change waits for the next
    // one that does: a screen that reloads as it appears finds nothing older then.
    auto* shows = dynamic_cast<model::ShowsRecords*>(screen);
    if (!shows) return;
    unseenChange_ = false;
    model::loadUserDocument();
    if (!shows->showsOlderRecords()) return;
    std::weak_ptr<platform::UIViewController> weakScreen = screen->weak_from_this();
    notice_.show(*screen->view(), [weakScreen] {
        if (auto alive = weakScreen.lock()) {
            if (auto* again = dynamic_cast<model::ShowsRecords*>(alive.get())) again->showCurrentRecords();
        }
    });
    noticeOn_ = weakScreen;
}

}  // namespace shell
