#include "platform/ui/UIApplication.h"

#include <string_view>

#include "platform/storyboard/ClassRegistry.h"
#include "platform/foundation/Console.h"
#include "platform/ui/UIScreen.h"
#include "platform/storyboard/UIStoryboard.h"

namespace platform {

UIApplication& UIApplication::sharedApplication() {
    static UIApplication application;
    return application;
}

void UIApplication::start(std::shared_ptr<UIResponder> delegateObject, UIApplicationDelegate* delegate) {
    delegateObject_ = std::move(delegateObject);
    delegate_ = delegate;
}

void UIApplication::reset() {
    if (UIResponder* editing = UIResponder::currentFirstResponder()) editing->resignFirstResponder();
    auto window = std::move(keyWindow_);
    keyWindow_.reset();
    delegate_ = nullptr;
    delegateObject_.reset();
    layoutDirection_ = UIUserInterfaceLayoutDirectionLeftToRight;
}

int UIApplicationMain(int argc, char** argv, const char* principalClassName,
                      const std::string& delegateClassName) {
    (void)argc;
    (void)argv;
    registerPlatformClasses();
    if (principalClassName && *principalClassName &&
        std::string_view(principalClassName) != "UIApplication") {
        print("UIApplicationMain: unknown principal class '" + std::string(principalClassName) + "'");
        return 1;
    }
    UIApplication& application = UIApplication::sharedApplication();
    application.reset();

    auto object = makeRegisteredObject(delegateClassName);
    auto* delegate = dynamic_cast<UIApplicationDelegate*>(object.get());
    if (!delegate) {
        print("UIApplicationMain: no application delegate class named '" + delegateClassName + "'");
        return 1;
    }
    application.start(object, delegate);

    auto window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    delegate->setWindow(window);
    auto storyboard = UIStoryboard::storyboardWithName("Main");
    auto initial = storyboard ? storyboard->instantiateInitialViewController() : nullptr;
    if (!initial) {
        print("UIApplicationMain: the main storyboard has no initial screen to show");
        return 1;
    }
    window->setRootViewController(initial);
    delegate->applicationDidFinishLaunchingWithOptions(&application, {});
    window->makeKeyAndVisible();
    delegate->applicationDidBecomeActive(&application);
    return 0;
}

}  // namespace platform
