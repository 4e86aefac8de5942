#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Geometry.h"

namespace platform {

// One view of a rendered window: what a host needs to draw it and to send events back.
// Empty texts and colours mean "not set". Frames are in window coordinates.
struct RenderNode {
    std::uint64_t id = 0;
    std::string className;      // UIKit class, or the app's cell / view class
    std::string outlet;         // outlet name when the view is connected to one
    int outletIndex = -1;       // position inside an outlet collection
    CGRect frame;
    bool hidden = false;
    double alpha = 1.0;
    bool clipsToBounds = false;
    double cornerRadius = 0;
    double borderWidth = 0;
    std::string borderColor;
    std::string backgroundColor;

    // Text-bearing views (labels, buttons, fields, search bars).
    std::string text;
    std::string placeholder;
    std::string textColor;
    std::string fontName;
    double fontSize = 0;
    std::string textAlignment;  // "left", "center", "right"
    bool secure = false;
    bool focused = false;

    // Images: a content id the host can serve, and the catalogue name for screen readers.
    std::string imageId;
    std::string imageName;
    std::string contentMode;

    // Controls.
    std::string action;  // selector name sent on touch (or value change)
    bool selected = false;
    bool enabled = true;
    std::vector<std::string> segments;
    int selectedSegment = -1;

    // Cells of collection and table views.
    std::string reuseIdentifier;
    int row = -1;

    std::vector<RenderNode> children;
};

}  // namespace platform
