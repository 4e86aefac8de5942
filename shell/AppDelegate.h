#pragma once

// The application delegate: it keeps the window UIApplicationMain gives it and does nothing
// else of its own; the storyboard's initial scene is what the app shows first.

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
