/*
 * Builds the history screen from the signed-in user's ended loans. Loading the view turns the
 * records into ready-made text rows once, and the table callbacks then read only those rows, so
 * later changes to the records don't show until the rows are built again.
 */
#include "closet/HistoryViewController.h"

#include "closet/HistoryCell.h"
#include "model/AppState.h"
#include "model/LoanCost.h"
#include "model/LoanHistory.h"

namespace closet {

std::vector<HistoryRow> historyRows() {
    std::vector<HistoryRow> rows;
    const auto& history = model::currentUser().history;
    if (!history) return rows;
    // Walked from the back, which gives newest first as long as ended loans are appended to the
    // list.
    for (auto loan = history->rbegin(); loan != history->rend(); ++loan) {
        // Stands when no user has the id, as in "user 7"; otherwise the last matching user's name
        // replaces it.
        std::string other = "user " + std::to_string(loan->other);
        for (const model::a_User& user : model::users()) {
            if (user.user_ID == loan->other) other = user.owner;
        }
        rows.push_back({loan->name, model::loanRecordLine(*loan, other),
                        model::loanCostText(model::loanRecordDays(*loan), loan->price)});
    }
    return rows;
}

void HistoryViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // The rows must be in place before the empty label is decided and the table reloads, as both
    // depend on their count.
    rows_ = historyRows();
    const model::HistoryTotals totals =
        model::totalsOf(model::currentUser().history.value_or(std::vector<model::LoanRecord>{}));
    lentTotalLabel->setText(model::lentTotalText(totals));
    borrowedTotalLabel->setText(model::borrowedTotalText(totals));
    emptyHistoryLabel->setText(kNoHistoryText);
    emptyHistoryLabel->setHidden(!rows_.empty());
    historyTable->reloadData();
}

int HistoryViewController::tableViewNumberOfRowsInSection(platform::UITableView*, int) {
    return static_cast<int>(rows_.size());
}

platform::UITableViewCellPtr HistoryViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView* tableView, const platform::NSIndexPath& indexPath) {
    auto dequeued = tableView->dequeueReusableCellWithIdentifier("historyCell", indexPath);
    auto cell = std::dynamic_pointer_cast<HistoryCell>(dequeued);
    const auto row = static_cast<std::size_t>(indexPath.row());
    // A cell of another class or a row outside the list goes back as dequeued, with no text set,
    // since the table still needs a cell.
    if (!cell || indexPath.row() < 0 || row >= rows_.size()) return dequeued;
    cell->loanName->setText(rows_[row].name);
    cell->loanLine->setText(rows_[row].line);
    cell->loanCost->setText(rows_[row].cost);
    return cell;
}

}  // namespace closet
