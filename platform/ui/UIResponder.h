#pragma once

// The base of views, view controllers and the application delegate, as in UIKit.
//
// Decisions:
// - UIResponder carries the one enable_shared_from_this of the hierarchy, so any target of an
//   action (a controller, a view, a cell) can be held weakly as std::weak_ptr<UIResponder>.
//   UIView and UIViewController re-expose shared_from_this() with their own type.
// - There is one first responder per process (one app, one window on screen). A responder that
//   is destroyed while first responder simply stops being it (no callbacks).

#include <memory>

namespace platform {

class UIResponder : public std::enable_shared_from_this<UIResponder> {
public:
    UIResponder() = default;
    virtual ~UIResponder();
    UIResponder(const UIResponder&) = delete;
    UIResponder& operator=(const UIResponder&) = delete;

    virtual UIResponder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    // Makes this the first responder (resigning the current one first). False when this
    // responder cannot become it or the current one refuses to resign.
    virtual bool becomeFirstResponder();
    // Stops being the first responder. True when this responder is no longer it.
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

    static UIResponder* currentFirstResponder();

protected:
    // Hooks for editing views: called after the first responder changed to / away from this.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
};

}  // namespace platform
