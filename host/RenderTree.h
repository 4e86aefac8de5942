#pragma once

// A snapshot of what the screen shows: the window's views as a tree of RenderNodes (frames in
// window coordinates), plus the overlays drawn above them: the alert on top, the open drop-down
// list, the open photo picker. The same app state always gives the same tree.
//
// Decisions:
// - Every view of the window is in the tree, hidden ones included (marked hidden), so a host
//   or a test can read a hidden label's text; hosts do not draw hidden subtrees.
// - Each node says what kind of view it is (by the view's type, not its class name), which
//   controller's root view it is, and where its content stands when it scrolls.
// - The JSON form is written by host/PageProtocol, the one writer of what the page receives.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/RenderNode.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UNUserNotificationCenter.h"

namespace platform {
class UIWindow;
}

namespace host {

struct AlertOverlay {
    struct Action {
        std::string title;
        int style = 0;  // 0 default, 1 cancel, 2 destructive
        bool enabled = true;
    };
    std::string title;
    std::string message;
    int style = 1;  // 0 action sheet, 1 alert
    std::vector<Action> actions;
};

struct DropDownOverlay {
    platform::CGRect frame;  // window coordinates
    std::vector<std::string> rows;
    double rowHeight = 0;
    std::string textColor;
    std::string backgroundColor;
    std::string fontName;
    double fontSize = 0;
};

// How deep the stacks are: full-screen presentations (the root counts 1; alerts and the photo
// picker are overlays and do not count), and the navigation stack of the topmost one (0 when
// it is not a navigation controller).
struct StackDepth {
    std::size_t presented = 0;
    std::size_t pushed = 0;
};

// The app's notifications, for a device that shows them: whether the app has asked for
// permission (the device asks the person), what it knows of the answer, and what it wants
// shown now.
struct NotificationState {
    bool asking = false;
    std::vector<platform::UNNotificationRequest> pending;
    platform::UNAuthorizationStatus status = platform::UNAuthorizationStatus::notDetermined;
};

struct PickerOverlay {
    int sourceType = 0;
    bool allowsEditing = false;
};

struct RenderTree {
    platform::CGSize screen;
    platform::RenderNode window;
    StackDepth stack;
    // Whether the system's way back (Device::goBack) would do something.
    bool canGoBack = false;
    std::optional<AlertOverlay> alert;
    std::optional<DropDownOverlay> dropDown;
    std::optional<PickerOverlay> picker;
    NotificationState notifications;
    // The decoded pictures on screen by their "px:" content id, for a host to serve.
    std::map<std::string, platform::UIImagePtr> pixelImages;
};

// Lays out nothing: the caller lays the window out first (the Device does).
RenderTree renderWindow(const platform::UIWindow& window);

// The tree as the page receives it (see host/PageProtocol.h).
std::string toJson(const RenderTree& tree);

// Depth-first search (a node before its children); null when nothing matches.
template <class Predicate>
const platform::RenderNode* findNode(const platform::RenderNode& node, const Predicate& matches) {
    if (matches(node)) return &node;
    for (const auto& child : node.children) {
        if (const auto* found = findNode(child, matches)) return found;
    }
    return nullptr;
}

}  // namespace host
