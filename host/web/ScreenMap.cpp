/*
 * Writes a window's state as text by walking its view tree twice and its presentation chain once,
 * all appending to one string. The first walk maps views to controller class names, the chain
 * gives the stack depths, and the second walk lists scroll positions. Both walks share one comma
 * flag, passed by reference through the recursion.
 */
#include "host/web/ScreenMap.h"

#include <charconv>
#include <cmath>

#include "host/RenderTree.h"
#include "platform/UIAlertController.h"
#include "platform/UIImagePickerController.h"
#include "platform/UINavigationController.h"
#include "platform/UIScrollView.h"
#include "platform/UIWindow.h"

namespace host::web {
namespace {

// A comma goes before each entry except the first, at whatever depth that one is found. Hidden
// views are listed here, unlike in collectScrolls.
void collectScreens(const platform::UIView& view, std::string& out, bool& first) {
    if (const auto* controller = view.owningViewController()) {
        if (!first) out += ',';
        first = false;
        out += jsonQuoted(std::to_string(view.viewId()));
        out += ':';
        out += jsonQuoted(controller->runtimeClassName());
    }
    for (const auto& child : view.subviews()) collectScreens(*child, out, first);
}

// JSON has no NaN or infinity, so those become 0. to_chars gives the shortest text that reads back
// as the same double, and ignores the locale.
std::string number(double value) {
    if (!std::isfinite(value)) return "0";
    if (value == 0) value = 0;  // no "-0"
    char buffer[32];
    const auto [end, problem] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return problem == std::errc{} ? std::string(buffer, end) : "0";
}

void collectScrolls(const platform::UIView& view, std::string& out, bool& first) {
    // Returning here skips the whole subtree, so a visible scroll view inside a hidden view is
    // left out too.
    if (view.isHidden()) return;
    if (const auto* scroll = dynamic_cast<const platform::UIScrollView*>(&view)) {
        if (!first) out += ',';
        first = false;
        const auto offset = scroll->contentOffset();
        const auto size = scroll->contentSize();
        const auto inset = scroll->contentInset();
        out += jsonQuoted(std::to_string(view.viewId())) + ":[";
        for (double value : {offset.x, offset.y, size.width, size.height, inset.top, inset.left, inset.bottom,
                             inset.right}) {
            if (out.back() != '[') out += ',';
            out += number(value);
        }
        out += ']';
    }
    for (const auto& child : view.subviews()) collectScrolls(*child, out, first);
}

}  // namespace

std::string screenMapJsonMembers(const platform::UIWindow& window) {
    std::string out = "\"screens\":{";
    bool first = true;
    collectScreens(window, out, first);
    out += "},";

    std::size_t presented = 0;
    std::size_t pushed = 0;
    for (auto* controller : window.presentationChain()) {
        if (dynamic_cast<platform::UIAlertController*>(controller) ||
            dynamic_cast<platform::UIImagePickerController*>(controller)) {
            continue;
        }
        ++presented;
        const auto* navigation = dynamic_cast<const platform::UINavigationController*>(controller);
        // Overwritten for each controller counted, so the last one decides: a navigation
        // controller holding 3 screens with a plain modal over it gives presented 2, pushed 0. An
        // alert over it is skipped above and leaves both numbers alone.
        pushed = navigation ? navigation->viewControllers().size() : 0;
    }
    out += "\"stack\":{\"presented\":" + std::to_string(presented) + ",\"pushed\":" + std::to_string(pushed) + "},";

    out += "\"scrolls\":{";
    // The first walk cleared the flag; without this the object would open with a comma.
    first = true;
    collectScrolls(window, out, first);
    out += "}";
    return out;
}

}  // namespace host::web
