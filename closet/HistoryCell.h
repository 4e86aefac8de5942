#pragma once

#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

namespace closet {

// A row of the history (prototype "historyCell"): the item, who and when, what it came to.
class HistoryCell : public platform::UITableViewCell {
public:
    platform::UILabel* loanName = nullptr;
    platform::UILabel* loanLine = nullptr;
    platform::UILabel* loanCost = nullptr;

    static void bind(platform::ClassBinder<HistoryCell>& b) {
        b.outlet("loanName", &HistoryCell::loanName);
        b.outlet("loanLine", &HistoryCell::loanLine);
        b.outlet("loanCost", &HistoryCell::loanCost);
    }
};

}  // namespace closet
