#pragma once

// Tells the person when the user document changes under the app (another person's app saved
// it, or it was edited by hand) in a way that touches the screen they are looking at: the
// screen shows "Updated — tap to see" within a second, and a tap shows it again. Twice a second
// the document's file is looked at (one stat, whatever its size); only when someone else has
// changed it, and the screen on show shows records (model::ShowsRecords), is the document read
// again, once, and the screen asked (over an alert or a screen without records, once such a
// screen is back on show). The app's own saves are not noticed. A notice goes by
// itself once its screen is off screen or has shown the change by its own reload.

#include <memory>
#include <optional>

#include "model/store/DocumentWatch.h"
#include "platform/foundation/NSTimer.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UpdateNotice.h"

namespace shell {

class DocumentUpdates : public std::enable_shared_from_this<DocumentUpdates> {
public:
    static constexpr double kLookInterval = 0.5;

    // Starts looking at the bundle's document (nothing when it has none), on behalf of
    // `tabs`, the container whose selected tab is on show below any pushed screen.
    void start(std::weak_ptr<platform::UIViewController> tabs);
    void stop();

    // One look (the timer's).
    void look();

private:
    platform::UIViewController* visibleScreen() const;

    std::optional<model::DocumentWatch> watch_;
    // Someone else changed the document while no screen that shows records was on show.
    bool unseenChange_ = false;
    std::weak_ptr<platform::UIViewController> tabs_;
    std::shared_ptr<platform::NSTimer> timer_;
    platform::UpdateNotice notice_;
    std::weak_ptr<platform::UIViewController> noticeOn_;
};

}  // namespace shell
