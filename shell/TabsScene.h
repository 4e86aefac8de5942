#pragma once

// The tabs as a person reaches them once past the start screens: the navigation controller
// "navigationVC" of the main storyboard, with the tab container at its root. The first screen
// presents it; a signed-in person's app of neighbours mode starts on it.

#include <memory>

#include "platform/ui/UINavigationController.h"

namespace shell {

// A new tabs scene, or null after a console line that says why.
std::shared_ptr<platform::UINavigationController> makeTabsScene();

}  // namespace shell
