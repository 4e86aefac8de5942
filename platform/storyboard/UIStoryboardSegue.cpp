/*
 * Pushes or presents a segue's destination; whatever cannot be pushed falls through to modal
 * presentation.
 */
#include "platform/storyboard/UIStoryboardSegue.h"

#include "platform/ui/UINavigationController.h"

namespace platform {

void UIStoryboardSegue::perform() {
    if (!source_ || !destination_) return;
    if (kind_ == SegueKind::Show) {
        UINavigationController* nav = source_->navigationController();
        // A source that is itself a navigation controller gets the destination on its own stack.
        if (!nav) nav = dynamic_cast<UINavigationController*>(source_.get());
        if (nav && !dynamic_cast<UINavigationController*>(destination_.get())) {
            nav->pushViewController(destination_, true);
            return;
        }
    }
    source_->presentViewController(destination_, true);
}

}  // namespace platform
