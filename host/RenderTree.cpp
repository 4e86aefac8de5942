/*
 * Copies the state of a window into plain data: its view tree with frames in window coordinates,
 * and what lies over it. renderWindow fills one RenderTree: renderView walks the views, handing
 * each origin down and collecting pixel images in the tree, then the helpers read the presented
 * controllers for stack depth, alert and picker, and the shared DropDown for an open list. toJson
 * passes the result to the page protocol.
 */
#include "host/RenderTree.h"

#include "host/PageProtocol.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/ReusableCell.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICollectionView.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIWindow.h"

namespace host {
namespace {

using platform::CGPoint;
using platform::CGRect;
using platform::RenderNode;
using platform::UIView;
using platform::ViewKind;

// Most specific first: a cell is a view, a table is a scroll view, a text field a control.
ViewKind kindOf(const UIView& view) {
    using namespace platform;
    if (dynamic_cast<const ReusableCell*>(&view)) return ViewKind::cell;
    if (dynamic_cast<const UICollectionView*>(&view)) return ViewKind::collectionView;
    if (dynamic_cast<const UITableView*>(&view)) return ViewKind::tableView;
    // Tested after the two list kinds, which would otherwise be reported as plain scroll views.
    // Their scroll state does not depend on this order, as renderView casts for it separately.
    if (dynamic_cast<const UIScrollView*>(&view)) return ViewKind::scrollView;
    if (dynamic_cast<const UITextField*>(&view)) return ViewKind::textField;
    if (dynamic_cast<const UISearchBar*>(&view)) return ViewKind::searchBar;
    if (dynamic_cast<const UISegmentedControl*>(&view)) return ViewKind::segmentedControl;
    if (dynamic_cast<const UIButton*>(&view)) return ViewKind::button;
    if (dynamic_cast<const UIControl*>(&view)) return ViewKind::control;
    if (dynamic_cast<const UILabel*>(&view)) return ViewKind::label;
    if (dynamic_cast<const UIImageView*>(&view)) return ViewKind::image;
    if (dynamic_cast<const UINavigationBar*>(&view)) return ViewKind::navigationBar;
    if (dynamic_cast<const UIWindow*>(&view)) return ViewKind::window;
    return ViewKind::view;
}

void renderView(const UIView& view, CGPoint superviewOrigin, CGPoint superviewBoundsOrigin,
                RenderNode& node, RenderTree& tree) {
    // Comes first because imageId, read below, is set by nothing else here, and because kind and
    // frame must end up with the values worked out below.
    view.fillRenderNode(node);
    node.kind = kindOf(view);
    if (const auto* controller = view.owningViewController()) node.screen = controller->runtimeClassName();
    if (const auto* scroll = dynamic_cast<const platform::UIScrollView*>(&view)) {
        node.scroll = platform::ScrollState{scroll->contentOffset(), scroll->contentSize(), scroll->contentInset()};
    }
    const CGRect frame = view.frame();
    // Subtracting the superview's bounds origin applies its scrolling. With a superview at y 64
    // scrolled by 100, a subview whose frame starts at 120 lands at 64 + 120 - 100 = 84.
    const CGPoint origin{superviewOrigin.x + frame.origin.x - superviewBoundsOrigin.x,
                         superviewOrigin.y + frame.origin.y - superviewBoundsOrigin.y};
    node.frame = CGRect{origin, frame.size};
    // The node carries only the id, so the image itself is kept in the tree under that id.
    if (platform::UIImage::isPixelImageId(node.imageId)) {
        if (const auto* imageView = dynamic_cast<const platform::UIImageView*>(&view)) {
            tree.pixelImages.emplace(node.imageId, imageView->image());
        }
    }
    const auto& subviews = view.subviews();
    // Sized once before the recursion, so the reference to each child stays valid while its
    // subtree is filled.
    node.children.resize(subviews.size());
    for (std::size_t i = 0; i < subviews.size(); ++i) {
        renderView(*subviews[i], origin, view.bounds().origin, node.children[i], tree);
    }
}

std::optional<AlertOverlay> alertOverlay(const platform::UIWindow& window) {
    // Only the topmost controller is looked at, so an alert with something presented over it gives
    // no overlay.
    auto* alert = dynamic_cast<platform::UIAlertController*>(window.topmostPresentedViewController());
    if (!alert) return std::nullopt;
    AlertOverlay overlay;
    overlay.title = alert->alertTitle();
    overlay.message = alert->message();
    overlay.style = alert->preferredStyle();
    for (const auto& action : alert->actions()) {
        overlay.actions.push_back({action->title(), action->style(), action->isEnabled()});
    }
    return overlay;
}

std::optional<PickerOverlay> pickerOverlay(const platform::UIWindow& window) {
    const auto chain = window.presentationChain();
    // Searches back from the end of the chain and past other controllers, so a picker is still
    // found when, say, an alert comes after it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (auto* picker = dynamic_cast<platform::UIImagePickerController*>(*it)) {
            return PickerOverlay{picker->sourceType(), picker->allowsEditing()};
        }
    }
    return std::nullopt;
}

std::optional<DropDownOverlay> dropDownOverlay(const platform::UIWindow& window) {
    const platform::DropDown* list = platform::DropDown::visible();
    // visible() knows nothing of the window asked about, so a list anchored in another window, or
    // to a view in none, is ruled out here.
    if (!list || !list->anchorView() || list->anchorView()->window() != &window) return std::nullopt;
    auto frame = list->frameInWindow();
    if (!frame) return std::nullopt;
    const auto& appearance = platform::DropDown::appearance();
    DropDownOverlay overlay;
    overlay.frame = *frame;
    overlay.rows = list->dataSource();
    overlay.rowHeight = appearance.cellHeight;
    if (appearance.textColor) overlay.textColor = appearance.textColor->cssText();
    if (appearance.backgroundColor) overlay.backgroundColor = appearance.backgroundColor->cssText();
    if (appearance.textFont) {
        overlay.fontName = appearance.textFont->fontName();
        overlay.fontSize = appearance.textFont->pointSize();
    }
    return overlay;
}

StackDepth stackDepth(const platform::UIWindow& window) {
    StackDepth depth;
    for (auto* controller : window.presentationChain()) {
        // Alerts and pickers travel as overlays of their own and do not count as screens.
        if (dynamic_cast<platform::UIAlertController*>(controller) ||
            dynamic_cast<platform::UIImagePickerController*>(controller)) {
            continue;
        }
        ++depth.presented;
        const auto* navigation = dynamic_cast<const platform::UINavigationController*>(controller);
        // Assigned, not added, so the last counted controller decides. A navigation controller
        // holding 3 screens, followed by a plain controller, gives presented 2 and pushed 0.
        depth.pushed = navigation ? navigation->viewControllers().size() : 0;
    }
    return depth;
}

}  // namespace

// canGoBack and notifications are not set here; they keep the tree's defaults until the caller
// fills them.
RenderTree renderWindow(const platform::UIWindow& window) {
    RenderTree tree;
    tree.screen = window.bounds().size;
    renderView(window, {0, 0}, {0, 0}, tree.window, tree);
    tree.stack = stackDepth(window);
    tree.alert = alertOverlay(window);
    tree.dropDown = dropDownOverlay(window);
    tree.picker = pickerOverlay(window);
    return tree;
}

std::string toJson(const RenderTree& tree) { return page::treeJson(tree); }

}  // namespace host
