#include "host/web/ScreenMap.h"

#include "host/RenderTree.h"
#include "platform/UIAlertController.h"
#include "platform/UIImagePickerController.h"
#include "platform/UINavigationController.h"
#include "platform/UIWindow.h"

namespace host::web {
namespace {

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
        pushed = navigation ? navigation->viewControllers().size() : 0;
    }
    out += "\"stack\":{\"presented\":" + std::to_string(presented) + ",\"pushed\":" + std::to_string(pushed) + "}";
    return out;
}

}  // namespace host::web
