#pragma once

// A view that sends actions for control events (touches, value changes, editing).
//
// Decisions:
// - An action is a closure with the sender; the storyboard binds the owner's method by name
//   (the name is kept for render trees and tests). A tap on a disabled control, or one whose
//   user interaction is off, sends nothing.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/TargetAction.h"
#include "platform/ui/UIView.h"

namespace platform {

enum UIControlEvents : unsigned {
    UIControlEventTouchDown = 1u << 0,
    UIControlEventTouchUpInside = 1u << 6,
    UIControlEventValueChanged = 1u << 12,
    UIControlEventPrimaryActionTriggered = 1u << 13,
    UIControlEventEditingDidBegin = 1u << 16,
    UIControlEventEditingChanged = 1u << 17,
    UIControlEventEditingDidEnd = 1u << 18,
    UIControlEventEditingDidEndOnExit = 1u << 19,
};

enum UIControlState : unsigned {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1u << 0,
    UIControlStateDisabled = 1u << 1,
    UIControlStateSelected = 1u << 2,
};

class UIControl : public UIView {
public:
    using Action = std::function<void(UIView* sender)>;

    UIControl();
    explicit UIControl(CGRect frame);
    std::string className() const override { return "UIControl"; }

    void addAction(Action action, unsigned events, std::string name = {});
    template <class Target, class Sender>
    void addTarget(Target* target, void (Target::*method)(Sender*), unsigned events,
                   std::string name = {}) {
        auto call = targetAction<Target, Sender>(target, method);
        addAction([call](UIView* sender) { call(dynamic_cast<Sender*>(sender)); }, events,
                  std::move(name));
    }
    void removeAllActions() { actions_.clear(); }
    // Runs every action registered for any of the events, in the order they were added.
    void sendActionsForControlEvents(unsigned events);
    // The names of the actions bound to an event (for render trees and tests).
    std::vector<std::string> actionNamesForEvent(unsigned event) const;

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    unsigned state() const;

    bool userTapped() override;
    void fillRenderNode(RenderNode& node) const override;

protected:
    virtual void stateDidChange(unsigned oldState) { (void)oldState; }

private:
    struct Binding {
        Action action;
        unsigned events;
        std::string name;
    };
    void changeState(bool& flag, bool value);

    std::vector<Binding> actions_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace platform
