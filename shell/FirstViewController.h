#pragma once

// The first screen after the start screen: "Continue with Facebook" presents the navigation
// controller "navigationVC" above the tab container; the e-mail sign-up opens the sign-up
// screen. A guest of neighbours mode gets the sign-up screen from both: the tabs are theirs only
// once they have signed up or logged in.

#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UIViewController.h"

namespace shell {

class FirstViewController : public platform::UIViewController {
public:
    static void bind(platform::ClassBinder<FirstViewController>& b);

    void viewDidLoad() override;
    void clickedFB(platform::UIView* sender);
    // Opens the sign-up screen through the storyboard's "signUpSegue".
    void signUpClicked(platform::UIView* sender);
};

}  // namespace shell
