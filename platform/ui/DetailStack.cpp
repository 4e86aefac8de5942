/*
 * Estimates how many lines a name and a description wrap to, then stretches a scroll view's column
 * to make room for them. capture() must run first, while the views still have their original
 * frames; until then layOut() does nothing. layOut() measures both texts, sizes their labels and
 * shifts the views recorded below the name. The views are kept as raw pointers, so they must still
 * exist at every layOut().
 */
#include "platform/ui/DetailStack.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

using platform::CGFloat;
using platform::CGRect;

// Room between the name and the description, and below the lowest view.
constexpr CGFloat kDetailsGap = 6;
constexpr CGFloat kBottomMargin = 16;
// The page wraps with its own text engine; a little less width here keeps this count from
// falling short of the lines the page draws.
constexpr CGFloat kWrapSlack = 6;

// Fills lines greedily, with `used` holding the width taken on the current line. The width must be
// positive, since it is a divisor here; wrappedLineCount ensures that. Runs of spaces count as
// one.
int paragraphLines(const platform::UIFont& font, std::string_view paragraph, CGFloat width) {
    int lines = 1;
    CGFloat used = 0;
    const CGFloat space = font.widthOfText(" ");
    std::size_t start = 0;
    while (start <= paragraph.size()) {
        const std::size_t end = std::min(paragraph.find(' ', start), paragraph.size());
        const std::string_view word = paragraph.substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;
        const CGFloat wordWidth = font.widthOfText(word);
        const CGFloat needed = used == 0 ? wordWidth : used + space + wordWidth;
        if (needed <= width) {
            used = needed;
            continue;
        }
        if (used > 0) ++lines;
        // A word wider than the line breaks inside itself.
        const int extra = static_cast<int>(std::ceil(wordWidth / width)) - 1;
        // With a width of 100, a 250 wide word takes two extra lines and leaves 50 used on the
        // last one.
        lines += std::max(extra, 0);
        used = wordWidth - static_cast<CGFloat>(std::max(extra, 0)) * width;
    }
    return lines;
}

}  // namespace

int wrappedLineCount(const platform::UIFont& font, std::string_view text, CGFloat width) {
    if (width <= 0) return 1;
    int lines = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        lines += paragraphLines(font, text.substr(start, end == std::string_view::npos ? text.npos : end - start), width);
        // Tested after counting, so the piece behind the last newline counts even when empty:
        // "a\n" gives two lines.
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

void DetailStack::capture(platform::UIScrollView& scroll, platform::UILabel& name, platform::UILabel& details) {
    scroll_ = &scroll;
    name_ = &name;
    details_ = &details;
    nameFrame_ = name.frame();
    detailsFrame_ = details.frame();
    below_.clear();
    for (const auto& view : scroll.subviews()) {
        if (view.get() == &name || view.get() == &details) continue;
        if (view->frame().minY() >= nameFrame_.maxY()) below_.emplace_back(view.get(), view->frame());
    }
}

void DetailStack::layOut() {
    if (!scroll_) return;
    const CGFloat width = nameFrame_.width() - kWrapSlack;
    const CGFloat nameLine = name_->font()->lineHeight();
    int nameLines = wrappedLineCount(*name_->font(), name_->text(), width);
    if (name_->numberOfLines() > 0) nameLines = std::min(nameLines, name_->numberOfLines());
    CGRect nameFrame = nameFrame_;
    // The captured height stands for one line, so only further lines add to it: three lines of 20
    // add 40.
    nameFrame.size.height = nameFrame_.height() + (nameLines - 1) * nameLine;
    name_->setFrame(nameFrame);
    CGFloat grown = nameFrame.height() - nameFrame_.height();

    const bool hasDetails = !details_->isHidden() && !details_->text().empty();
    if (hasDetails) {
        const int lines = wrappedLineCount(*details_->font(), details_->text(), width);
        const CGFloat height = lines * details_->font()->lineHeight() + 4;
        details_->setFrame(CGRect(detailsFrame_.minX(), nameFrame.maxY() + kDetailsGap - 4, detailsFrame_.width(), height));
        // For two lines of 20 the label is 44 high and starts 2 below the name, ending at 46; the
        // views below move by 50, which keeps 4 points more between them.
        grown += height + kDetailsGap;
    }

    CGFloat lowest = nameFrame.maxY();
    for (const auto& [view, frame] : below_) {
        CGRect moved = frame;
        moved.origin.y += grown;
        view->setFrame(moved);
        // Hidden views move along with the rest but do not lengthen the content.
        if (!view->isHidden()) lowest = std::max(lowest, moved.maxY());
    }
    const CGRect visible = scroll_->frame();
    scroll_->setContentSize({visible.width(), std::max(lowest + kBottomMargin, visible.height())});
}

}  // namespace platform
