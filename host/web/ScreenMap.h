#pragma once

// What the page needs to know beyond the views themselves: which view is the root of which
// screen (controller class), how deep the presentation and navigation stacks are (so the
// client can name screens in its markup and animate a push, a pop or a modal screen), and
// where each scroll view stands (so the page can scroll it natively). Written as JSON members
// beside the render tree.

#include <string>

namespace platform {
class UIWindow;
}

namespace host::web {

// Main thread. Three JSON members, without braces:
//   "screens":{"<view id>":"<controller class>",...},"stack":{"presented":P,"pushed":N},
//   "scrolls":{"<view id>":[offsetX,offsetY,contentWidth,contentHeight,insetTop,insetLeft,
//              insetBottom,insetRight],...}
// P counts full-screen presentations (the root counts 1; alerts and the photo picker are
// overlays and do not count); N is the size of the navigation stack of the topmost one (0
// when it is not a navigation controller).
std::string screenMapJsonMembers(const platform::UIWindow& window);

}  // namespace host::web
