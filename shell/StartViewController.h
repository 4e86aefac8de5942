#pragma once

// The launch screen. Its one button shows a mock contacts-access alert of the app's own;
// "OK" presents the first screen ("mainVC"), "Don't Allow" only closes the alert.

#include <memory>
#include <string>

#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIViewController.h"

namespace shell {

class StartViewController : public platform::UIViewController {
public:
    static void bind(platform::ClassBinder<StartViewController>& b);

    // The alert's title: a double quote, "Facebook", a double quote, then the request.
    static const std::string& contactsAlertTitle();

    void viewDidLoad() override;
    void continueButton(platform::UIView* sender);

private:
    void showMainScene();
};

}  // namespace shell
