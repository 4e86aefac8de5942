/*
 * Checks when list views ask their data source for cells, how cells are recycled, how taps and
 * selection work, and where scrolling stops. Grid and Table act as both data source and delegate
 * and note the rows asked for and selected in a Recorder, which also captures console lines.
 * Changes to offset, layout or data reach the cells at the next layoutIfNeeded(), so the tests
 * alternate a change, a layout and a look at the record. Clearing the record in between leaves
 * only the requests of the latest step.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Console.h"
#include "platform/ui/UICollectionView.h"
#include "platform/ui/UITableView.h"

namespace {

using namespace platform;

// A cell that remembers the last text the data source gave it.
template <class Base>
class TextCell : public Base {
public:
    // Nothing here resets the text when a cell is reused, which is what makes recycling visible in
    // the tests.
    std::string content;
    int made = 0;
};
using GridCell = TextCell<UICollectionViewCell>;
using RowCell = TextCell<UITableViewCell>;

// The sink's callback holds this, so a Recorder must stay where it was created. The sink comes
// last so that lines exists before the first message and until after the last.
struct Recorder {
    std::vector<int> asked;
    std::vector<int> selected;
    std::vector<std::string> lines;
    ScopedConsoleSink sink{[this](std::string_view line) { lines.emplace_back(line); }};
};

// Items are "item N"; every cell it fills records the row asked for.
class Grid : public UICollectionViewDataSource, public UICollectionViewDelegate {
public:
    int count = 0;
    // When false, cells are returned with whatever text they already carry.
    bool fill = true;
    std::string identifier = "cell";
    Recorder& recorder;
    explicit Grid(Recorder& r) : recorder(r) {}

    int collectionViewNumberOfItemsInSection(UICollectionView*, int) override { return count; }
    UICollectionViewCellPtr collectionViewCellForItemAtIndexPath(UICollectionView* view,
                                                                 const NSIndexPath& path) override {
        recorder.asked.push_back(path.item());
        auto cell = view->dequeueReusableCellWithReuseIdentifier(identifier, path);
        // The cell is null if the dequeue failed, and that null is passed on to the view. The cast
        // relies on the prototype making GridCell objects, as makeGrid() does.
        if (cell && fill) static_cast<GridCell&>(*cell).content = "item " + std::to_string(path.item());
        return cell;
    }
    void collectionViewDidSelectItemAtIndexPath(UICollectionView*, const NSIndexPath& path) override {
        recorder.selected.push_back(path.item());
    }
};

class Table : public UITableViewDataSource, public UITableViewDelegate {
public:
    int count = 0;
    Recorder& recorder;
    explicit Table(Recorder& r) : recorder(r) {}

    int tableViewNumberOfRowsInSection(UITableView*, int) override { return count; }
    UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView* view,
                                                      const NSIndexPath& path) override {
        recorder.asked.push_back(path.row());
        auto cell = view->dequeueReusableCellWithIdentifier("cell", path);
        if (cell) static_cast<RowCell&>(*cell).content = "row " + std::to_string(path.row());
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(UITableView*, const NSIndexPath& path) override {
        recorder.selected.push_back(path.row());
    }
};

// A 200 x 220 grid of 100 x 100 items, spacing 0 and line spacing 10: two per row, rows every
// 110 points, two rows on screen.
std::shared_ptr<UICollectionView> makeGrid(Grid& grid, int* made = nullptr) {
    // The line spacing of 10 is the layout's default and is not set here. The row positions in the
    // tests depend on it.
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->setItemSize({100, 100});
    layout->setMinimumInteritemSpacing(0);
    auto view = std::make_shared<UICollectionView>(CGRect{0, 0, 200, 220}, layout);
    // Runs once for each cell that is created, not for reused ones, so the counter tells the two
    // apart. The pointer is kept in the prototype, so the counter must outlive the view.
    view->registerCellPrototype("cell", [made] {
        if (made) ++*made;
        return std::make_shared<GridCell>();
    });
    // The view is given a plain address, so the grid has to outlive it. The tests declare the grid
    // first for that reason.
    view->setDataSource(&grid);
    view->setDelegate(&grid);
    return view;
}

std::vector<std::string> contents(const std::vector<UICollectionViewCell*>& cells) {
    std::vector<std::string> texts;
    for (auto* cell : cells) texts.push_back(static_cast<GridCell*>(cell)->content);
    return texts;
}

TEST(CollectionView, AsksOnlyForVisibleItemsAndTheNewlyVisibleOnScroll) {
    Recorder recorder;
    Grid grid(recorder);
    grid.count = 1'000'000;
    auto view = makeGrid(grid);
    EXPECT_TRUE(recorder.asked.empty()) << "nothing is asked before the first layout";
    view->layoutIfNeeded();
    // Row 2 starts at 220, exactly at the bottom edge of the view, and does not count as visible.
    EXPECT_EQ(recorder.asked, (std::vector<int>{0, 1, 2, 3}));
    // 500,000 rows of 110 points, less the spacing after the last row.
    EXPECT_EQ(view->contentSize().height, 500'000 * 110.0 - 10);

    recorder.asked.clear();
    view->layoutIfNeeded();
    EXPECT_TRUE(recorder.asked.empty()) << "a layout without change asks nothing";

    view->setContentOffset({0, 110});  // rows 1 and 2
    view->layoutIfNeeded();
    // The view now covers 110 to 330. Items 2 and 3 in row 1 keep their cells, and only row 2 is
    // asked for.
    EXPECT_EQ(recorder.asked, (std::vector<int>{4, 5}));

    recorder.asked.clear();
    view->setContentOffset({0, 110 * 400'000});
    view->layoutIfNeeded();
    EXPECT_EQ(recorder.asked, (std::vector<int>{800'000, 800'001, 800'002, 800'003}));
    EXPECT_EQ(view->subviews().size(), 4u) << "only on-screen cells are subviews";
}

TEST(CollectionView, ReusedCellKeepsItsOldContent) {
    Recorder recorder;
    Grid grid(recorder);
    grid.count = 20;
    int made = 0;
    auto view = makeGrid(grid, &made);
    view->layoutIfNeeded();
    EXPECT_EQ(made, 4);

    grid.fill = false;  // the data source now leaves the cells as they come
    view->setContentOffset({0, 220});  // items 4 to 7 replace items 0 to 3
    view->layoutIfNeeded();
    EXPECT_EQ(made, 4) << "cells that left were reused, not made";
    // The order is reversed: item 4 gets the cell that showed item 3, and item 7 the one that
    // showed item 0.
    EXPECT_EQ(contents(view->visibleCells()),
              (std::vector<std::string>{"item 3", "item 2", "item 1", "item 0"}))
        << "reused cells still show what they were last given";
    // Index paths are written with the item first and the section second. The cell knows its new
    // row even though its text is stale.
    EXPECT_EQ(view->cellForItemAtIndexPath({4, 0})->displayedRow(), 4);

    // reloadData recycles what is on screen and asks again.
    grid.fill = true;
    recorder.asked.clear();
    view->reloadData();
    // The cells go back to the pool during reloadData() itself, before any layout has asked for
    // new ones.
    EXPECT_EQ(view->pooledCellCount("cell"), 4u);
    view->layoutIfNeeded();
    EXPECT_EQ(recorder.asked, (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(made, 4);
    EXPECT_EQ(contents(view->visibleCells()),
              (std::vector<std::string>{"item 4", "item 5", "item 6", "item 7"}));
}

TEST(CollectionView, CountChangesShowAfterReloadOnly) {
    Recorder recorder;
    Grid grid(recorder);
    grid.count = 3;
    auto view = makeGrid(grid);
    view->layoutIfNeeded();
    EXPECT_EQ(view->visibleRows(), (std::vector<int>{0, 1, 2}));
    grid.count = 0;
    view->layoutIfNeeded();
    EXPECT_EQ(view->numberOfItemsInSection(0), 3) << "the count is kept until reloadData";
    view->reloadData();
    view->layoutIfNeeded();
    EXPECT_TRUE(view->visibleRows().empty());
    EXPECT_EQ(view->contentSize().height, 0);
}

TEST(CollectionView, UnregisteredIdentifierIsOneConsoleLineAndNoCell) {
    Recorder recorder;
    Grid grid(recorder);
    grid.count = 2;
    // No prototype has this name, so both items fail to get a cell.
    grid.identifier = "lendingCell";
    auto view = makeGrid(grid);
    view->layoutIfNeeded();
    EXPECT_TRUE(view->visibleRows().empty());
    ASSERT_EQ(recorder.lines.size(), 2u) << "one line per failed dequeue";
    for (const auto& line : recorder.lines) {
        EXPECT_NE(line.find("no cell registered for reuse identifier \"lendingCell\""),
                  std::string::npos);
    }

    // A prototype that makes something other than a grid cell is refused the same way.
    view->registerCellPrototype("lendingCell", [] { return std::make_shared<UIView>(); });
    recorder.lines.clear();
    // Needed to make the view ask again after its first attempt gave no cells.
    view->reloadData();
    view->layoutIfNeeded();
    EXPECT_TRUE(view->visibleRows().empty());
    EXPECT_FALSE(recorder.lines.empty());
}

TEST(CollectionView, TapSelectsTellsTheDelegateThenPerformsTheCellSegue) {
    Recorder recorder;
    Grid grid(recorder);
    grid.count = 10;
    std::vector<std::string> events;
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->setItemSize({100, 100});
    layout->setMinimumInteritemSpacing(0);
    auto view = std::make_shared<UICollectionView>(CGRect{0, 0, 200, 220}, layout);
    view->registerCellPrototype("cell", [&] {
        auto cell = std::make_shared<GridCell>();
        // The text includes the number of selections recorded so far. "after 1" therefore proves
        // that the delegate was told before the segue ran.
        cell->setSelectionSegue([&](UIView* tapped) {
            events.push_back("segue after " + std::to_string(recorder.selected.size()) +
                             " select(s), cell row " +
                             std::to_string(static_cast<GridCell*>(tapped)->displayedRow()));
        });
        return cell;
    });
    view->setDataSource(&grid);
    view->setDelegate(&grid);
    view->layoutIfNeeded();

    EXPECT_TRUE(view->tapRow(3));
    EXPECT_EQ(recorder.selected, (std::vector<int>{3}));
    EXPECT_EQ(events, (std::vector<std::string>{"segue after 1 select(s), cell row 3"}));
    EXPECT_TRUE(view->cellForItemAtIndexPath({3, 0})->isSelected());
    EXPECT_FALSE(view->cellForItemAtIndexPath({2, 0})->isSelected());

    // Off-screen and non-existent items cannot be tapped.
    for (int row : {8, 10, -1}) EXPECT_FALSE(view->tapRow(row)) << row;
    // Refused taps must not reach the delegate either.
    EXPECT_EQ(recorder.selected.size(), 1u);

    // The selection survives scrolling (it stays on the item, not on the recycled cell).
    view->setContentOffset({0, 440});
    view->layoutIfNeeded();
    // Item 3 lies between 110 and 210 and is out of view at offset 440. Whichever item took over
    // its cell must not appear selected.
    for (auto* cell : view->visibleCells()) EXPECT_FALSE(cell->isSelected());
    view->setContentOffset({0, 0});
    view->layoutIfNeeded();
    EXPECT_TRUE(view->cellForItemAtIndexPath({3, 0})->isSelected());
}

TEST(CollectionView, LayoutChangesApplyAtTheNextLayout) {
    Recorder recorder;
    Grid grid(recorder);
    grid.count = 4;
    auto view = makeGrid(grid);
    view->layoutIfNeeded();
    EXPECT_EQ(view->cellForItemAtIndexPath({1, 0})->frame().minX(), 100);

    auto narrow = std::make_shared<UICollectionViewFlowLayout>();
    narrow->setItemSize({50, 50});
    narrow->setMinimumInteritemSpacing(0);
    view->setCollectionViewLayout(narrow);
    view->setContentInset({1, 1, 1, 1});
    EXPECT_EQ(view->contentOffset(), (CGPoint{-1, -1})) << "resting offset follows the inset";
    view->layoutIfNeeded();
    // 198 usable: three 50s with 24 gaps, a fourth on the next row.
    EXPECT_EQ(view->cellForItemAtIndexPath({1, 0})->frame().minX(), 74);
    // Four items of 50 need 200 points and only 198 are free, so item 3 wraps. Its top is 50 for
    // the first row plus the default line spacing of 10.
    EXPECT_EQ(view->cellForItemAtIndexPath({3, 0})->frame().minY(), 60);
}

TEST(TableView, RowsAreAskedWhenVisibleAndTapsReachTheDelegate) {
    Recorder recorder;
    Table table(recorder);
    table.count = 100;
    auto view = std::make_shared<UITableView>(CGRect{0, 0, 320, 100});
    view->registerCellPrototype("cell", [] { return std::make_shared<RowCell>(); });
    view->setDataSource(&table);
    view->setDelegate(&table);
    view->layoutIfNeeded();
    // Row 2 spans 88 to 132 and is only partly inside the 100-point view, but that is enough to be
    // asked for.
    EXPECT_EQ(recorder.asked, (std::vector<int>{0, 1, 2})) << "44-point rows: 0..88 on screen";
    EXPECT_EQ(view->cellForRowAtIndexPath({2, 0})->frame(), (CGRect{0, 88, 320, 44}));
    EXPECT_EQ(view->contentSize(), (CGSize{320, 4400}));

    recorder.asked.clear();
    view->setRowHeight(60);
    view->setContentOffset({0, 130});
    view->layoutIfNeeded();
    // The view covers 130 to 230, which cuts through row 2 (120 to 180) and row 3 (180 to 240).
    // Row 2 still has its cell from the first layout, so only row 3 is new.
    EXPECT_EQ(recorder.asked, (std::vector<int>{3})) << "rows 2 to 3 at 60 points";
    EXPECT_EQ(view->indexPathsForVisibleRows().size(), 2u);

    EXPECT_TRUE(view->tapRow(3));
    EXPECT_FALSE(view->tapRow(0));
    EXPECT_EQ(recorder.selected, (std::vector<int>{3}));
    EXPECT_EQ(view->indexPathsForSelectedRows(), (std::vector<NSIndexPath>{{3, 0}}));

    // A height of 0 is ignored and the earlier one stays.
    view->setRowHeight(0);
    EXPECT_EQ(view->rowHeight(), 60);
}

TEST(ScrollView, ClampedOffsetKeepsContentInsideTheInsets) {
    UIScrollView view(CGRect{0, 0, 100, 100});
    view.setContentSize({100, 300});
    view.setContentInset({1, 1, 1, 1});
    // With insets of 1 the lowest offset is -1 on both axes. The highest is content plus inset
    // less view size: 100 + 1 - 100 = 1 across and 300 + 1 - 100 = 201 down.
    struct Case {
        CGPoint asked, expected;
    } cases[] = {
        {{0, -50}, {0, -1}},    {{0, 150}, {0, 150}},    {{0, 500}, {0, 201}},
        {{5, 0}, {1, 0}},       {{-9, 0}, {-1, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(view.clampedContentOffset(c.asked), c.expected) << c.asked.x << "," << c.asked.y;
    }
    view.setContentSize({10, 10});
    // The highest offset would be 10 + 1 - 100 = -89, which is below the lowest. The lowest wins,
    // so both axes rest at -1.
    EXPECT_EQ(view.clampedContentOffset({0, 40}), (CGPoint{-1, -1})) << "short content rests";
}

TEST(ScrollView, ShorterContentBringsTheOffsetBackToItsEnd) {
    Recorder recorder;
    Grid grid(recorder);
    grid.count = 40;  // 20 rows: 2190 points high
    auto view = makeGrid(grid);
    view->layoutIfNeeded();
    view->setContentOffset({0, 1500});
    view->layoutIfNeeded();

    grid.count = 6;  // 3 rows: 320 points, 100 past the 220-point view
    view->reloadData();
    view->layoutIfNeeded();
    EXPECT_EQ(view->contentOffset(), (CGPoint{0, 100}));
    // Row 0 ends at 100, exactly at the new top edge, and is not shown. Rows 1 and 2 fill the
    // view.
    EXPECT_EQ(view->visibleRows(), (std::vector<int>{2, 3, 4, 5})) << "the cells at the new offset are shown";

    grid.count = 1;  // shorter than the view: it rests at the top
    view->reloadData();
    view->layoutIfNeeded();
    EXPECT_EQ(view->contentOffset(), (CGPoint{0, 0}));

    view->setContentOffset({0, -30});  // pulled past the top: a longer list does not move it
    grid.count = 40;
    view->reloadData();
    view->layoutIfNeeded();
    // A reload corrects an offset past the end but keeps one above the top, unlike
    // clampedContentOffset(), which would move it back to the resting position.
    EXPECT_EQ(view->contentOffset(), (CGPoint{0, -30}));
}

}  // namespace
