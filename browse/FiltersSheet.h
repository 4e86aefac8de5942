#pragma once

// The filters sheet: a view laid over the browse grid with the colours the catalogue offers
// (several at once), a highest price per day and a largest distance. Apply sets the browse
// state's filters and rebuilds the list; Cancel leaves them as they were. The browse screen
// owns the outlets; this keeps what the sheet shows between opening and Apply.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITextField.h"

namespace browse {

struct FiltersSheetOutlets {
    platform::UIView* sheet = nullptr;
    platform::UIView* colorChoices = nullptr;
    platform::UITextField* maxPriceField = nullptr;
    platform::UILabel* priceProblemLabel = nullptr;
    platform::UISegmentedControl* distancePicker = nullptr;
};

class FiltersSheet {
public:
    // Shows the sheet with the filters in force.
    void open(const FiltersSheetOutlets& outlets);
    // Sets the filters from the sheet and closes it; true. A price that cannot be one keeps the
    // sheet open with a sentence under the field; false, nothing set.
    bool apply();
    void cancel();
    bool isOpen() const { return outlets_.sheet && !outlets_.sheet->isHidden(); }

private:
    void toggleColor(std::size_t choice);

    FiltersSheetOutlets outlets_;
    std::vector<std::string> colors_;
    std::vector<bool> chosen_;
    std::vector<platform::UIButton*> colorButtons_;
    // Stands for this sheet in the colour buttons' actions, which must not outlive it.
    std::shared_ptr<FiltersSheet*> self_ = std::make_shared<FiltersSheet*>(this);
};

}  // namespace browse
