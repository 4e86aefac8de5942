/*
 * Creates the one UIScreen on first use and shares it.
 */
#include "platform/UIScreen.h"

namespace platform {

UIScreen& UIScreen::mainScreen() {
    static UIScreen screen;
    return screen;
}

}  // namespace platform
