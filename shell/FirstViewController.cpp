#include "shell/FirstViewController.h"

#include "model/NeighbourLink.h"
#include "shell/TabsScene.h"

namespace shell {

void FirstViewController::bind(platform::ClassBinder<FirstViewController>& b) {
    b.action("clickedFB", &FirstViewController::clickedFB);
    b.action("signUpClicked", &FirstViewController::signUpClicked);
}

void FirstViewController::viewDidLoad() { UIViewController::viewDidLoad(); }

void FirstViewController::clickedFB(platform::UIView* sender) {
    (void)sender;
    // A guest of neighbours mode reaches the tabs only by signing up or logging in.
    if (model::isGuest()) return signUpClicked(sender);
    auto navigation = makeTabsScene();
    if (!navigation) return;
    presentViewController(navigation, true);
}

void FirstViewController::signUpClicked(platform::UIView* sender) {
    (void)sender;
    performSegueWithIdentifier("signUpSegue", this);
}

}  // namespace shell
