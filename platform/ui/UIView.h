#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/RenderNode.h"
#include "platform/graphics/UIColor.h"
#include "platform/ui/UIResponder.h"

namespace platform {

class UIWindow;
class UIViewController;
class UIView;

// Makes a fresh instance of a storyboard cell prototype (cell class, subviews, cell outlets).
using CellPrototypeFactory = std::function<std::shared_ptr<UIView>()>;

// The backing layer's drawing properties that the app sets.
struct CALayer {
    CGFloat cornerRadius = 0;
    CGFloat borderWidth = 0;
    UIColorPtr borderColor;
    bool masksToBounds = false;

    void setCornerRadius(CGFloat radius) { cornerRadius = radius; }
    void setBorderWidth(CGFloat width) { borderWidth = width; }
    void setBorderColor(UIColorPtr color) { borderColor = std::move(color); }
    void setMasksToBounds(bool masks) { masksToBounds = masks; }
};

// Autoresizing mask bits, as UIKit numbers them.
enum UIViewAutoresizing : unsigned {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1u << 0,
    UIViewAutoresizingFlexibleWidth = 1u << 1,
    UIViewAutoresizingFlexibleRightMargin = 1u << 2,
    UIViewAutoresizingFlexibleTopMargin = 1u << 3,
    UIViewAutoresizingFlexibleHeight = 1u << 4,
    UIViewAutoresizingFlexibleBottomMargin = 1u << 5,
};

// The traits the app gives views: a tab of the screen's tab bar (the selected one is the tab
// shown); a message that a screen reader announces as soon as it shows (a form's warning).
inline constexpr unsigned UIAccessibilityTraitTab = 1u << 0;
inline constexpr unsigned UIAccessibilityTraitAlert = 1u << 1;

// A rectangle on screen with subviews. A view owns its subviews; its superview pointer is
// non-owning. Every view has a process-unique id that render trees and events refer to.
//
// Decisions:
// - A view that moves out of a window while it is the first responder resigns (editing ends).
// - The root view of a view controller knows its controller (non-owning); moving it into or out
//   of a visible window sends the controller's appearance callbacks unless a transition of a
//   container (navigation, presentation) already did.
// - Storyboard hooks: list views override registerCellPrototype; a cell made from a prototype
//   bound to a segue carries it as selectionSegue, which the list view runs after didSelect.
class UIView : public UIResponder {
public:
    UIView();
    explicit UIView(CGRect frame);
    ~UIView() override;

    std::shared_ptr<UIView> shared_from_this() {
        return std::static_pointer_cast<UIView>(UIResponder::shared_from_this());
    }
    std::shared_ptr<const UIView> shared_from_this() const {
        return std::static_pointer_cast<const UIView>(UIResponder::shared_from_this());
    }
    std::weak_ptr<UIView> weak_from_this() {
        if (auto self = UIResponder::weak_from_this().lock()) return std::static_pointer_cast<UIView>(self);
        return {};
    }

    // The UIKit class name of the view.
    virtual std::string className() const { return "UIView"; }
    // The name render trees show: the registry's name for app classes, else className().
    std::string runtimeClassName() const { return runtimeClassName_.empty() ? className() : runtimeClassName_; }
    void setRuntimeClassName(std::string name) { runtimeClassName_ = std::move(name); }
    std::uint64_t viewId() const { return id_; }

