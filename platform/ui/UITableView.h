#pragma once

// A table of one section of equally tall rows. See ListView for what it shares with grids.
//
// Decisions:
// - Rows are rowHeight tall (44 unless the storyboard or the app sets another) and as wide as
//   the table's bounds less its content inset.
// - dequeueReusableCellWithIdentifier gives null (with one console line) for an identifier
//   without a prototype, or when the prototype's cell is not a UITableViewCell.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ListView.h"
#include "platform/foundation/NSIndexPath.h"
#include "platform/ui/UITableViewCell.h"

namespace platform {

class UITableView;

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual int tableViewNumberOfRowsInSection(UITableView* tableView, int section) = 0;
    virtual UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                              const NSIndexPath& indexPath) = 0;
};

class UITableViewDelegate {
public:
    virtual ~UITableViewDelegate() = default;
    virtual void tableViewDidSelectRowAtIndexPath(UITableView* tableView,
                                                  const NSIndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
    }
};

class UITableView : public ListView {
public:
    static constexpr CGFloat kDefaultRowHeight = 44;

    UITableView();
    explicit UITableView(CGRect frame);

    std::string className() const override { return "UITableView"; }

    // Non-owning, like UIKit's weak data source and delegate.
    UITableViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(UITableViewDataSource* dataSource);
    UITableViewDelegate* delegate() const { return delegate_; }
    void setDelegate(UITableViewDelegate* delegate) { delegate_ = delegate; }

    CGFloat rowHeight() const { return rowHeight_; }
    // Heights that are not positive and finite are refused with a console line.
    void setRowHeight(CGFloat height);

    UITableViewCellPtr dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                         const NSIndexPath& indexPath);

    int numberOfRowsInSection(int section);
    UITableViewCell* cellForRowAtIndexPath(const NSIndexPath& indexPath) const;
    std::vector<UITableViewCell*> visibleCells() const;
    std::vector<NSIndexPath> indexPathsForVisibleRows() const;
    std::vector<NSIndexPath> indexPathsForSelectedRows() const;

protected:
    int askNumberOfRows() override;
    std::shared_ptr<ReusableCell> askCellForRow(int row) override;
    void tellDidSelectRow(int row) override;
    void prepareGeometry(int rowCount) override;
    CGRect frameForRow(int row) const override;
    std::vector<int> rowsInRect(CGRect rect) const override;
    CGSize contentSizeForRows() const override;

private:
    UITableViewDataSource* dataSource_ = nullptr;
    UITableViewDelegate* delegate_ = nullptr;
    CGFloat rowHeight_ = kDefaultRowHeight;
    int rowCount_ = 0;
    CGFloat rowWidth_ = 0;
};

using UITableViewPtr = std::shared_ptr<UITableView>;

}  // namespace platform
