/*
 * Holds the one shared screen, built on the first call.
 */
#include "platform/ui/UIScreen.h"

namespace platform {

UIScreen& UIScreen::mainScreen() {
    static UIScreen screen;
    return screen;
}

}  // namespace platform
