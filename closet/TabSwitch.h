#pragma once

#include <functional>

namespace closet {

// Shows the browse tab. The tab container sets it when it loads (the closet knows no
// container); until then it does nothing.
std::function<void()>& showBrowseTab();

}  // namespace closet
