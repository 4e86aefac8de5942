/*
 * Keeps a stack of screens and shows the last one's view in a container under the navigation bar.
 * Push, pop and setViewControllers change the child list first; when the top screen changes they
 * go through transition, which sends the delegate and appearance calls, swaps the views and
 * refreshes the bar. The stack may change before the view is loaded, and loadView then places
 * whatever is on top. A tap on the back button comes back in as popViewControllerAnimated.
 */
#include "platform/ui/UINavigationController.h"

#include <algorithm>

#include "platform/foundation/Console.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIScreen.h"

namespace platform {

UINavigationController::UINavigationController() = default;

std::shared_ptr<UINavigationController> UINavigationController::initWithRootViewController(
    std::shared_ptr<UIViewController> root) {
    auto nav = std::make_shared<UINavigationController>();
    if (root) nav->setViewControllers({std::move(root)});
    return nav;
}

UIViewController* UINavigationController::topViewController() const {
    const auto& stack = viewControllers();
    return stack.empty() ? nullptr : stack.back().get();
}

UIViewController* UINavigationController::visibleViewController() const {
    // A modally presented screen covers the stack, so it comes before the top screen.
    if (UIViewController* presented = presentedViewController()) return presented;
    return topViewController();
}

UINavigationBar* UINavigationController::navigationBar() {
    // Created on first use. The hidden flag may have been set before the bar existed, so it is
    // applied here.
    if (!bar_) {
        bar_ = std::make_shared<UINavigationBar>();
        bar_->setHidden(barHidden_);
    }
    return bar_.get();
}

void UINavigationController::loadView() {
    auto container = std::make_shared<UIView>(CGRect{{0, 0}, UIScreen::mainScreen().bounds().size});
    container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    container->setBackgroundColor(UIColor::whiteColor());
    // This has to come before placeTopView, which returns early while no view is loaded.
    setView(container);
    UINavigationBar* bar = navigationBar();
    bar->setFrame({0, 0, container->bounds().width(), UINavigationBar::kHeight});
    bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    container->addSubview(bar_);
    placeTopView();
    refreshNavigationBar();
}

// The area left for the top screen, in container coordinates. In a 375 by 667 container a visible
// bar gives y 44 and height 623; a hidden bar gives the full bounds.
CGRect UINavigationController::contentFrame() {
    CGRect frame = view()->bounds();
    if (!barHidden_) {
        frame.origin.y += UINavigationBar::kHeight;
        frame.size.height = std::max<CGFloat>(0, frame.size.height - UINavigationBar::kHeight);
    }
    return frame;
}

// Puts the top screen's view (and only it) into the container, below the bar.
void UINavigationController::placeTopView() {
    if (!isViewLoaded()) return;
    UIView* container = view();
    UIViewController* top = topViewController();
    for (auto& child : viewControllers()) {
        // isViewLoaded is asked first so that looking for stale views doesn't load the view of a
        // screen further down.
        if (child.get() != top && child->isViewLoaded() && child->view()->superview() == container) {
            child->view()->removeFromSuperview();
        }
    }
    if (!top) return;
    auto topView = top->viewPointer();
    topView->setFrame(contentFrame());
    topView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Index 0 puts the screen behind the bar, which is already in the container.
    if (topView->superview() != container) container->insertSubviewAtIndex(topView, 0);
}

void UINavigationController::layoutForBar() {
    if (!isViewLoaded()) return;
    if (bar_) bar_->setHidden(barHidden_);
    // A top screen whose view isn't loaded gets its frame later, in placeTopView.
    if (UIViewController* top = topViewController(); top && top->isViewLoaded()) {
        top->view()->setFrame(contentFrame());
    }
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    (void)animated;
    // The flag is stored even without a bar or a loaded view; navigationBar() and contentFrame()
    // read it later.
    barHidden_ = hidden;
    if (bar_) bar_->setHidden(hidden);
    layoutForBar();
}

void UINavigationController::refreshNavigationBar() {
    if (!bar_) return;
    const auto& stack = viewControllers();
    UINavigationItem* top = stack.empty() ? nullptr : &stack.back()->navigationItem();
    // The back button takes its title from the screen just below the top: with three screens,
    // index 1.
    UINavigationItem* back = stack.size() < 2 ? nullptr : &stack[stack.size() - 2]->navigationItem();
    // The controller owns the bar and the bar keeps this closure, so a strong reference would be a
    // cycle and neither would be freed.
    std::weak_ptr<UIViewController> weak = weak_from_this();
    bar_->showItems(top, back, [weak] {
        if (auto self = weak.lock()) static_cast<UINavigationController*>(self.get())->popViewControllerAnimated(true);
    });
}

// Only the top screen hears of appearance changes, and only while its view is really inside this
// container. The loaded checks come first so that asking doesn't load a view.
std::vector<UIViewController*> UINavigationController::childrenForAppearanceForwarding() {
    UIViewController* top = topViewController();
    if (top && top->isViewLoaded() && isViewLoaded() && top->view()->isDescendantOfView(view())) return {top};
    return {};
}

// Swaps the visible screen once the child list has been changed. The order is: delegate will-show,
// appearance begins, views and bar change, appearance ends, delegate did-show. Pass outgoingBegun
// as true when the caller has already begun the outgoing screen's disappearance, or it would begin
// twice.
void UINavigationController::transition(const std::shared_ptr<UIViewController>& outgoing,
                                        const std::shared_ptr<UIViewController>& incoming,
                                        bool animated, bool pushing, bool outgoingBegun) {
    (void)pushing;
    // The result is dropped; the call is there so that the incoming view exists before the
    // delegate and appearance calls.
    if (incoming && isViewLoaded()) incoming->viewPointer();
    if (delegate_ && incoming) delegate_->navigationControllerWillShowViewController(this, incoming.get(), animated);
    // Read once, so that each begin gets its matching end even if a callback changes the appeared
    // state.
    const bool onScreen = isAppeared();
    if (onScreen) {
        if (outgoing && !outgoingBegun) outgoing->beginAppearanceTransition(false, animated);
        if (incoming) incoming->beginAppearanceTransition(true, animated);
    }
    if (isViewLoaded()) {
        // A popped screen is no longer a child, so the loop in placeTopView wouldn't find its
        // view.
        if (outgoing && outgoing->isViewLoaded() && outgoing->view()->superview() == view()) {
            outgoing->view()->removeFromSuperview();
        }
        placeTopView();
        refreshNavigationBar();
    }
    if (onScreen) {
        if (outgoing) outgoing->endAppearanceTransition();
        if (incoming) incoming->endAppearanceTransition();
    }
    if (delegate_ && incoming) delegate_->navigationControllerDidShowViewController(this, incoming.get(), animated);
}

void UINavigationController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers,
                                                bool animated) {
    // Every screen is checked before anything changes, so a refusal leaves the stack as it was.
    // Screens already on this stack pass.
    for (auto& c : controllers) {
        if (!c || dynamic_cast<UINavigationController*>(c.get()) ||
            (c->parentViewController() && c->parentViewController() != this)) {
            print("setViewControllers: a screen cannot be put on this navigation stack");
            return;
        }
    }
    auto outgoing = viewControllers().empty() ? nullptr : viewControllers().back();
    // This copy keeps the removed screens alive until their last callback below.
    auto old = viewControllers();
    for (auto& c : old) {
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
            c->willMoveToParentViewController(nullptr);
        }
    }
    // Detaching all and attaching again gives the new order. Going from A, B to A, C: B is told it
    // will leave, both are detached, A is attached, then C is told it will join and is attached. A
    // is skipped by the parent-change calls here.
    for (auto& c : old) detachChild(c.get());
    for (auto& c : controllers) {
        if (std::find(old.begin(), old.end(), c) == old.end()) c->willMoveToParentViewController(this);
        attachChild(c);
    }
    auto incoming = controllers.empty() ? nullptr : controllers.back();
    if (incoming != outgoing) {
        transition(outgoing, incoming, animated, true);
    } else {
        // The same screen stays on top, so no appearance calls are sent. The one below may differ,
        // for example A, C becoming A, B, C, and the back title then has to change.
        placeTopView();
        refreshNavigationBar();
    }
    // The did-move calls wait until the views have been swapped, so they pair with the will-move
    // calls around the whole change.
    for (auto& c : old) {
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
            c->didMoveToParentViewController(nullptr);
        }
    }
    for (auto& c : controllers) {
        if (std::find(old.begin(), old.end(), c) == old.end()) c->didMoveToParentViewController(this);
    }
}

