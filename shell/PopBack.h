#pragma once

// Going back several screens at once on a navigation stack.

namespace platform {
class UINavigationController;
}

namespace shell {

// Pops to the screen `levels` below the top (levels = 1: the screen under the top). When the
// stack holds no more than `levels` screens, nothing happens; levels = 0 leaves the stack as it
// is. A null navigation controller (a screen outside one) does nothing, so callers can pass
// their screen's navigationController() as it is.
void popBack(platform::UINavigationController* navigationController, long levels, bool animated);

}  // namespace shell
