/*
 * Turns an item size, spacings and insets into a grid, and answers which items lie in a rectangle.
 * The setters keep out values the arithmetic can't work with, geometry() then fixes column count,
 * steps and content size for one width and item count, and the resulting FlowLayoutGeometry finds
 * frames from the index alone. A geometry is a snapshot: after a setter, a new width or a new item
 * count it has to be computed again.
 */
#include "platform/ui/UICollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Console.h"

namespace platform {
namespace {

// Absorbs rounding in sums like 2*184.5 + 1 against a usable width of 370.
constexpr double kFitTolerance = 1e-9;

// Infinity passes value >= 0, so it needs the separate finite check.
bool isNonNegativeFinite(double value) { return std::isfinite(value) && value >= 0; }

}  // namespace

void UICollectionViewFlowLayout::setItemSize(CGSize size) {
    // NaN compares false with <= 0, hence isfinite. Positive sizes keep the divisors in geometry()
    // and itemsInRect() above zero.
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width <= 0 ||
        size.height <= 0) {
        print("UICollectionViewFlowLayout: item size must be positive; keeping the previous one");
        return;
    }
    itemSize_ = size;
}

void UICollectionViewFlowLayout::setMinimumInteritemSpacing(CGFloat spacing) {
    if (!isNonNegativeFinite(spacing)) {
        print("UICollectionViewFlowLayout: spacing must not be negative; keeping the previous one");
        return;
    }
    interitemSpacing_ = spacing;
}

void UICollectionViewFlowLayout::setMinimumLineSpacing(CGFloat spacing) {
    if (!isNonNegativeFinite(spacing)) {
        print("UICollectionViewFlowLayout: spacing must not be negative; keeping the previous one");
        return;
    }
    lineSpacing_ = spacing;
}

void UICollectionViewFlowLayout::setSectionInset(UIEdgeInsets inset) {
    // One bad side refuses the whole inset, so the four sides change together or not at all.
    if (!isNonNegativeFinite(inset.top) || !isNonNegativeFinite(inset.left) ||
        !isNonNegativeFinite(inset.bottom) || !isNonNegativeFinite(inset.right)) {
        print("UICollectionViewFlowLayout: insets must not be negative; keeping the previous ones");
        return;
    }
    sectionInset_ = inset;
}

FlowLayoutGeometry UICollectionViewFlowLayout::geometry(CGFloat collectionViewWidth,
                                                        UIEdgeInsets contentInset,
                                                        int itemCount) const {
    FlowLayoutGeometry g;
    g.itemCount = std::max(0, itemCount);
    g.itemSize = itemSize_;
    const double w = itemSize_.width;
    const double h = itemSize_.height;
    const double contentWidth =
        std::max(0.0, collectionViewWidth - contentInset.left - contentInset.right);
    const double usable = std::max(0.0, contentWidth - sectionInset_.left - sectionInset_.right);

    // N items need N*w + (N-1)*spacing; adding one spacing to both sides turns that into a plain
    // division. Usable 340, width 100, spacing 10 gives 350/110 = 3.18, so 3 columns.
    const double fit = std::floor((usable + interitemSpacing_ + kFitTolerance) /
                                  (w + interitemSpacing_));
    // At least one column even when the item is wider than the space, which also keeps the row
    // division valid; the upper bound keeps the cast within int.
    g.columns = static_cast<int>(std::clamp(fit, 1.0, 1e9));
    // Division rounded up: 7 items in 3 columns make (7 + 2) / 3 = 3 rows.
    g.rows = g.itemCount == 0 ? 0 : (g.itemCount + g.columns - 1) / g.columns;
    g.rowStep = h + lineSpacing_;
    g.firstRowY = sectionInset_.top;

    const bool centred = g.columns == 1 || g.itemCount == 1;
    if (centred) {
        g.firstColumnX = sectionInset_.left + std::max(0.0, (usable - w) / 2);
        // A zero step also tells itemsInRect() to skip its column arithmetic.
        g.columnStep = 0;
        if (g.columns > 1) g.columns = 1;  // the lone item sits in the middle
        g.rows = g.itemCount;
    } else {
        // With usable 340, three items of 100 and spacing 10, leftover is 20 and each gap becomes
        // 10 + 20/2 = 20. The columns start at 0, 120 and 240, and the last ends at 340.
        const double leftover = usable - g.columns * w - (g.columns - 1) * interitemSpacing_;
        const double gap = interitemSpacing_ + std::max(0.0, leftover) / (g.columns - 1);
        g.firstColumnX = sectionInset_.left;
        g.columnStep = w + gap;
    }

    // Spacing goes only between rows: 3 rows of 50 with spacing 10 take 170. An empty section has
    // height 0, without its insets.
    const double rowsHeight = g.rows == 0 ? 0 : g.rows * h + (g.rows - 1) * lineSpacing_;
    g.contentSize = {contentWidth,
                     g.rows == 0 ? 0 : sectionInset_.top + rowsHeight + sectionInset_.bottom};
    return g;
}

// Items fill row by row: with 3 columns, index 7 is row 2, column 1. Expects an index from 0 to
// itemCount - 1.
CGRect FlowLayoutGeometry::frameForItem(int index) const {
    const int row = index / columns;
    const int column = index % columns;
    return {firstColumnX + column * columnStep, firstRowY + row * rowStep, itemSize.width,
            itemSize.height};
}

std::vector<int> FlowLayoutGeometry::itemsInRect(CGRect rect) const {
    std::vector<int> items;
    if (itemCount == 0 || rect.size.width <= 0 || rect.size.height <= 0) return items;
    // Candidate rows from arithmetic, one spare on each side against rounding; the exact
    // intersection test below decides.
    const double top = (rect.minY() - firstRowY - itemSize.height) / rowStep;
    const double bottom = (rect.maxY() - firstRowY) / rowStep;
    if (!std::isfinite(top) || !std::isfinite(bottom)) return items;
    // Clamping keeps the loop on real rows. A rectangle below the last row still tests that row,
    // and the intersection test drops it.
    const double firstRow = std::clamp(std::floor(top), 0.0, double(rows - 1));
    const double lastRow = std::clamp(std::ceil(bottom), 0.0, double(rows - 1));
    int firstColumn = 0;
    int lastColumn = columns - 1;
    if (columnStep > 0) {
        const double left = std::floor((rect.minX() - firstColumnX - itemSize.width) / columnStep);
        const double right = std::ceil((rect.maxX() - firstColumnX) / columnStep);
        firstColumn = int(std::clamp(left, 0.0, double(columns - 1)));
        lastColumn = int(std::clamp(right, 0.0, double(columns - 1)));
    }
    for (int row = int(firstRow); row <= int(lastRow); ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            // Computed in long long because row * columns is formed before it is compared with
            // itemCount.
            const long long index = static_cast<long long>(row) * columns + column;
            // A partial last row ends here.
            if (index >= itemCount) break;
            if (frameForItem(int(index)).intersects(rect)) items.push_back(int(index));
        }
    }
    return items;
}

}  // namespace platform
