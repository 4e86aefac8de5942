#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace platform {

// What a view is, for a host that draws it: told by the view's type, so an app subclass
// registered under its own class name still draws as what it is.
enum class ViewKind {
    view, window, label, button, control, textField, searchBar, image, segmentedControl,
    navigationBar, scrollView, collectionView, tableView, cell
};

// Where a scroll view's content stands: the offset (the bounds origin), the content's size and
// the insets around it, all in points.
struct ScrollState {
    CGPoint offset;
    CGSize contentSize;
    UIEdgeInsets inset;
};

// One view of a rendered window: what a host needs to draw it and to send events back.
// Empty texts and colours mean "not set". Frames are in window coordinates.
struct RenderNode {
    std::uint64_t id = 0;
    ViewKind kind = ViewKind::view;
    std::string className;      // UIKit class, or the app's cell / view class
    std::string screen;         // the controller class when this is a controller's root view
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
    std::string accessibilityLabel;  // what a screen reader says; empty: named from content
    bool tab = false;                // a tab of the tab bar (the selected one is shown)
    bool announced = false;          // a message a screen reader announces when it shows

    // Text-bearing views (labels, buttons, fields, search bars).
    std::string text;
    std::string placeholder;
    std::string textColor;
    std::string fontName;
    double fontSize = 0;
    int numberOfLines = 1;      // labels: the most lines shown (0: as many as it takes)
    std::string textAlignment;  // "left", "center", "right"
    bool secure = false;
    std::string keyboardType;   // "decimalPad", "emailAddress"; empty for the default keyboard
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

    // Scroll views.
    std::optional<ScrollState> scroll;

    std::vector<RenderNode> children;
};

}  // namespace platform
