/*
 * Builds shared, immutable colours from RGB or HSV components and writes them as CSS text. The two
 * component factories pass each input through the same clamp before constructing, so the text
 * conversion gets channels within 0 to 1 from them; the constructor itself does not clamp.
 */
#include "platform/graphics/UIColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {
namespace {

// NaN needs its own test, because std::clamp would hand it back unchanged.
double clampUnit(double value) {
    if (std::isnan(value)) return 0.0;
    return std::clamp(value, 0.0, 1.0);
}

}  // namespace

UIColorPtr UIColor::initWithHue(double hue, double saturation, double brightness, double alpha) {
    const double h = clampUnit(hue), s = clampUnit(saturation), v = clampUnit(brightness);
    // Hue is cut into six sectors, with f the position inside one. Hue 0.25 at full saturation and
    // brightness scales to 1.5: sector 1, f 0.5, so q is 0.5, p is 0 and the result is (0.5, 1,
    // 0).
    const double scaled = h * 6.0;
    const double sector = std::floor(scaled);
    const double f = scaled - sector;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    double r = v, g = t, b = p;
    // At hue 1, f is 0, so t equals p and the wrapped case gives exactly the colour of hue 0.
    switch (static_cast<int>(sector) % 6) {  // sector 6 (hue 1) wraps to red
        case 0: r = v, g = t, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        case 5: r = v, g = p, b = q; break;
    }
    return std::make_shared<UIColor>(r, g, b, clampUnit(alpha));
}

UIColorPtr UIColor::colorWithRed(double red, double green, double blue, double alpha) {
    return std::make_shared<UIColor>(clampUnit(red), clampUnit(green), clampUnit(blue),
                                     clampUnit(alpha));
}

UIColorPtr UIColor::blackColor() { return std::make_shared<UIColor>(0, 0, 0, 1); }
UIColorPtr UIColor::whiteColor() { return std::make_shared<UIColor>(1, 1, 1, 1); }
UIColorPtr UIColor::blueColor() { return std::make_shared<UIColor>(0, 0, 1, 1); }
UIColorPtr UIColor::clearColor() { return std::make_shared<UIColor>(0, 0, 0, 0); }
UIColorPtr UIColor::grayColor() { return std::make_shared<UIColor>(0.5, 0.5, 0.5, 1); }
UIColorPtr UIColor::lightGrayColor() { return std::make_shared<UIColor>(2.0 / 3, 2.0 / 3, 2.0 / 3, 1); }
UIColorPtr UIColor::darkGrayColor() { return std::make_shared<UIColor>(1.0 / 3, 1.0 / 3, 1.0 / 3, 1); }
UIColorPtr UIColor::redColor() { return std::make_shared<UIColor>(1, 0, 0, 1); }

std::string UIColor::cssText() const {
    // Rounds to the nearest step: 0.5 gives 127.5 and so 128, and 2/3 gives 170.
    auto channel = [](double unit) { return static_cast<int>(std::lround(unit * 255.0)); };
    char text[64];
    // Alpha stays a fraction with three significant digits, so 1/3 is written as 0.333.
    std::snprintf(text, sizeof text, "rgba(%d,%d,%d,%.3g)", channel(red_), channel(green_),
                  channel(blue_), alpha_);
    return text;
}

}  // namespace platform
