#include "platform/ui/ListView.h"

#include <algorithm>

namespace platform {

ListView::ListView(CGRect frame, std::string listClass)
    : UIScrollView(frame), cells_(std::move(listClass)) {}

bool ListView::registerCellPrototype(const std::string& reuseIdentifier,
                                     CellPrototypeFactory factory) {
    cells_.registerPrototype(reuseIdentifier, std::move(factory));
    return true;
}

void ListView::reloadData() {
    cells_.recycleAll();
    selectedRow_.reset();
    rowCountKnown_ = false;
}

int ListView::numberOfRows() {
    if (!rowCountKnown_) {
        // Known before asking, so a data source that looks at the list meanwhile cannot loop.
        rowCountKnown_ = true;
        rowCount_ = std::max(0, askNumberOfRows());
    }
    return rowCount_;
}

void ListView::layoutSubviews() {
    if (layingOut_) return;
    layingOut_ = true;
    const int count = numberOfRows();
    prepareGeometry(count);
    setContentSize(contentSizeForRows());
    cells_.show(
        *this, rowsInRect(visibleRect()), [this](int row) { return askCellForRow(row); },
        [this](int row) { return frameForRow(row); }, selectedRow_);
    layingOut_ = false;
}

bool ListView::tapRow(int row) {
    ReusableCell* shown = cells_.cellForRow(row);
    if (!shown) return false;
    // The delegate may tear down the screen holding this list; keep both alive for the call.
    auto keepList = weak_from_this().lock();
    auto cell = shown->shared_from_this();
    selectedRow_ = row;
    for (ReusableCell* visible : cells_.visibleCells()) {
        visible->setSelected(visible->displayedRow() == row);
    }
    tellDidSelectRow(row);
    if (auto segue = cell->selectionSegue()) segue(cell.get());
    return true;
}

}  // namespace platform
