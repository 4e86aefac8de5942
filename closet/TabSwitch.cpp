/*
 * Keeps one replaceable process-wide callback that starts as a callable no-op.
 */
#include "closet/TabSwitch.h"

namespace closet {

std::function<void()>& showBrowseTab() {
    static std::function<void()> show = [] {};
    return show;
}

}  // namespace closet
