#pragma once

// The bar at the top of a navigation controller: a back button (pops one level), or the top
// screen's left bar button item in its place, the title, and an optional right item.

#include <memory>
#include <string>

#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

namespace platform {

class UINavigationItem;

class UINavigationBar : public UIView {
public:
    static constexpr CGFloat kHeight = 44;

    UINavigationBar();
    std::string className() const override { return "UINavigationBar"; }

    // Shows `top` (null: an empty bar). `back` is the item below it (null at the root).
    // `onBack` runs when a person taps the back button.
    void showItems(UINavigationItem* top, UINavigationItem* back, std::function<void()> onBack);

    UIButton* backButton() const { return backButton_.get(); }
    UIButton* leftItemButton() const { return leftButton_.get(); }
    UIButton* rightItemButton() const { return rightButton_.get(); }
    UILabel* titleLabel() const { return titleLabel_.get(); }

    void layoutSubviews() override;

private:
    std::shared_ptr<UIButton> backButton_;
    std::shared_ptr<UIButton> leftButton_;
    std::shared_ptr<UIButton> rightButton_;
    std::shared_ptr<UILabel> titleLabel_;
};

}  // namespace platform
