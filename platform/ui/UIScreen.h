#pragma once

// The device's screen. Its bounds are the reference 375 x 667 points until the device sets them.

#include "platform/graphics/Geometry.h"

namespace platform {

class UIScreen {
public:
    static UIScreen& mainScreen();
    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds) { bounds_ = bounds; }
    double scale() const { return 2.0; }

private:
    CGRect bounds_{0, 0, 375, 667};
};

}  // namespace platform
