#pragma once

// The small notice a screen shows when what it shows has changed under it (another person's
// app saved the document): "Updated — tap to see". It floats over the top of the screen's view,
// above everything the layout put there, until it is tapped or hidden. Tapping it hides it,
// then runs what the screen gave it (the screen shows itself again).

#include <functional>
#include <memory>
#include <string_view>

#include "platform/ui/UIButton.h"
#include "platform/ui/UIView.h"

namespace platform {

class UpdateNotice {
public:
    UpdateNotice() = default;
    // The notice's button calls back into the notice that made it: it leaves the screen with it.
    ~UpdateNotice() { hide(); }
    UpdateNotice(const UpdateNotice&) = delete;
    UpdateNotice& operator=(const UpdateNotice&) = delete;

    static constexpr std::string_view kText = "Updated \u2014 tap to see";
    // The action name render trees and tests know the notice's tap by.
    static constexpr std::string_view kActionName = "updateNoticeTapped";

    // Shows the notice at the top of `view`; a notice already shown there stays as it is, with
    // the new `tapped`.
    void show(UIView& view, std::function<void()> tapped);
    void hide();
    bool isShown() const;

private:
    std::shared_ptr<UIButton> button_;
    std::function<void()> tapped_;
};

}  // namespace platform
