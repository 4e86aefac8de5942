#pragma once

// A screen: a lazily loaded view, appearance callbacks, containment, modal presentation,
// storyboard segues.
//
// Decisions:
// - Controllers live in std::shared_ptr (make them with std::make_shared); a navigation stack,
//   a parent and a presenter all hold one. Closures that hold a screen weakly capture
//   weak_from_this().
// - view() loads on first access: loadView (the storyboard scene's view tree with outlets and
//   actions bound, or a plain view the size of the screen), then viewDidLoad, once. A scene's
//   view takes the screen's width before viewDidLoad, so frames measured there are final in
//   width (the container still sets the height).
// - Appearance callbacks follow UIKit's order; a container forwards its own callbacks to the
//   children whose views are inside its view. A child's view put into (or taken out of) a
//   window that is on screen gets its callbacks by itself. Transitions complete synchronously;
//   the animated flags are passed through to the callbacks.
// - Presentation: a controller presents from the top of its own parent chain (the root of its
//   container chain), which must be on screen and not already presenting; otherwise one
//   warning line is printed and nothing is shown. Full-screen presentations take the
//   presenter's view out of the window while they are up; alerts do not (the presenter
//   stays visible and gets no callbacks). A dismissal's completion runs after the dismissal.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIView.h"

namespace platform {

class UINavigationController;
class UIStoryboard;
class UIStoryboardSegue;
class UIWindow;

enum class UIModalPresentationStyle { FullScreen, OverFullScreen };

class UIViewController : public UIResponder {
public:
    UIViewController();
    ~UIViewController() override;

    std::shared_ptr<UIViewController> shared_from_this() {
        return std::static_pointer_cast<UIViewController>(UIResponder::shared_from_this());
    }
    std::weak_ptr<UIViewController> weak_from_this() {
        if (auto self = UIResponder::weak_from_this().lock())
            return std::static_pointer_cast<UIViewController>(self);
        return {};
    }

    // The UIKit class name; runtimeClassName() is the registry's name for app classes.
    virtual std::string className() const { return "UIViewController"; }
    std::string runtimeClassName() const { return runtimeClassName_.empty() ? className() : runtimeClassName_; }
    void setRuntimeClassName(std::string name) { runtimeClassName_ = std::move(name); }

    // --- View -----------------------------------------------------------------------------
    UIView* view();
    std::shared_ptr<UIView> viewPointer();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<UIView> view);
    void loadViewIfNeeded() { view(); }

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }

    // Appearance as a container drives it for a child: begin (will...), then end (did...).
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    // True between viewDidAppear and viewWillDisappear.
    bool isAppeared() const { return appearance_ == Appearance::Appeared; }
    bool isViewOnScreen() const;

    // --- Containment -----------------------------------------------------------------------
    // Sends willMoveToParentViewController(this) to the child itself; the caller sends
    // didMoveToParentViewController after placing the child's view.
    void addChildViewController(std::shared_ptr<UIViewController> child);
    // Sends didMoveToParentViewController(nullptr); the caller sends willMove... first.
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(UIViewController* parent) { (void)parent; }
    virtual void didMoveToParentViewController(UIViewController* parent) { (void)parent; }
    const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const {
        return children_;
    }
    UIViewController* parentViewController() const { return parent_; }

    // --- Presentation ----------------------------------------------------------------------
    void presentViewController(std::shared_ptr<UIViewController> controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this controller (or, when it presents nothing, its presenter) presents.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    // What this controller's presentation root presents, or null.
    UIViewController* presentedViewController() const;
    UIViewController* presentingViewController() const;
    UIModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(UIModalPresentationStyle style) { modalPresentationStyle_ = style; }

    // --- Navigation ------------------------------------------------------------------------
    // The nearest navigation controller in the parent chain, or null.
    UINavigationController* navigationController() const;
    UINavigationItem& navigationItem();
    const std::string& title() const { return title_; }
    void setTitle(std::string title);

    // --- Storyboard ------------------------------------------------------------------------
    // The storyboard this controller was instantiated from, or null.
    std::shared_ptr<UIStoryboard> storyboard() const { return storyboard_; }
    const std::string& sceneId() const { return sceneId_; }
    void setStoryboardScene(std::shared_ptr<UIStoryboard> storyboard, std::string sceneId);

    // Opens the scene the storyboard binds to the identifier from this scene. An unknown
    // identifier prints one line and does nothing.
    void performSegueWithIdentifier(const std::string& identifier, UIResponder* sender);
    virtual bool shouldPerformSegueWithIdentifier(const std::string& identifier, UIResponder* sender) {
        (void)identifier;
        (void)sender;
        return true;
    }
    virtual void prepareForSegue(UIStoryboardSegue& segue, UIResponder* sender) {
        (void)segue;
        (void)sender;
    }

    UIResponder* nextResponder() const override;

    // Called by a view when this controller's root view entered or left a window.
    void rootViewWindowDidChange();

    // The parent chain's top (this controller when it has no parent).
    UIViewController* presentationRoot();
    // Internal to presentation: who presents whom.
    void setPresentationLinks(UIViewController* presenting, std::shared_ptr<UIViewController> presented);

protected:
    // For containers that manage their children's callbacks themselves (navigation): take a
    // child out, or put one in at the end, without containment callbacks.
    std::shared_ptr<UIViewController> detachChild(UIViewController* child);
    void attachChild(std::shared_ptr<UIViewController> child);

    // Which children share this controller's appearance (those whose views are inside its
    // view). Containers with off-screen children narrow it.
    virtual std::vector<UIViewController*> childrenForAppearanceForwarding();

private:
    enum class Appearance { Disappeared, WillAppear, Appeared, WillDisappear };
    friend class UIWindow;
    friend class UIAlertController;

    void finishDismissal(bool animated, std::function<void()> completion);
    UIWindow* windowForPresentation();

    std::shared_ptr<UIView> view_;
    bool loadingView_ = false;
    Appearance appearance_ = Appearance::Disappeared;
    bool lastAppearanceAnimated_ = false;
    std::vector<std::shared_ptr<UIViewController>> children_;
    UIViewController* parent_ = nullptr;
    std::shared_ptr<UIViewController> presented_;
    UIViewController* presenting_ = nullptr;
    std::shared_ptr<UIView> coveredView_;  // the window content a full-screen presentation hides
    UIModalPresentationStyle modalPresentationStyle_ = UIModalPresentationStyle::FullScreen;
    std::unique_ptr<UINavigationItem> navigationItem_;
    std::string title_;
    std::shared_ptr<UIStoryboard> storyboard_;
    std::string sceneId_;
    std::string runtimeClassName_;
};

using UIViewControllerPtr = std::shared_ptr<UIViewController>;

}  // namespace platform
