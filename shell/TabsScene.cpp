/*
 * Builds the tabs scene afresh on each call and hands it to the caller, who presents it or starts
 * on it.
 */
#include "shell/TabsScene.h"

#include "platform/foundation/Console.h"
#include "platform/storyboard/UIStoryboard.h"

namespace shell {

std::shared_ptr<platform::UINavigationController> makeTabsScene() {
    auto storyboard = platform::UIStoryboard::storyboardWithName("Main");
    if (!storyboard) return nullptr;  // the loader has printed why
    auto scene = storyboard->instantiateViewControllerWithIdentifier("navigationVC");
    if (!scene) return nullptr;
    // The cast gives null when the storyboard names another class for this scene; that null is
    // returned after the line naming the class found.
    auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(scene);
    if (!navigation) {
        platform::print("FirstViewController: the scene \"navigationVC\" is a " + scene->runtimeClassName() +
                        ", not a UINavigationController");
    }
    return navigation;
}

}  // namespace shell
