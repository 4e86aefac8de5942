#pragma once

// The application delegate: it keeps the window UIApplicationMain gives it. The storyboard's
// initial scene is what the app shows first, except in a signed-in person's app of neighbours
// mode, which starts on the tabs.

#include <memory>

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIWindow.h"

namespace shell {

// The runtime name UIApplicationMain makes the delegate by.
inline constexpr const char* kAppDelegateClassName = "AppDelegate";

class AppDelegate : public platform::UIResponder, public platform::UIApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(
        platform::UIApplication* application,
        const platform::UIApplicationLaunchOptions& options) override;

    std::shared_ptr<platform::UIWindow> window() const override { return window_; }
    void setWindow(std::shared_ptr<platform::UIWindow> window) override { window_ = std::move(window); }

private:
    std::shared_ptr<platform::UIWindow> window_;
};

}  // namespace shell
