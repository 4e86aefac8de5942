#include "shell/FirstViewController.h"

#include "model/NeighbourLink.h"
#include "platform/foundation/Console.h"
#include "platform/ui/UINavigationController.h"
#include "platform/storyboard/UIStoryboard.h"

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
    auto storyboard = platform::UIStoryboard::storyboardWithName("Main");
    if (!storyboard) return;  // the loader has printed why
    auto scene = storyboard->instantiateViewControllerWithIdentifier("navigationVC");
    if (!scene) return;
    auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(scene);
    if (!navigation) {
        platform::print("FirstViewController: the scene \"navigationVC\" is a " + scene->runtimeClassName() +
                        ", not a UINavigationController");
        return;
    }
    presentViewController(navigation, true);
}

void FirstViewController::signUpClicked(platform::UIView* sender) {
    (void)sender;
    performSegueWithIdentifier("signUpSegue", this);
}

}  // namespace shell
