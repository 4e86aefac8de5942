#pragma once

// A snapshot of what the screen shows: the window's views as a tree of RenderNodes (frames in
// window coordinates), plus the overlays drawn above them: the alert on top, the open drop-down
// list, the open photo picker. The same app state always gives the same tree.
//
// Decisions:
// - Every view of the window is in the tree, hidden ones included (marked hidden), so a host
//   or a test can read a hidden label's text; hosts do not draw hidden subtrees.
// - The JSON form is written by a small writer of our own: every text goes through one escaping
//   function (quotes, backslashes, control characters, <, >, & and the line separators become
//   escapes; malformed UTF-8 becomes U+FFFD), numbers are the shortest round-trip digits, and
//   values that are still their defaults are left out.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"
#include "platform/RenderNode.h"
#include "platform/UIImage.h"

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

struct PickerOverlay {
    int sourceType = 0;
    bool allowsEditing = false;
};

struct RenderTree {
    platform::CGSize screen;
    platform::RenderNode window;
    std::optional<AlertOverlay> alert;
    std::optional<DropDownOverlay> dropDown;
    std::optional<PickerOverlay> picker;
    // The decoded pictures on screen by their "px:" content id, for a host to serve.
    std::map<std::string, platform::UIImagePtr> pixelImages;
};

// Lays out nothing: the caller lays the window out first (the Device does).
RenderTree renderWindow(const platform::UIWindow& window);

std::string toJson(const RenderTree& tree);
std::string toJson(const platform::RenderNode& node);
// A JSON string literal of the text, quotes included.
std::string jsonQuoted(std::string_view text);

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
