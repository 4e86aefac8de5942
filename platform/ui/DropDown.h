#pragma once

// A drop-down list of texts that opens under an anchor view; the Device draws the open one as
// an overlay and reports a person's choice.
//
// Decisions:
// - Appearance (text colour, font, background, row height) is class-wide: one set of values for
//   every list of the app, the last one set wins.
// - At most one list is open: showing one closes the one that was open.
// - The list sits at the anchor's window position plus bottomOffset, as wide as the anchor, one
//   row per text, cut off at the window's bottom edge. A list allowed to open in any direction
//   opens above its anchor when that leaves more of it visible.
// - Choosing a row closes the list first, then runs the selection action.
// - Touching anything outside the open list: in the automatic mode the list closes and the
//   touch goes on to what was touched; in the on-tap mode the list closes and the tap is used
//   up; in the manual mode the touch goes on and the list stays open (only hide() closes it).
// - The anchor is held weakly: a list whose anchor is gone or off screen cannot be shown
//   (one console line), and an open one closes when the Device finds its anchor gone.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

namespace platform {

class UIView;

struct DropDownAppearance {
    UIColorPtr textColor;
    UIFontPtr textFont;
    UIColorPtr backgroundColor;
    CGFloat cellHeight = 44;
};

class DropDown {
public:
    enum class Direction { any, top, bottom };
    enum class DismissMode { onTap, automatic, manual };
    using SelectionAction = std::function<void(int index, std::string item)>;

    struct ShowResult {
        bool canBeDisplayed = false;
        std::optional<CGFloat> offscreenHeight;  // the part cut off by the window's edge
    };

    static constexpr CGFloat kDefaultCellHeight = 44;

    // The appearance every list uses. Setting a row height that is not positive and finite is
    // refused with a console line.
    static const DropDownAppearance& appearance();
    static void setTextColor(UIColorPtr color);
    static void setTextFont(UIFontPtr font);
    static void setBackgroundColor(UIColorPtr color);
    static void setCellHeight(CGFloat height);
    // Back to the defaults (a device does it when it starts an app).
    static void resetAppearance();

    DropDown() = default;
    ~DropDown();
    DropDown(const DropDown&) = delete;
    DropDown& operator=(const DropDown&) = delete;
    // Back to a list that was never set up: closed, no anchor, texts or action, the default
    // direction, dismiss mode and offset.
    void reset();

    UIView* anchorView() const;
    void setAnchorView(UIView* view);
    Direction direction() const { return direction_; }
    void setDirection(Direction direction) { direction_ = direction; }
    DismissMode dismissMode() const { return dismissMode_; }
    void setDismissMode(DismissMode mode) { dismissMode_ = mode; }
    CGPoint bottomOffset() const { return bottomOffset_; }
    void setBottomOffset(CGPoint offset) { bottomOffset_ = offset; }
    const std::vector<std::string>& dataSource() const { return dataSource_; }
    void setDataSource(std::vector<std::string> texts) { dataSource_ = std::move(texts); }
    void setSelectionAction(SelectionAction action) { selectionAction_ = std::move(action); }

    ShowResult show();
    void hide();
    bool isVisible() const { return visible() == this; }

    // Where the list is drawn, in window coordinates; nothing when it cannot be drawn now.
    std::optional<CGRect> frameInWindow() const;

    // A person chose a row of this open list. False when the list is not open or the row does
    // not exist.
    bool userSelectedRow(int index);

    // The open list, or null.
    static DropDown* visible();
    // A person touched something outside the open list: true when the touch is used up (it
    // closed an on-tap list).
    static bool userTappedOutside();
    // Closes whatever list is open (a device does it when it starts or stops an app).
    static void hideVisible();

private:
    std::weak_ptr<UIView> anchor_;
    Direction direction_ = Direction::any;
    DismissMode dismissMode_ = DismissMode::automatic;
    CGPoint bottomOffset_;
    std::vector<std::string> dataSource_;
    SelectionAction selectionAction_;
};

}  // namespace platform
