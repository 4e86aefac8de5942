#include "platform/ui/UICollectionView.h"

#include "platform/foundation/Console.h"

namespace platform {

UICollectionView::UICollectionView() : UICollectionView(CGRect{}) {}

UICollectionView::UICollectionView(CGRect frame, std::shared_ptr<UICollectionViewFlowLayout> layout)
    : ListView(frame, "UICollectionView"),
      layout_(layout ? std::move(layout) : std::make_shared<UICollectionViewFlowLayout>()) {}

void UICollectionView::setDataSource(UICollectionViewDataSource* dataSource) {
    dataSource_ = dataSource;
    reloadData();
}

void UICollectionView::setCollectionViewLayout(std::shared_ptr<UICollectionViewFlowLayout> layout,
                                               bool /*animated*/) {
    if (!layout) {
        print("UICollectionView: a collection view needs a layout; keeping the current one");
        return;
    }
    layout_ = std::move(layout);
}

UICollectionViewCellPtr UICollectionView::dequeueReusableCellWithReuseIdentifier(
    const std::string& identifier, const NSIndexPath& /*indexPath*/) {
    auto cell = dequeueCell(identifier);
    if (!cell) return nullptr;
    auto gridCell = std::dynamic_pointer_cast<UICollectionViewCell>(cell);
    if (!gridCell) {
        print("UICollectionView: the cell for reuse identifier \"" + identifier +
              "\" is not a UICollectionViewCell");
    }
    return gridCell;
}

int UICollectionView::numberOfItemsInSection(int section) {
    return section == 0 ? numberOfRows() : 0;
}

UICollectionViewCell* UICollectionView::cellForItemAtIndexPath(const NSIndexPath& indexPath) const {
    if (indexPath.section() != 0) return nullptr;
    return dynamic_cast<UICollectionViewCell*>(visibleCellForRow(indexPath.item()));
}

std::vector<UICollectionViewCell*> UICollectionView::visibleCells() const {
    std::vector<UICollectionViewCell*> cells;
    for (ReusableCell* cell : visibleCellList()) {
        if (auto* gridCell = dynamic_cast<UICollectionViewCell*>(cell)) cells.push_back(gridCell);
    }
    return cells;
}

std::vector<NSIndexPath> UICollectionView::indexPathsForVisibleItems() const {
    std::vector<NSIndexPath> paths;
    for (int row : visibleRows()) paths.push_back(NSIndexPath::indexPathForItem(row, 0));
    return paths;
}

std::vector<NSIndexPath> UICollectionView::indexPathsForSelectedItems() const {
    if (!selectedRow()) return {};
    return {NSIndexPath::indexPathForItem(*selectedRow(), 0)};
}

CGRect UICollectionView::frameForItem(int item) {
    prepareGeometry(numberOfRows());
    return geometry_.frameForItem(item);
}

int UICollectionView::askNumberOfRows() {
    return dataSource_ ? dataSource_->collectionViewNumberOfItemsInSection(this, 0) : 0;
}

std::shared_ptr<ReusableCell> UICollectionView::askCellForRow(int row) {
    if (!dataSource_) return nullptr;
    return dataSource_->collectionViewCellForItemAtIndexPath(this,
                                                             NSIndexPath::indexPathForItem(row, 0));
}

void UICollectionView::tellDidSelectRow(int row) {
    if (delegate_) {
        delegate_->collectionViewDidSelectItemAtIndexPath(this, NSIndexPath::indexPathForItem(row, 0));
    }
}

void UICollectionView::prepareGeometry(int rowCount) {
    geometry_ = layout_->geometry(bounds().width(), contentInset(), rowCount);
}

}  // namespace platform
