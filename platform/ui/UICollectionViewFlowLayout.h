#pragma once

// The vertical flow layout for fixed-size items, in one section.
//
// Rules (UIKit's, as the screens rely on them):
// - usable width = collection view width - content inset (left, right) - section inset (left, right);
//   items per row N = the largest N with N*w + (N-1)*spacing <= usable width, at least 1.
// - Full rows are justified: each gap is spacing + leftover/(N-1). A partial last row keeps the
//   full rows' columns. A row that is the only one and holds a single item, and every row when
//   only one item fits across, is centred.
// - Rows are itemSize.height tall, minimumLineSpacing apart, inside the section insets.
// Everything is arithmetic on the item index: no per-item state, so a million items cost what
// ten do.

#include <vector>

#include "platform/graphics/Geometry.h"

namespace platform {

// Where every item of one section goes, for one width and item count.
struct FlowLayoutGeometry {
    int itemCount = 0;
    int columns = 1;
    int rows = 0;
    CGSize itemSize;
    CGFloat firstColumnX = 0;  // x of column 0 in content coordinates
    CGFloat columnStep = 0;    // item width + justified gap
    CGFloat firstRowY = 0;
    CGFloat rowStep = 0;       // item height + line spacing
    CGSize contentSize;

    CGRect frameForItem(int index) const;
    // The items whose frames intersect `rect` (content coordinates), in index order.
    std::vector<int> itemsInRect(CGRect rect) const;
};

class UICollectionViewFlowLayout {
public:
    static constexpr CGSize kDefaultItemSize{50, 50};
    static constexpr CGFloat kDefaultSpacing = 10;

    CGSize itemSize() const { return itemSize_; }
    // Sizes that are not positive and finite are refused with a console line.
    void setItemSize(CGSize size);
    CGFloat minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(CGFloat spacing);
    CGFloat minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(CGFloat spacing);
    UIEdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(UIEdgeInsets inset);

    FlowLayoutGeometry geometry(CGFloat collectionViewWidth, UIEdgeInsets contentInset,
                                int itemCount) const;

private:
    CGSize itemSize_ = kDefaultItemSize;
    CGFloat interitemSpacing_ = kDefaultSpacing;
    CGFloat lineSpacing_ = kDefaultSpacing;
    UIEdgeInsets sectionInset_;
};

}  // namespace platform
