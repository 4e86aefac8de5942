#pragma once

// A grid of one section laid out by a flow layout. See ListView for what it shares with tables.
//
// Decisions:
// - Without a layout object the grid uses a default flow layout (50x50 items, spacing 10).
// - Layout objects are shared: a change made to the layout after setCollectionViewLayout shows at
//   the next layout pass.
// - dequeueReusableCellWithReuseIdentifier gives null (with one console line) for an identifier
//   without a prototype, or when the prototype's cell is not a UICollectionViewCell.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ListView.h"
#include "platform/foundation/NSIndexPath.h"
#include "platform/ui/UICollectionViewCell.h"
#include "platform/ui/UICollectionViewFlowLayout.h"

namespace platform {

class UICollectionView;

class UICollectionViewDataSource {
public:
    virtual ~UICollectionViewDataSource() = default;
    virtual int collectionViewNumberOfItemsInSection(UICollectionView* collectionView,
                                                     int section) = 0;
    virtual UICollectionViewCellPtr collectionViewCellForItemAtIndexPath(
        UICollectionView* collectionView, const NSIndexPath& indexPath) = 0;
};

class UICollectionViewDelegate {
public:
    virtual ~UICollectionViewDelegate() = default;
    virtual void collectionViewDidSelectItemAtIndexPath(UICollectionView* collectionView,
                                                        const NSIndexPath& indexPath) {
        (void)collectionView;
        (void)indexPath;
    }
};

class UICollectionView : public ListView {
public:
    UICollectionView();
    explicit UICollectionView(CGRect frame,
                              std::shared_ptr<UICollectionViewFlowLayout> layout = nullptr);

    std::string className() const override { return "UICollectionView"; }

    // Non-owning, like UIKit's weak data source and delegate.
    UICollectionViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(UICollectionViewDataSource* dataSource);
    UICollectionViewDelegate* delegate() const { return delegate_; }
    void setDelegate(UICollectionViewDelegate* delegate) { delegate_ = delegate; }

    const std::shared_ptr<UICollectionViewFlowLayout>& collectionViewLayout() const {
        return layout_;
    }
    void setCollectionViewLayout(std::shared_ptr<UICollectionViewFlowLayout> layout,
                                 bool animated = false);

    UICollectionViewCellPtr dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                   const NSIndexPath& indexPath);

    int numberOfItemsInSection(int section);
    UICollectionViewCell* cellForItemAtIndexPath(const NSIndexPath& indexPath) const;
    std::vector<UICollectionViewCell*> visibleCells() const;
    std::vector<NSIndexPath> indexPathsForVisibleItems() const;
    std::vector<NSIndexPath> indexPathsForSelectedItems() const;
    // Where the layout puts an item, in content coordinates.
    CGRect frameForItem(int item);

protected:
    int askNumberOfRows() override;
    std::shared_ptr<ReusableCell> askCellForRow(int row) override;
    void tellDidSelectRow(int row) override;
    void prepareGeometry(int rowCount) override;
    CGRect frameForRow(int row) const override { return geometry_.frameForItem(row); }
    std::vector<int> rowsInRect(CGRect rect) const override { return geometry_.itemsInRect(rect); }
    CGSize contentSizeForRows() const override { return geometry_.contentSize; }

private:
    UICollectionViewDataSource* dataSource_ = nullptr;
    UICollectionViewDelegate* delegate_ = nullptr;
    std::shared_ptr<UICollectionViewFlowLayout> layout_;
    FlowLayoutGeometry geometry_;
};

using UICollectionViewPtr = std::shared_ptr<UICollectionView>;

}  // namespace platform
