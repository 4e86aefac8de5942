/*
 * Checks the flow layout's arithmetic: columns per row, the gap that spreads them over the width,
 * row positions and content size. Each test sets up a layout, asks it for a geometry from a width,
 * a content inset and an item count, then queries that result for frames or for the items in a
 * rectangle. Item positions and content size leave the content inset out, so the first tile of the
 * screens' grid starts at x 0.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/ui/UICollectionViewFlowLayout.h"

namespace {

using platform::CGRect;
using platform::CGSize;
using platform::UICollectionViewFlowLayout;
using platform::UIEdgeInsets;

// The screens' grid: w = screenWidth * 0.5 - 3, height w * 1.3, inter-item spacing 1, content
// inset 1 on every side, default line spacing.
UICollectionViewFlowLayout screenGrid(double screenWidth) {
    UICollectionViewFlowLayout layout;
    // Two tiles and the minimum gap take 2w + 1 = screenWidth - 5, which fits the usable
    // screenWidth - 2. The 3 points left over widen the gap from 1 to 4.
    const double w = screenWidth * 0.5 - 3;
    layout.setItemSize({w, w * 1.3});
    layout.setMinimumInteritemSpacing(1);
    return layout;
}

TEST(FlowLayout, ScreenGridGivesTwoJustifiedColumns) {
    struct Case {
        double screenWidth;
        double tileWidth, tileHeight;
        double secondColumnX;  // 2w + gap fills the usable width exactly
    } cases[] = {
        {320, 157, 204.1, 318 - 157},
        {375, 184.5, 239.85, 373 - 184.5},
        {414, 204, 265.2, 412 - 204},
    };
    const UIEdgeInsets inset{1, 1, 1, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenWidth);
        // Five items in two columns make three rows, the last one half full.
        auto g = screenGrid(c.screenWidth).geometry(c.screenWidth, inset, 5);
        EXPECT_EQ(g.columns, 2);
        EXPECT_EQ(g.rows, 3);
        EXPECT_DOUBLE_EQ(g.itemSize.width, c.tileWidth);
        // The height comes from multiplying by 1.3, which rounds, so it is compared with a
        // tolerance.
        EXPECT_NEAR(g.itemSize.height, c.tileHeight, 1e-9);
        const CGRect first = g.frameForItem(0), second = g.frameForItem(1), third = g.frameForItem(2);
        EXPECT_DOUBLE_EQ(first.minX(), 0);
        EXPECT_DOUBLE_EQ(second.minX(), c.secondColumnX);
        EXPECT_DOUBLE_EQ(second.maxX(), c.screenWidth - 2) << "justified to the usable width";
        EXPECT_DOUBLE_EQ(third.minY(), c.tileHeight + 10) << "default line spacing";
        // The partial last row keeps the columns.
        EXPECT_DOUBLE_EQ(g.frameForItem(4).minX(), 0);
        // Spacing lies between rows only: three rows have two gaps and none after the last. At 375
        // that is 3 * 239.85 + 20 = 739.55.
        EXPECT_NEAR(g.contentSize.height, 3 * c.tileHeight + 2 * 10, 1e-9);
        EXPECT_DOUBLE_EQ(g.contentSize.width, c.screenWidth - 2);
    }
}

TEST(FlowLayout, ColumnsJustificationAndCentring) {
    struct Case {
        const char* name;
        double width;
        CGSize item;
        double spacing;
        UIEdgeInsets sectionInset;
        int count;
        int columns;
        // Leftover width goes into the gaps, except where a row has one column: then it is split
        // on both sides, (100 - 60) / 2 = 20, and never below 0. A count of 1 gives one centred
        // column even where five would fit, while two items keep the five-column positions.
        std::vector<double> xs;  // x of the first items
    } cases[] = {
        // Defaults: 50x50, spacing 10. 320: N = 5 (290 <= 320), gap 10 + 30/4 = 17.5.
        {"defaults", 320, {50, 50}, 10, {}, 6, 5, {0, 67.5, 135, 202.5, 270, 0}},
        {"exact fit", 110, {50, 50}, 10, {}, 3, 2, {0, 60, 0}},
        {"section inset", 130, {50, 50}, 10, {0, 10, 0, 10}, 2, 2, {10, 70}},
        {"only one fits: centred", 100, {60, 50}, 10, {}, 2, 1, {20, 20}},
        {"wider than the view: at the left edge", 40, {60, 50}, 10, {}, 1, 1, {0}},
        {"a single item alone is centred", 320, {50, 50}, 10, {}, 1, 1, {135}},
        {"partial only row keeps columns", 320, {50, 50}, 10, {}, 2, 5, {0, 67.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UICollectionViewFlowLayout layout;
        layout.setItemSize(c.item);
        layout.setMinimumInteritemSpacing(c.spacing);
        layout.setSectionInset(c.sectionInset);
        auto g = layout.geometry(c.width, {}, c.count);
        EXPECT_EQ(g.columns, c.columns);
        // Where the list runs past the first row, its last x also checks the wrap: item 5 of the
        // defaults is back at 0.
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            EXPECT_DOUBLE_EQ(g.frameForItem(int(i)).minX(), c.xs[i]) << "item " << i;
        }
    }
}

TEST(FlowLayout, EmptyAndRefusedValues) {
    UICollectionViewFlowLayout layout;
    auto empty = layout.geometry(320, {}, 0);
    EXPECT_EQ(empty.rows, 0);
    EXPECT_DOUBLE_EQ(empty.contentSize.height, 0);
    EXPECT_TRUE(empty.itemsInRect({0, 0, 320, 480}).empty());

    // A size is refused whole if either side is not positive, so the good 10 in each pair must not
    // be stored. Refused values leave the defaults standing.
    layout.setItemSize({0, 10});
    layout.setItemSize({10, -1});
    layout.setMinimumLineSpacing(-3);
    layout.setMinimumInteritemSpacing(std::numeric_limits<double>::infinity());
    EXPECT_EQ(layout.itemSize(), (CGSize{50, 50}));
    EXPECT_DOUBLE_EQ(layout.minimumLineSpacing(), 10);
    EXPECT_DOUBLE_EQ(layout.minimumInteritemSpacing(), 10);
}

TEST(FlowLayout, ItemsInRectMatchesTheFramesThatIntersect) {
    auto layout = screenGrid(375);
    auto g = layout.geometry(375, {1, 1, 1, 1}, 25);
    // Rows start every 249.85 points. The third rectangle fills exactly the gap below the first
    // row, the fourth is a sliver at the top of the second, and the fifth starts right of the
    // first column, which ends at 184.5. The last two lie below and above all the content.
    const CGRect rects[] = {
        {-1, -1, 375, 667}, {0, 300, 373, 100}, {0, 239.85, 373, 10}, {0, 249.85, 373, 0.5},
        {200, 0, 50, 2000}, {0, 5000, 373, 667}, {0, -500, 373, 400},
    };
    for (const CGRect& rect : rects) {
        std::vector<int> expected;
        // Testing every frame is the slow but plain reference; comparing vectors also requires
        // ascending order.
        for (int i = 0; i < g.itemCount; ++i) {
            if (g.frameForItem(i).intersects(rect)) expected.push_back(i);
        }
        EXPECT_EQ(g.itemsInRect(rect), expected) << rect.minY() << " " << rect.height();
    }
}

TEST(FlowLayout, VisibleRangeOfAMillionItemsIsArithmetic) {
    auto layout = screenGrid(375);
    auto g = layout.geometry(375, {1, 1, 1, 1}, 1'000'000);
    EXPECT_EQ(g.rows, 500'000);
    // From here 667 points reach rows starting at 0, 249.85 and 499.7; the next, at 749.55, is
    // out. With two per row the first item is 2 * 250000.
    const double y = 250'000 * g.rowStep;  // the top of row 250000
    auto items = g.itemsInRect({0, y, 373, 667});
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front(), 500'000);
    EXPECT_EQ(items.size(), 6u) << "three rows of two";
    // The rectangle runs far past the end, so the row range must stop at the last row.
    auto last = g.itemsInRect({0, g.contentSize.height - 10, 373, 667});
    EXPECT_EQ(last, (std::vector<int>{999'998, 999'999}));
}

}  // namespace
