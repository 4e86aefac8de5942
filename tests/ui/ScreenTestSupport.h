#pragma once

// Small documents and helpers for the screen tests, on top of the whole-app fixture: each test
// writes its own few users into the bundle before it boots, then walks the app as a person does.

#include "ShellAppFixture.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/UIColor.h"
#include "platform/ui/UIImageView.h"

namespace screentest {

using shelltest::json;
namespace fs = std::filesystem;

inline json item(std::int64_t id, const std::string& name, std::int64_t owner, const std::string& image,
                 const std::string& size, double price, const std::string& category,
                 const std::string& distance, std::int64_t borrowedBy = 0) {
    return json{{"item_id", id},        {"name", name},        {"owner", owner},
                {"borrowed", borrowedBy != 0}, {"borrowed_by", borrowedBy}, {"image", image},
                {"color", "red"},       {"size", size},        {"price", price},
                {"category", category}, {"distance", distance}};
}

inline json user(std::int64_t id, const std::string& name, const std::string& picture,
                 json closet = json::array(), json borrowed = json::array()) {
    return json{{"user_ID", id},   {"profPic", picture},  {"owner", name},
                {"distance", "1.0 mi"}, {"borrowed", std::move(borrowed)}, {"closet", std::move(closet)}};
}

// Colours as the render tree writes them.
inline std::string css(const platform::UIColorPtr& colour) { return colour ? colour->cssText() : ""; }
inline std::string outOnLoanGrey() { return css(platform::UIColor::initWithHue(0.0028, 0.0, 0.82, 1.0)); }
inline std::string dueSoonRed() { return css(platform::UIColor::initWithHue(0.0028, 0.97, 0.65, 1.0)); }
inline std::string white() { return css(platform::UIColor::whiteColor()); }
inline std::string black() { return css(platform::UIColor::blackColor()); }

class ScreenTest : public shelltest::ShellAppTest {
protected:
    // The document the app reads and writes, replaced before boot.
    void useDocument(const json& users) { shelltest::writeText(documentFile(), users.dump(2)); }

    void bootIntoTabs(platform::CGSize screen = {375, 667}) {
        boot(screen);
        openTabs();
    }

    // A view of the visible screen by outlet (on the tabs, of the tab on show).
    platform::UIView* onScreen(const std::string& outlet) {
        const std::string screen = visibleScreenClass();
        return app().findByOutlet(outlet, screen == "MainViewController" ? std::string() : screen);
    }
    // A label's or field's text; a button's title label (the text a person reads on it).
    std::string textOn(const std::string& outlet) {
        platform::UIView* view = onScreen(outlet);
        if (!view) return "(no " + outlet + ")";
        if (auto* button = dynamic_cast<platform::UIButton*>(view)) return button->titleLabel()->text();
        return host::HeadlessDriver::textOf(*view);
    }
    std::string imageNameOn(const std::string& outlet) {
        auto* view = dynamic_cast<platform::UIImageView*>(onScreen(outlet));
        if (!view) return "(no " + outlet + ")";
        return view->image() ? view->image()->catalogueName() : "";
    }

    // The navigation stack the tabs live in, found from the window (the tab container's view is
    // off the window while a screen is pushed over it).
    platform::UINavigationController* stack() {
        platform::UIWindow* window = app().device().window();
        if (!window) return nullptr;
        for (platform::UIViewController* screen : window->presentationChain()) {
            if (auto* nav = dynamic_cast<platform::UINavigationController*>(screen)) return nav;
        }
        return nullptr;
    }
    std::size_t stackDepth() {
        platform::UINavigationController* nav = stack();
        return nav ? nav->viewControllers().size() : 0;
    }
    bool barHidden() {
        platform::UINavigationController* nav = stack();
        return nav && nav->isNavigationBarHidden();
    }

    // Taps the first shown control bound to that action.
    void tapAction(const std::string& action) {
        const std::uint64_t id = controlWithAction(action);
        ASSERT_NE(id, 0u) << "no control sends " << action;
        expectOk(app().device().tap(id));
    }

    // What each rendered cell's outlet shows, row by row.
    std::vector<std::string> column(const std::string& reuseIdentifier, const std::string& outlet,
                                    std::string platform::RenderNode::*field = &platform::RenderNode::text) {
        std::vector<std::string> values;
        for (const auto& cell : renderedCells(reuseIdentifier)) {
            const platform::RenderNode* node = part(cell, outlet);
            values.push_back(node ? node->*field : "(no " + outlet + ")");
        }
        return values;
    }
};

}  // namespace screentest
