#pragma once

// The application object, its delegate, and UIApplicationMain.
//
// Decisions:
// - UIApplicationMain creates the shared application, the delegate by class name (registry),
//   a window the size of the main screen, loads "Main" from the main bundle, makes the
//   initial scene the window's root, calls didFinishLaunching, makes the window key and
//   visible, then didBecomeActive, and returns 0 instead of running forever (the device
//   drives the main run loop). It may be called again (each call starts a fresh app). A
//   missing delegate class or storyboard prints one line and returns 1.
// - The principal class may only be empty or "UIApplication".

#include <map>
#include <memory>
#include <string>

#include "platform/ui/UIResponder.h"
#include "platform/ui/UIWindow.h"

namespace platform {

class UIApplication;

enum UIUserInterfaceLayoutDirection { UIUserInterfaceLayoutDirectionLeftToRight = 0,
                                      UIUserInterfaceLayoutDirectionRightToLeft = 1 };

using UIApplicationLaunchOptions = std::map<std::string, std::string>;

class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(UIApplication* application,
                                                          const UIApplicationLaunchOptions& options) {
        (void)application;
        (void)options;
        return true;
    }
    virtual void applicationWillResignActive(UIApplication* application) { (void)application; }
    virtual void applicationDidEnterBackground(UIApplication* application) { (void)application; }
    virtual void applicationWillEnterForeground(UIApplication* application) { (void)application; }
    virtual void applicationDidBecomeActive(UIApplication* application) { (void)application; }
    virtual void applicationWillTerminate(UIApplication* application) { (void)application; }
    // The delegate's window property: UIApplicationMain sets it.
    virtual std::shared_ptr<UIWindow> window() const { return nullptr; }
    virtual void setWindow(std::shared_ptr<UIWindow> window) { (void)window; }
};

class UIApplication : public UIResponder {
public:
    static UIApplication& sharedApplication();

    UIApplicationDelegate* delegate() const { return delegate_; }
    UIWindow* keyWindow() const { return keyWindow_.get(); }
    std::shared_ptr<UIWindow> keyWindowPointer() const { return keyWindow_; }
    int userInterfaceLayoutDirection() const { return layoutDirection_; }
    void setUserInterfaceLayoutDirection(int direction) { layoutDirection_ = direction; }

    // Internal to windows and UIApplicationMain.
    void setKeyWindow(std::shared_ptr<UIWindow> window) { keyWindow_ = std::move(window); }
    void start(std::shared_ptr<UIResponder> delegateObject, UIApplicationDelegate* delegate);
    // Back to a fresh application (no delegate, no window).
    void reset();

private:
    std::shared_ptr<UIResponder> delegateObject_;
    UIApplicationDelegate* delegate_ = nullptr;
    std::shared_ptr<UIWindow> keyWindow_;
    int layoutDirection_ = UIUserInterfaceLayoutDirectionLeftToRight;
};

int UIApplicationMain(int argc, char** argv, const char* principalClassName,
                      const std::string& delegateClassName);

}  // namespace platform
