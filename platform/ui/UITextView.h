#pragma once

// An editable text of several lines: a text field whose return key types a new line instead
// of asking to end editing. Hosts draw it as a text area (its render node has no line limit).

#include "platform/ui/UITextField.h"

namespace platform {

class UITextView : public UITextField {
public:
    using UITextField::UITextField;
    std::string className() const override { return "UITextView"; }

    void fillRenderNode(RenderNode& node) const override;
};

}  // namespace platform
