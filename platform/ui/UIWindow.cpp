/*
 * Keeps the root controller's view at the bottom of the window and sized to it, and starts the
 * tree's life on screen. A root may be set before or after the window becomes visible; the first
 * makeKeyAndVisible announces the change to the tree. The chain queries follow the presented_
 * links from the root.
 */
#include "platform/ui/UIWindow.h"

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"

namespace platform {

UIWindow::UIWindow() : UIWindow(UIScreen::mainScreen().bounds()) {}

UIWindow::UIWindow(CGRect frame) : UIView(frame) {}

UIWindow::~UIWindow() = default;

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
    if (controller == root_) return;
    auto old = root_;
    root_ = std::move(controller);
    // The loaded check comes first because view() would otherwise load a screen just to remove it.
    if (old && old->isViewLoaded() && old->view()->superview() == this) old->view()->removeFromSuperview();
    if (root_) {
        auto view = root_->viewPointer();
        view->setFrame(bounds());
        view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        insertSubviewAtIndex(view, 0);
    }
}

void UIWindow::makeKeyAndVisible() {
    // A window that no shared_ptr owns skips this and still becomes visible.
    if (auto self = std::static_pointer_cast<UIWindow>(UIResponder::weak_from_this().lock())) {
        UIApplication::sharedApplication().setKeyWindow(self);
    }
    // A repeated call can change the key window but does not announce visibility again.
    if (visible_) return;
    visible_ = true;
    notifyWindowChanged();
}

bool UIWindow::isKeyWindow() const { return UIApplication::sharedApplication().keyWindow() == this; }

std::vector<UIViewController*> UIWindow::presentationChain() const {
    std::vector<UIViewController*> chain;
    for (UIViewController* c = root_.get(); c; c = c->presented_.get()) chain.push_back(c);
    return chain;
}

UIViewController* UIWindow::topmostPresentedViewController() const {
    auto chain = presentationChain();
    return chain.size() > 1 ? chain.back() : nullptr;
}

void UIWindow::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    for (auto& child : subviews()) {
        if (child->owningViewController()) child->setFrame(bounds());
    }
}

}  // namespace platform
