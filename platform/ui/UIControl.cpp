/*
 * Keeps a list of closures, each with an event mask, and runs the matching ones when an event is
 * sent. userTapped turns an accepted tap into events, while the three state flags all change
 * through changeState so that subclasses hear of each real change.
 */
#include "platform/ui/UIControl.h"

namespace platform {

UIControl::UIControl() : UIControl(CGRect{}) {}

UIControl::UIControl(CGRect frame) : UIView(frame) {}

void UIControl::addAction(Action action, unsigned events, std::string name) {
    // Calling an empty std::function throws, and a zero mask could match no event, so neither is
    // stored.
    if (!action || events == 0) return;
    actions_.push_back({std::move(action), events, std::move(name)});
}

void UIControl::sendActionsForControlEvents(unsigned events) {
    // An action may release this control or change its action list. The strong reference and the
    // copied closures keep the loop valid in both cases.
    auto keep = weak_from_this().lock();
    std::vector<Action> due;
    for (const auto& binding : actions_) {
        // A binding is copied once however many bits match, so one registered for both tap events
        // runs once per tap.
        if (binding.events & events) due.push_back(binding.action);
    }
    for (auto& action : due) action(this);
}

std::vector<std::string> UIControl::actionNamesForEvent(unsigned event) const {
    std::vector<std::string> names;
    for (const auto& binding : actions_) {
        if ((binding.events & event) && !binding.name.empty()) names.push_back(binding.name);
    }
    return names;
}

unsigned UIControl::state() const {
    unsigned state = UIControlStateNormal;
    if (highlighted_) state |= UIControlStateHighlighted;
    // The bits combine: disabled and selected gives 2 | 4 = 6.
    if (!enabled_) state |= UIControlStateDisabled;
    if (selected_) state |= UIControlStateSelected;
    return state;
}

void UIControl::changeState(bool& flag, bool value) {
    if (flag == value) return;
    // The old state must be read before the flag is written, since state() is built from the
    // flags.
    const unsigned old = state();
    flag = value;
    stateDidChange(old);
}

void UIControl::setEnabled(bool enabled) { changeState(enabled_, enabled); }
void UIControl::setSelected(bool selected) { changeState(selected_, selected); }
void UIControl::setHighlighted(bool highlighted) { changeState(highlighted_, highlighted); }

bool UIControl::userTapped() {
    if (!enabled_ || !isUserInteractionEnabled() || !isShownOnScreen()) return false;
    sendActionsForControlEvents(UIControlEventTouchUpInside | UIControlEventPrimaryActionTriggered);
    // True means the tap was accepted, even if no action was bound.
    return true;
}

void UIControl::fillRenderNode(RenderNode& node) const {
    UIView::fillRenderNode(node);
    // Only one name fits in the node, so a tap action wins over a value-change action.
    auto names = actionNamesForEvent(UIControlEventTouchUpInside);
    if (names.empty()) names = actionNamesForEvent(UIControlEventValueChanged);
    if (!names.empty()) node.action = names.front();
    node.selected = selected_;
    node.enabled = enabled_;
}

}  // namespace platform
