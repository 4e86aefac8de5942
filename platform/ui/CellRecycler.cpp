/*
 * Keeps the cells of the rows on show and reuses those whose rows have gone. show() first returns
 * unwanted cells to the pools and only then asks for new rows, so a dequeue made while answering
 * can pick up a cell just freed. visible_ is ordered by row, pools_ holds idle cells by reuse
 * identifier, and a prototype is called only when the matching pool is empty.
 */
#include "platform/ui/CellRecycler.h"

#include <algorithm>
#include <iterator>

#include "platform/foundation/Console.h"

namespace platform {

void CellRecycler::registerPrototype(const std::string& reuseIdentifier,
                                     CellPrototypeFactory factory) {
    // An empty factory removes the registration. Cells already pooled under the identifier stay
    // and can still be dequeued.
    if (!factory) {
        prototypes_.erase(reuseIdentifier);
        return;
    }
    prototypes_[reuseIdentifier] = std::move(factory);
}

bool CellRecycler::hasPrototype(const std::string& reuseIdentifier) const {
    return prototypes_.count(reuseIdentifier) != 0;
}

std::shared_ptr<ReusableCell> CellRecycler::dequeue(const std::string& reuseIdentifier) {
    auto pool = pools_.find(reuseIdentifier);
    if (pool != pools_.end() && !pool->second.empty()) {
        std::shared_ptr<ReusableCell> cell = std::move(pool->second.back());
        pool->second.pop_back();
        // Only pooled cells are reset; a cell fresh from its prototype does not get this call.
        cell->prepareForReuse();
        return cell;
    }
    auto prototype = prototypes_.find(reuseIdentifier);
    if (prototype == prototypes_.end()) {
        print(listClass_ + ": no cell registered for reuse identifier \"" + reuseIdentifier + "\"");
        return nullptr;
    }
    auto cell = std::dynamic_pointer_cast<ReusableCell>(prototype->second());
    if (!cell) {
        print(listClass_ + ": the prototype for reuse identifier \"" + reuseIdentifier +
              "\" does not make a cell");
        return nullptr;
    }
    // recycle() uses this identifier to choose the pool the cell goes back to.
    cell->setReuseIdentifier(reuseIdentifier);
    return cell;
}

void CellRecycler::recycle(const std::shared_ptr<ReusableCell>& cell) {
    cell->removeFromSuperview();
    // -1 marks a cell that shows no row; show() takes 0 and above as a row.
    cell->setDisplayedRow(-1);
    cell->setSelected(false);
    // A cell the data source made itself has no pool to go back to.
    if (!cell->reuseIdentifier().empty()) pools_[cell->reuseIdentifier()].push_back(cell);
}

void CellRecycler::show(UIView& host, const std::vector<int>& rows, const CellForRow& cellForRow,
                        const FrameForRow& frameForRow, std::optional<int> selectedRow) {
    for (auto it = visible_.begin(); it != visible_.end();) {
        // The binary search needs rows in ascending order.
        if (std::binary_search(rows.begin(), rows.end(), it->first)) {
            ++it;
            continue;
        }
        // The pointer is moved out before the erase, which would otherwise drop the map's hold on
        // the cell.
        auto cell = std::move(it->second);
        it = visible_.erase(it);
        recycle(cell);
    }
    for (int row : rows) {
        auto shown = visible_.find(row);
        if (shown != visible_.end()) {
            // A row that stays visible gets a new frame and selection only; the data source is not
            // asked again.
            shown->second->setFrame(frameForRow(row));
            shown->second->setSelected(selectedRow == row);
            continue;
        }
        // A failed dequeue has already said why; the row stays empty.
        std::shared_ptr<ReusableCell> cell = cellForRow(row);
        if (!cell) continue;
        // If row 5 is answered with the cell showing row 3, row 3 keeps it and row 5 stays empty.
        // The owner is looked up because a displayedRow alone does not prove that the cell is
        // shown in this list.
        if (cell->displayedRow() >= 0) {
            auto owner = visible_.find(cell->displayedRow());
            if (owner != visible_.end() && owner->second == cell) {
                print(listClass_ + ": the data source gave row " + std::to_string(row) +
                      " the cell already showing row " + std::to_string(cell->displayedRow()));
                continue;
            }
        }
        cell->setDisplayedRow(row);
        cell->setFrame(frameForRow(row));
        cell->setSelected(selectedRow == row);
        // Counts the visible rows before this one, so that subviews follow row order. With rows 2,
        // 3 and 7 on show, row 5 goes in at index 2.
        const auto position = static_cast<std::size_t>(
            std::distance(visible_.begin(), visible_.lower_bound(row)));
        host.insertSubviewAtIndex(cell, position);
        visible_.emplace(row, std::move(cell));
    }
}

void CellRecycler::recycleAll() {
    // The map is emptied before any cell is recycled, so visible_ lists none of them while
    // recycle() calls into the cells.
    auto cells = std::move(visible_);
    visible_.clear();
    for (auto& [row, cell] : cells) recycle(cell);
}

ReusableCell* CellRecycler::cellForRow(int row) const {
    auto it = visible_.find(row);
    return it == visible_.end() ? nullptr : it->second.get();
}

std::vector<int> CellRecycler::visibleRows() const {
    std::vector<int> rows;
    rows.reserve(visible_.size());
    for (const auto& entry : visible_) rows.push_back(entry.first);
    return rows;
}

std::vector<ReusableCell*> CellRecycler::visibleCells() const {
    std::vector<ReusableCell*> cells;
    cells.reserve(visible_.size());
    for (const auto& entry : visible_) cells.push_back(entry.second.get());
    return cells;
}

std::size_t CellRecycler::pooledCount(const std::string& reuseIdentifier) const {
    auto pool = pools_.find(reuseIdentifier);
    return pool == pools_.end() ? 0 : pool->second.size();
}

}  // namespace platform
