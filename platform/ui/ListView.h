#pragma once

// What the grid (UICollectionView) and the table (UITableView) share: one section of rows of a
// fixed size, asked for only while on screen, recycled through reuse pools.
//
// Decisions:
// - The data source is asked lazily, as in UIKit: the row count on the first layout after
//   reloadData (or after the data source changed), the cells on each layout pass
//   (layoutSubviews, which layoutIfNeeded runs) for rows that came into the visible bounds.
// - reloadData sends the cells on screen to their pools at once and clears the selection.
// - A tap selects the row (it stays selected), tells the delegate, then performs the cell's
//   selection segue, if the storyboard gave its prototype one.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CellRecycler.h"
#include "platform/ui/UIScrollView.h"

namespace platform {

class ListView : public UIScrollView {
public:
    bool registerCellPrototype(const std::string& reuseIdentifier,
                               CellPrototypeFactory factory) override;

    void reloadData();
    // The row count the list shows (asking the data source when it has not yet).
    int numberOfRows();

    void layoutSubviews() override;

    // A person tapped the cell of a row. False, and nothing happens, when that row has no cell
    // on screen.
    bool tapRow(int row);
    std::optional<int> selectedRow() const { return selectedRow_; }

    ReusableCell* visibleCellForRow(int row) const { return cells_.cellForRow(row); }
    std::vector<int> visibleRows() const { return cells_.visibleRows(); }
    std::vector<ReusableCell*> visibleCellList() const { return cells_.visibleCells(); }
    std::size_t pooledCellCount(const std::string& reuseIdentifier) const {
        return cells_.pooledCount(reuseIdentifier);
    }

protected:
    ListView(CGRect frame, std::string listClass);

    std::shared_ptr<ReusableCell> dequeueCell(const std::string& reuseIdentifier) {
        return cells_.dequeue(reuseIdentifier);
    }
    // Forget the row count so the next layout asks again (the data source changed).
    void invalidateRowCount() { rowCountKnown_ = false; }

    virtual int askNumberOfRows() = 0;
    virtual std::shared_ptr<ReusableCell> askCellForRow(int row) = 0;
    virtual void tellDidSelectRow(int row) = 0;
    // Geometry for `rowCount` rows at the current width; then the three queries below use it.
    virtual void prepareGeometry(int rowCount) = 0;
    virtual CGRect frameForRow(int row) const = 0;
    virtual std::vector<int> rowsInRect(CGRect rect) const = 0;
    virtual CGSize contentSizeForRows() const = 0;

private:
    CellRecycler cells_;
    int rowCount_ = 0;
    bool rowCountKnown_ = false;
    std::optional<int> selectedRow_;
    bool layingOut_ = false;
};

}  // namespace platform
