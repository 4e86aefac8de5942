#pragma once

#include <string>
#include <vector>

#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

namespace closet {

// What one row of the history shows.
struct HistoryRow {
    std::string name;  // the item's name
    std::string line;  // "Lent to Maya R., 16 Dec 2026 to 19 Dec 2026"
    std::string cost;  // "3 days × $7/day = $21"

    bool operator==(const HistoryRow&) const = default;
};

// The signed-in user's ended loans, newest first, with the other person's name as users()
// has it (the id when nobody has it any more).
std::vector<HistoryRow> historyRows();

// The closet's history: the totals lent and earned, borrowed and spent, then every loan that
// has ended with its dates and cost.
class HistoryViewController : public platform::UIViewController,
                              public platform::UITableViewDataSource,
                              public platform::UITableViewDelegate {
public:
    platform::UILabel* lentTotalLabel = nullptr;
    platform::UILabel* borrowedTotalLabel = nullptr;
    platform::UILabel* emptyHistoryLabel = nullptr;
    platform::UITableView* historyTable = nullptr;

    static void bind(platform::ClassBinder<HistoryViewController>& b) {
        b.outlet("lentTotalLabel", &HistoryViewController::lentTotalLabel);
        b.outlet("borrowedTotalLabel", &HistoryViewController::borrowedTotalLabel);
        b.outlet("emptyHistoryLabel", &HistoryViewController::emptyHistoryLabel);
        b.outlet("historyTable", &HistoryViewController::historyTable);
    }

    void viewDidLoad() override;

    int tableViewNumberOfRowsInSection(platform::UITableView* tableView, int section) override;
    platform::UITableViewCellPtr tableViewCellForRowAtIndexPath(platform::UITableView* tableView,
                                                                const platform::NSIndexPath& indexPath) override;

private:
    std::vector<HistoryRow> rows_;
};

inline constexpr const char* kNoHistoryText = "No loan has ended yet. Loans show here once they are returned.";

}  // namespace closet