    CGRect frame() const { return frame_; }
    virtual void setFrame(CGRect frame);
    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds);

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    double alpha() const { return alpha_; }
    void setAlpha(double alpha) { alpha_ = alpha; }
    const UIColorPtr& backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(UIColorPtr color) { backgroundColor_ = std::move(color); }
    const UIColorPtr& tintColor() const { return tintColor_; }
    void setTintColor(UIColorPtr color) { tintColor_ = std::move(color); }
    CALayer& layer() { return layer_; }
    const CALayer& layer() const { return layer_; }
    bool clipsToBounds() const { return layer_.masksToBounds; }
    void setClipsToBounds(bool clips) { layer_.masksToBounds = clips; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // What a screen reader says for the view, when its own content (a picture's name, a
    // button's icon) would say nothing useful; empty: the host names it from its content.
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
    // UIAccessibilityTrait bits: what kind of element the view is, for a screen reader.
    unsigned accessibilityTraits() const { return accessibilityTraits_; }
    void setAccessibilityTraits(unsigned traits) { accessibilityTraits_ = traits; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }

    // Tree.
    UIView* superview() const { return superview_; }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    void addSubview(std::shared_ptr<UIView> view);
    void insertSubviewAtIndex(std::shared_ptr<UIView> view, std::size_t index);
    void removeFromSuperview();
    bool isDescendantOfView(const UIView* ancestor) const;
    UIView* viewWithTag(int tag);
    UIView* findViewById(std::uint64_t id);
    // The window this view is in, or null when it is not on screen.
    virtual UIWindow* window() const;
    // This view's bounds origin expressed in window coordinates.
    CGPoint convertPointToWindow(CGPoint point) const;

    // Resigns the first responder found in this subtree; returns whether one resigned.
    virtual bool endEditing(bool force);

    // In a window, and neither this view nor any ancestor is hidden or fully transparent:
    // a person can see it and act on it.
    bool isShownOnScreen() const;

    // A person tapped this view. Controls send their touch actions, editing views start
    // editing. False when the view does nothing with a tap (or is disabled).
    virtual bool userTapped() { return false; }

    UIResponder* nextResponder() const override;
    // The controller whose root view this is (non-owning), or null.
    UIViewController* owningViewController() const { return owningViewController_; }
    void setOwningViewController(UIViewController* controller) { owningViewController_ = controller; }

    // List views accept storyboard cell prototypes; other views refuse (false).
    virtual bool registerCellPrototype(const std::string& reuseIdentifier,
                                       CellPrototypeFactory factory) {
        (void)reuseIdentifier;
        (void)factory;
        return false;
    }
    // The storyboard segue a tap on this cell performs (after the list's delegate ran).
    const std::function<void(UIView* cell)>& selectionSegue() const { return selectionSegue_; }
    void setSelectionSegue(std::function<void(UIView* cell)> perform) {
        selectionSegue_ = std::move(perform);
    }

    virtual CGSize intrinsicContentSize() const { return {-1, -1}; }
    virtual void layoutSubviews() {}
    void layoutIfNeeded();

    // Set by the storyboard when the view is connected to an outlet.
    const std::string& outletName() const { return outletName_; }
    int outletIndex() const { return outletIndex_; }
    void setOutletName(std::string name, int index = -1) {
        outletName_ = std::move(name);
        outletIndex_ = index;
    }

    // Fills the view's own properties (not its children, not its frame) into a node.
    virtual void fillRenderNode(RenderNode& node) const;

protected:
    // Called after the view moved into or out of a window (superview chain changed).
    virtual void didMoveToWindow() {}
    void notifyWindowChanged();

private:
    void resizeSubviews(CGSize oldSize);

    std::uint64_t id_;
    CGRect frame_;
    CGRect bounds_;
    bool hidden_ = false;
    double alpha_ = 1.0;
    UIColorPtr backgroundColor_;
    UIColorPtr tintColor_;
    CALayer layer_;
    int tag_ = 0;
    std::string accessibilityLabel_;
    unsigned accessibilityTraits_ = 0;
    bool userInteractionEnabled_ = true;
    unsigned autoresizingMask_ = UIViewAutoresizingNone;
    UIView* superview_ = nullptr;
    std::vector<std::shared_ptr<UIView>> subviews_;
    std::string outletName_;
    int outletIndex_ = -1;
    UIViewController* owningViewController_ = nullptr;
    std::string runtimeClassName_;
    std::function<void(UIView* cell)> selectionSegue_;
};

}  // namespace platform