void UINavigationController::pushViewController(std::shared_ptr<UIViewController> controller, bool animated) {
    if (!controller) return;
    if (dynamic_cast<UINavigationController*>(controller.get())) {
        print("Pushing a navigation controller is not supported");
        return;
    }
    // A screen has one place at a time: one that has a parent or is presented modally is refused.
    if (controller->parentViewController() || controller->presentingViewController() ||
        controller.get() == this) {
        print("Cannot push " + controller->runtimeClassName() + ": it is already on screen");
        return;
    }
    // Delegate and screen callbacks may release this controller before the method ends.
    auto keep = weak_from_this().lock();
    auto outgoing = viewControllers().empty() ? nullptr : viewControllers().back();
    controller->willMoveToParentViewController(this);
    attachChild(controller);
    transition(outgoing, controller, animated, true);
    controller->didMoveToParentViewController(this);
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
    const auto& stack = viewControllers();
    // The root screen stays: popping needs at least two on the stack.
    if (stack.size() < 2) return nullptr;
    auto popped = popToViewController(stack[stack.size() - 2].get(), animated);
    // Popping to the screen just below the top removes one, and that one is returned.
    return popped.empty() ? nullptr : popped.back();
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToViewController(
    UIViewController* target, bool animated) {
    const auto& stack = viewControllers();
    auto at = std::find_if(stack.begin(), stack.end(), [target](const auto& c) { return c.get() == target; });
    if (at == stack.end()) {
        print("popToViewController: the screen is not on the navigation stack");
        return {};
    }
    // Everything above the target, lowest first. With A, B, C, D and target B this is C, D; D is
    // outgoing and B incoming. If the target is already on top it is empty and nothing happens.
    std::vector<std::shared_ptr<UIViewController>> popped(at + 1, stack.end());
    if (popped.empty()) return {};
    auto keep = weak_from_this().lock();
    auto outgoing = popped.back();
    // Copied before detachChild changes the stack, because `at` must not be used after that.
    auto incoming = *at;
    for (auto& c : popped) c->willMoveToParentViewController(nullptr);
    // The leaving screen is told before it leaves the stack, so navigationController() still
    // answers inside its viewWillDisappear, as on the device.
    const bool onScreen = isAppeared();
    if (onScreen) outgoing->beginAppearanceTransition(false, animated);
    for (auto& c : popped) detachChild(c.get());
    // onScreen is passed as outgoingBegun, since the disappearance was begun above exactly in that
    // case.
    transition(outgoing, incoming, animated, false, onScreen);
    for (auto& c : popped) {
        // transition takes out only the outgoing view; this catches any other popped view still in
        // the container.
        if (c->isViewLoaded() && c->view()->superview() == view()) c->view()->removeFromSuperview();
        c->didMoveToParentViewController(nullptr);
    }
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated) {
    // front() needs a non-empty stack. With only the root there, popToViewController returns an
    // empty list.
    if (viewControllers().empty()) return {};
    return popToViewController(viewControllers().front().get(), animated);
}

}  // namespace platform
