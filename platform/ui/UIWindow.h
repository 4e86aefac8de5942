#pragma once

// The view at the top of the on-screen tree. It shows its root view controller's view, or the
// view of the topmost full-screen presented controller over it.

#include <memory>
#include <vector>

#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"

namespace platform {

class UIWindow : public UIView {
public:
    UIWindow();
    explicit UIWindow(CGRect frame);
    ~UIWindow() override;
    std::string className() const override { return "UIWindow"; }

    UIWindow* window() const override { return const_cast<UIWindow*>(this); }

    const std::shared_ptr<UIViewController>& rootViewController() const { return root_; }
    void setRootViewController(std::shared_ptr<UIViewController> controller);

    // Makes this the application's key window and puts it on screen: the root screen appears.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    bool isVisible() const { return visible_; }

    // The root, then each presented controller in order, up to the topmost (an alert or the
    // picker included).
    std::vector<UIViewController*> presentationChain() const;
    UIViewController* topmostPresentedViewController() const;

    void setFrame(CGRect frame) override;

private:
    std::shared_ptr<UIViewController> root_;
    bool visible_ = false;
};

}  // namespace platform
