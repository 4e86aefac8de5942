/*
 * Runs a screen's life: it loads the view on first use, tracks appearance as a four-state machine,
 * and links controllers as parent and child or as presenter and presented. Begin and end calls
 * move the state and pass the change to children; container and presentation code wraps view moves
 * in such a pair, and rootViewWindowDidChange covers moves made outside one. Presentation links
 * live on the topmost parent, so a whole family of controllers shares one presented screen.
 * Children and presented controllers are owned, while the pointers back to parent and presenter
 * are raw and must be cleared when a link ends.
 */
#include "platform/ui/UIViewController.h"

#include <algorithm>

#include "platform/foundation/Console.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIScreen.h"
#include "platform/storyboard/UIStoryboard.h"
#include "platform/ui/UIWindow.h"

namespace platform {

UIViewController::UIViewController() = default;

UIViewController::~UIViewController() {
    // The view may have been given to another controller since, so the pointer is cleared only
    // while it still names this one.
    if (view_ && view_->owningViewController() == this) view_->setOwningViewController(nullptr);
    for (auto& child : children_) child->parent_ = nullptr;
    if (presented_ && presented_->presenting_ == this) presented_->presenting_ = nullptr;
}

// --- View ---------------------------------------------------------------------------------

UIView* UIViewController::view() { return viewPointer().get(); }

// Loads the view on the first call. The flag stops a loadView that asks for the view from starting
// a second load; such a call gets whatever is set so far. A view assigned beforehand through
// setView skips loading, and viewDidLoad with it.
std::shared_ptr<UIView> UIViewController::viewPointer() {
    if (!view_ && !loadingView_) {
        loadingView_ = true;
        loadView();
        // Covers a loadView override that sets nothing and a storyboard that yields no view.
        if (!view_) setView(std::make_shared<UIView>(CGRect{{0, 0}, UIScreen::mainScreen().bounds().size}));
        loadingView_ = false;
        // Runs once the view is stored and the flag is down, so viewDidLoad can use view() freely.
        viewDidLoad();
    }
    return view_;
}

void UIViewController::setView(std::shared_ptr<UIView> view) {
    if (view_ && view_->owningViewController() == this) view_->setOwningViewController(nullptr);
    view_ = std::move(view);
    if (view_) view_->setOwningViewController(this);
}

void UIViewController::loadView() {
    if (storyboard_) {
        auto view = storyboard_->loadSceneView(*this);
        // A scene is laid out for the reference screen; every container on a phone is the
        // screen's width, so the view takes that width now (its subviews follow their
        // autoresizing) and what viewDidLoad measures is what will show.
        const CGFloat screenWidth = UIScreen::mainScreen().bounds().width();
        if (view && view->frame().width() != screenWidth) {
            const CGRect frame = view->frame();
            view->setFrame({frame.origin, {screenWidth, frame.height()}});
        }
        setView(std::move(view));
        return;
    }
    auto view = std::make_shared<UIView>(CGRect{{0, 0}, UIScreen::mainScreen().bounds().size});
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(std::move(view));
}

// --- Appearance ---------------------------------------------------------------------------

std::vector<UIViewController*> UIViewController::childrenForAppearanceForwarding() {
    // Picks only children whose view is already loaded and sits inside this one's; asking never
    // loads a view.
    std::vector<UIViewController*> result;
    if (!view_) return result;
    for (auto& child : children_) {
        if (child->view_ && child->view_->isDescendantOfView(view_.get())) result.push_back(child.get());
    }
    return result;
}

// Repeating a begin in the same direction does nothing, while a begin in the opposite direction is
// accepted midway, so an unfinished appearance can turn into a disappearance.
void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    // A callback may drop the last outside reference to this controller; this one keeps it alive
    // to the end of the method.
    auto keep = weak_from_this().lock();
    if (isAppearing) {
        if (appearance_ == Appearance::WillAppear || appearance_ == Appearance::Appeared) return;
        appearance_ = Appearance::WillAppear;
        lastAppearanceAnimated_ = animated;
        // Loads the view now so that viewDidLoad comes before viewWillAppear.
        viewPointer();
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::WillDisappear || appearance_ == Appearance::Disappeared) return;
        appearance_ = Appearance::WillDisappear;
        lastAppearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // Gathered after this controller's own callback, so children it adds there are included.
    // Shared pointers keep them alive while their siblings' callbacks run.
    std::vector<std::shared_ptr<UIViewController>> forward;
    for (auto* child : childrenForAppearanceForwarding()) {
        if (auto held = child->weak_from_this().lock()) forward.push_back(held);
    }
    for (auto& child : forward) child->beginAppearanceTransition(isAppearing, animated);
}

void UIViewController::endAppearanceTransition() {
    auto keep = weak_from_this().lock();
    if (appearance_ == Appearance::WillAppear) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(lastAppearanceAnimated_);
    } else if (appearance_ == Appearance::WillDisappear) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(lastAppearanceAnimated_);
    } else {
        return;
    }
    // Goes to every child, not just those forwarded to at the start: a child with no transition
    // open returns at once, and one whose view left the tree midway still gets its closing
    // callback.
    auto children = children_;
    for (auto& child : children) child->endAppearanceTransition();
}

