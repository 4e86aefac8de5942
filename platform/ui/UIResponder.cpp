/*
 * Keeps one process-wide pointer to the responder that has focus and moves it between responders.
 * The pointer changes before the matching hook runs, so a hook already sees the new state.
 */
#include "platform/ui/UIResponder.h"

namespace platform {
namespace {

UIResponder*& firstResponderSlot() {
    static UIResponder* current = nullptr;
    return current;
}

}  // namespace

UIResponder::~UIResponder() {
    if (firstResponderSlot() == this) firstResponderSlot() = nullptr;
}

UIResponder* UIResponder::currentFirstResponder() { return firstResponderSlot(); }

bool UIResponder::isFirstResponder() const { return firstResponderSlot() == this; }

bool UIResponder::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (UIResponder* current = firstResponderSlot()) {
        // The holder resigns through a virtual call and may refuse; focus then stays where it was
        // and no hook of this responder runs.
        if (!current->resignFirstResponder()) return false;
    }
    firstResponderSlot() = this;
    didBecomeFirstResponder();
    return true;
}

bool UIResponder::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    firstResponderSlot() = nullptr;
    didResignFirstResponder();
    return true;
}

}  // namespace platform
