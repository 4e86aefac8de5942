#pragma once

// The machinery both list views share: cell prototypes by reuse identifier, one reuse pool per
// identifier, and the cells on screen keyed by row. Work is proportional to the rows on screen.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/ReusableCell.h"

namespace platform {

class CellRecycler {
public:
    using CellForRow = std::function<std::shared_ptr<ReusableCell>(int row)>;
    using FrameForRow = std::function<CGRect(int row)>;

    // `listClass` names the list view in console lines.
    explicit CellRecycler(std::string listClass) : listClass_(std::move(listClass)) {}

    void registerPrototype(const std::string& reuseIdentifier, CellPrototypeFactory factory);
    bool hasPrototype(const std::string& reuseIdentifier) const;

    // A pooled cell (content kept) or a new one from the prototype. Null, with one console line,
    // for an identifier without a prototype or a prototype that does not make a cell.
    std::shared_ptr<ReusableCell> dequeue(const std::string& reuseIdentifier);

    // Makes `rows` (ascending) the rows on screen inside `host`: cells of rows that left go to
    // their pools first, then the new rows are asked for. Every shown cell gets its frame and
    // its selected state.
    void show(UIView& host, const std::vector<int>& rows, const CellForRow& cellForRow,
              const FrameForRow& frameForRow, std::optional<int> selectedRow);
    // Sends every cell on screen to its pool.
    void recycleAll();

    ReusableCell* cellForRow(int row) const;
    std::vector<int> visibleRows() const;
    std::vector<ReusableCell*> visibleCells() const;
    std::size_t pooledCount(const std::string& reuseIdentifier) const;

private:
    void recycle(const std::shared_ptr<ReusableCell>& cell);

    std::string listClass_;
    std::unordered_map<std::string, CellPrototypeFactory> prototypes_;
    std::unordered_map<std::string, std::vector<std::shared_ptr<ReusableCell>>> pools_;
    std::map<int, std::shared_ptr<ReusableCell>> visible_;
};

}  // namespace platform