bool UIViewController::isViewOnScreen() const {
    if (!view_) return false;
    UIWindow* window = view_->window();
    return window && window->isVisible();
}

void UIViewController::rootViewWindowDidChange() {
    // During an explicit transition the begin and end calls send the callbacks; reacting to the
    // view's move as well would send them twice.
    if (appearance_ == Appearance::WillAppear || appearance_ == Appearance::WillDisappear) return;
    if (parent_ && (parent_->appearance_ == Appearance::WillAppear ||
                    parent_->appearance_ == Appearance::WillDisappear)) {
        return;  // the parent's transition forwards its callbacks
    }
    const bool onScreen = isViewOnScreen();
    if (onScreen && appearance_ == Appearance::Disappeared) {
        // A child does not appear ahead of its parent. If its view is inside the parent's, the
        // parent's own transition will include it.
        if (parent_ && parent_->appearance_ != Appearance::Appeared) return;
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    } else if (!onScreen && appearance_ == Appearance::Appeared) {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
}

// --- Containment --------------------------------------------------------------------------

void UIViewController::addChildViewController(std::shared_ptr<UIViewController> child) {
    if (!child || child.get() == this || child->parent_ == this) return;
    for (UIViewController* ancestor = parent_; ancestor; ancestor = ancestor->parent_) {
        if (ancestor == child.get()) return;  // a screen cannot contain its own ancestor
    }
    if (child->parent_) child->removeFromParentViewController();
    // Sent while the child has no parent yet; parent_ is set in attachChild.
    child->willMoveToParentViewController(this);
    attachChild(std::move(child));
}

void UIViewController::removeFromParentViewController() {
    if (!parent_) return;
    // Holds the child after the parent's list lets go of it, so the callback below runs on a live
    // object.
    auto keep = parent_->detachChild(this);
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<UIViewController> UIViewController::detachChild(UIViewController* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    // Copied before the erase, which could otherwise free the controller. The caller gets this
    // reference, or null if the controller was not a child.
    auto held = *it;
    children_.erase(it);
    held->parent_ = nullptr;
    return held;
}

void UIViewController::attachChild(std::shared_ptr<UIViewController> child) {
    // Must precede the push, since moving the pointer leaves child empty. Nothing is checked here,
    // so the child must already be detached from any former parent.
    child->parent_ = this;
    children_.push_back(std::move(child));
}

// --- Presentation -------------------------------------------------------------------------

UIViewController* UIViewController::presentationRoot() {
    UIViewController* root = this;
    while (root->parent_) root = root->parent_;
    return root;
}

void UIViewController::setPresentationLinks(UIViewController* presenting,
                                            std::shared_ptr<UIViewController> presented) {
    // Sets this controller's two links only; the controllers at the other ends must be updated
    // separately.
    presenting_ = presenting;
    presented_ = std::move(presented);
}

UIWindow* UIViewController::windowForPresentation() {
    UIViewController* root = presentationRoot();
    // Reads view_ directly, so a controller that was never shown is not made to load its view just
    // to be refused.
    if (!root->view_) return nullptr;
    UIWindow* window = root->view_->window();
    return window && window->isVisible() ? window : nullptr;
}

void UIViewController::presentViewController(std::shared_ptr<UIViewController> controller,
                                             bool animated, std::function<void()> completion) {
    if (!controller) return;
    UIViewController* root = presentationRoot();
    const std::string name = controller->runtimeClassName();
    // One presentation per root. To stack another, it has to be presented from the controller
    // already on top.
    if (root->presented_) {
        print("Warning: Attempt to present " + name + " on " + root->runtimeClassName() +
              " which is already presenting " + root->presented_->runtimeClassName());
        return;
    }
    if (controller->parent_ || controller->presenting_ || controller.get() == root) {
        print("Warning: Attempt to present " + name + " which is already on screen");
        return;
    }
    UIWindow* window = windowForPresentation();
    if (!window) {
        print("Warning: Attempt to present " + name + " on " + root->runtimeClassName() +
              " whose view is not in the window hierarchy");
        return;
    }
    auto keepRoot = root->weak_from_this().lock();
    // Linked before any callback runs, so viewWillDisappear and viewWillAppear can already see who
    // presents whom.
    root->presented_ = controller;
    controller->presenting_ = root;
    if (controller->modalPresentationStyle_ == UIModalPresentationStyle::FullScreen) {
        auto incoming = controller->viewPointer();
        incoming->setFrame(window->bounds());
        // Both transitions open before the window changes, which keeps rootViewWindowDidChange
        // quiet. The callbacks run in this order: root will disappear, new will appear, new did
        // appear, root did disappear.
        root->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
        window->addSubview(incoming);
        controller->endAppearanceTransition();
        // Keeps the covered view at hand so that finishDismissal can put it back.
        controller->coveredView_ = root->view_;
        root->view_->removeFromSuperview();
        root->endAppearanceTransition();
    } else {
        // In other styles the root's view stays in the window, so the root gets no disappearance
        // callbacks.
        controller->beginAppearanceTransition(true, animated);
        controller->endAppearanceTransition();
    }
    if (completion) completion();
}

void UIViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    UIViewController* root = presentationRoot();
    UIViewController* presenter = nullptr;
    // Whatever this family presents goes first. If A presents B and B presents C, a call on B
    // dismisses C; a second call on B finds nothing above it and asks A to dismiss B.
    if (root->presented_) {
        presenter = root;
    } else if (root->presenting_) {
        presenter = root->presenting_;
    }
    // With nothing to dismiss, the completion is dropped without being called.
    if (!presenter) return;
    auto keep = presenter->weak_from_this().lock();
    presenter->finishDismissal(animated, std::move(completion));
}

void UIViewController::finishDismissal(bool animated, std::function<void()> completion) {
    auto presented = presented_;
    if (!presented) return;
    // Unwinds a stack from the top. If A presents B and B presents C, dismissing B from A removes
    // C first; when C was full screen, that also returns B's view to the window, which the lookup
    // below relies on.
    if (presented->presented_) presented->finishDismissal(false, {});
    if (presented->modalPresentationStyle_ == UIModalPresentationStyle::FullScreen) {
        auto covered = presented->coveredView_;
        UIWindow* window = presented->view_ ? presented->view_->window() : nullptr;
        presented->beginAppearanceTransition(false, animated);
        if (covered && window) {
            beginAppearanceTransition(true, animated);
            const auto& siblings = window->subviews();
            auto at = std::find(siblings.begin(), siblings.end(), presented->view_);
            // Placed at the presented view's index, so just beneath it. A window holding only the
            // presented view becomes covered, presented, and the removal below leaves the covered
            // view at index 0.
            window->insertSubviewAtIndex(covered, static_cast<std::size_t>(at - siblings.begin()));
            // The window may have changed size while this view was out of it.
            covered->setFrame(window->bounds());
            endAppearanceTransition();
        }
        if (presented->view_) presented->view_->removeFromSuperview();
        presented->endAppearanceTransition();
        presented->coveredView_.reset();
    } else {
        presented->beginAppearanceTransition(false, animated);
        presented->endAppearanceTransition();
    }
    // Links are cleared after the callbacks, which can still read them, but before the completion,
    // which is therefore free to present again.
    presented_.reset();
    presented->presenting_ = nullptr;
    if (completion) completion();
}

UIViewController* UIViewController::presentedViewController() const {
    auto* root = const_cast<UIViewController*>(this)->presentationRoot();
    return root->presented_.get();
}

UIViewController* UIViewController::presentingViewController() const {
    auto* root = const_cast<UIViewController*>(this)->presentationRoot();
    return root->presenting_;
}

// --- Navigation ---------------------------------------------------------------------------

UINavigationController* UIViewController::navigationController() const {
    // The search starts at the parent, so a navigation controller does not report itself, and the
    // nearest one wins.
    for (UIViewController* p = parent_; p; p = p->parent_) {
        if (auto* nav = dynamic_cast<UINavigationController*>(p)) return nav;
    }
    return nullptr;
}

UINavigationItem& UIViewController::navigationItem() {
    if (!navigationItem_) {
        navigationItem_ = std::make_unique<UINavigationItem>();
        // Set before the change handler is installed, so creating the item does not refresh the
        // bar.
        navigationItem_->setTitle(title_);
        navigationItem_->setChangeHandler([this] {
            if (auto* nav = navigationController()) nav->refreshNavigationBar();
        });
    }
    return *navigationItem_;
}

void UIViewController::setTitle(std::string title) {
    title_ = std::move(title);
    // Overwrites a title set directly on the item. Before the item exists the title just waits in
    // title_ and is copied in when navigationItem is first called.
    if (navigationItem_) navigationItem_->setTitle(title_);
}

// --- Storyboard ---------------------------------------------------------------------------

void UIViewController::setStoryboardScene(std::shared_ptr<UIStoryboard> storyboard, std::string sceneId) {
    // Has to come before the view is first asked for, because loadView looks at storyboard_ only
    // at that moment.
    storyboard_ = std::move(storyboard);
    sceneId_ = std::move(sceneId);
}

void UIViewController::performSegueWithIdentifier(const std::string& identifier, UIResponder* sender) {
    if (!storyboard_) {
        print("Receiver (" + runtimeClassName() + ") has no segue with identifier '" + identifier + "'");
        return;
    }
    // The segue may change this controller's storyboard or release the controller; the local
    // reference keeps the storyboard alive until performSegue returns.
    auto keepStoryboard = storyboard_;
    keepStoryboard->performSegue(*this, identifier, sender);
}

UIResponder* UIViewController::nextResponder() const {
    // Climbs through the view that contains this one's, or straight to the parent when the view is
    // not loaded or has no superview.
    if (view_ && view_->superview()) return view_->superview();
    return parent_;
}

}  // namespace platform
