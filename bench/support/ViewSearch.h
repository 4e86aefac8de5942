#pragma once

// Finding what a person would tap on the device's screen, for the benches that drive the app
// in this process.

#include <string>

#include "platform/ui/UIButton.h"
#include "platform/ui/UIView.h"

namespace benchsupport {

// The first button on screen, depth first, that sends `action` when tapped; null when none does.
inline platform::UIButton* buttonSending(platform::UIView& view, const std::string& action) {
    if (auto* button = dynamic_cast<platform::UIButton*>(&view); button && button->isShownOnScreen()) {
        for (const auto& name : button->actionNamesForEvent(platform::UIControlEventTouchUpInside)) {
            if (name == action) return button;
        }
    }
    for (const auto& child : view.subviews()) {
        if (auto* found = buttonSending(*child, action)) return found;
    }
    return nullptr;
}

}  // namespace benchsupport
