#pragma once

#include <memory>
#include <string>

namespace platform {

class UIColor;
// UIKit's `UIColor *`: null is nil (no colour set).
using UIColorPtr = std::shared_ptr<const UIColor>;

// An sRGB colour with components from 0 to 1.
class UIColor {
public:
    UIColor(double red, double green, double blue, double alpha)
        : red_(red), green_(green), blue_(blue), alpha_(alpha) {}

    // The standard HSV to RGB conversion; a hue of 1 wraps to red.
    static UIColorPtr initWithHue(double hue, double saturation, double brightness, double alpha);
    static UIColorPtr colorWithRed(double red, double green, double blue, double alpha);

    static UIColorPtr blackColor();
    static UIColorPtr whiteColor();
    static UIColorPtr blueColor();
    static UIColorPtr clearColor();
    static UIColorPtr grayColor();
    static UIColorPtr lightGrayColor();
    static UIColorPtr darkGrayColor();
    static UIColorPtr redColor();

    double red() const { return red_; }
    double green() const { return green_; }
    double blue() const { return blue_; }
    double alpha() const { return alpha_; }

    // "rgba(r,g,b,a)" with 0-255 channels: the form the render tree and the browser use.
    std::string cssText() const;

    bool operator==(const UIColor&) const = default;

private:
    double red_, green_, blue_, alpha_;
};

}  // namespace platform
