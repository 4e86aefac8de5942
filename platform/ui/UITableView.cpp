/*
 * Supplies the row arithmetic and the typed data source and delegate calls behind the ListView
 * hooks. There is only section 0, so index paths and plain row numbers convert directly into each
 * other. prepareGeometry stores the row count and width that frameForRow, rowsInRect and
 * contentSizeForRows read, so it has to run before them and again when the count, bounds width or
 * inset changes.
 */
#include "platform/ui/UITableView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Console.h"

namespace platform {

UITableView::UITableView() : UITableView(CGRect{}) {}

UITableView::UITableView(CGRect frame) : ListView(frame, "UITableView") {}

void UITableView::setDataSource(UITableViewDataSource* dataSource) {
    dataSource_ = dataSource;
    reloadData();
}

void UITableView::setRowHeight(CGFloat height) {
    // rowsInRect divides by the height, so a zero or non-finite value must never be stored.
    if (!std::isfinite(height) || height <= 0) {
        print("UITableView: row height must be positive; keeping the previous one");
        return;
    }
    rowHeight_ = height;
}

UITableViewCellPtr UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                  const NSIndexPath& /*indexPath*/) {
    auto cell = dequeueCell(identifier);
    if (!cell) return nullptr;
    // A cell of another ReusableCell type casts to null, which is reported and then returned to
    // the caller.
    auto tableCell = std::dynamic_pointer_cast<UITableViewCell>(cell);
    if (!tableCell) {
        print("UITableView: the cell for reuse identifier \"" + identifier +
              "\" is not a UITableViewCell");
    }
    return tableCell;
}

int UITableView::numberOfRowsInSection(int section) { return section == 0 ? numberOfRows() : 0; }

UITableViewCell* UITableView::cellForRowAtIndexPath(const NSIndexPath& indexPath) const {
    if (indexPath.section() != 0) return nullptr;
    return dynamic_cast<UITableViewCell*>(visibleCellForRow(indexPath.row()));
}

std::vector<UITableViewCell*> UITableView::visibleCells() const {
    std::vector<UITableViewCell*> cells;
    for (ReusableCell* cell : visibleCellList()) {
        if (auto* tableCell = dynamic_cast<UITableViewCell*>(cell)) cells.push_back(tableCell);
    }
    return cells;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() const {
    std::vector<NSIndexPath> paths;
    for (int row : visibleRows()) paths.push_back(NSIndexPath::indexPathForRow(row, 0));
    return paths;
}

std::vector<NSIndexPath> UITableView::indexPathsForSelectedRows() const {
    if (!selectedRow()) return {};
    return {NSIndexPath::indexPathForRow(*selectedRow(), 0)};
}

int UITableView::askNumberOfRows() {
    return dataSource_ ? dataSource_->tableViewNumberOfRowsInSection(this, 0) : 0;
}

std::shared_ptr<ReusableCell> UITableView::askCellForRow(int row) {
    if (!dataSource_) return nullptr;
    return dataSource_->tableViewCellForRowAtIndexPath(this, NSIndexPath::indexPathForRow(row, 0));
}

void UITableView::tellDidSelectRow(int row) {
    if (delegate_) delegate_->tableViewDidSelectRowAtIndexPath(this, NSIndexPath::indexPathForRow(row, 0));
}

void UITableView::prepareGeometry(int rowCount) {
    rowCount_ = rowCount;
    // A 375-point table with side insets of 10 gets 355-point rows; insets wider than the bounds
    // give 0, not a negative width.
    rowWidth_ = std::max(0.0, bounds().width() - contentInset().left - contentInset().right);
}

CGRect UITableView::frameForRow(int row) const {
    return {0, row * rowHeight_, rowWidth_, rowHeight_};
}

std::vector<int> UITableView::rowsInRect(CGRect rect) const {
    std::vector<int> rows;
    if (rowCount_ == 0 || rect.size.width <= 0 || rect.size.height <= 0) return rows;
    if (rect.maxX() <= 0 || rect.minX() >= rowWidth_) return rows;
    const double first = std::floor(rect.minY() / rowHeight_);
    // A row that merely touches the bottom edge is left out. With 44-point rows, a rect from y 44
    // to 132 gives first 1 and last 2, because row 3 starts at 132.
    const double last = std::ceil(rect.maxY() / rowHeight_) - 1;
    // Clamping happens in double, before the cast, since a distant rect could exceed the range of
    // int. The limits also allow an empty range: a rect below the rows gives from = rowCount_, one
    // above them gives to = -1, and the loop then adds nothing.
    const int from = int(std::clamp(first, 0.0, double(rowCount_)));
    const int to = int(std::clamp(last, -1.0, double(rowCount_ - 1)));
    for (int row = from; row <= to; ++row) rows.push_back(row);
    return rows;
}

CGSize UITableView::contentSizeForRows() const { return {rowWidth_, rowCount_ * rowHeight_}; }

}  // namespace platform
