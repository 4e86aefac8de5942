#pragma once

// Going back several screens at once on a navigation stack: the one operation every screen
// uses to return past a screen it skips (the add-item form past the mock camera).

namespace platform {

class UINavigationController;

// Pops to the screen `levels` below the top (levels = 1: the screen under the top). When the
// stack holds no more than `levels` screens, nothing happens; levels = 0 leaves the stack as it
// is. A null navigation controller (a screen outside one) does nothing, so callers can pass
// their screen's navigationController() as it is.
void popBack(UINavigationController* navigationController, long levels, bool animated);

}  // namespace platform
