/*
 * Fills the filters sheet from the browse state's filters and writes them back on Apply. Opening
 * copies the filters into the sheet's own lists and controls, and a tap on a colour changes only
 * those, so the browse state stays as it was until apply has accepted the price. colors_, chosen_
 * and colorButtons_ run in parallel, one position per colour, and open rebuilds all three. Cancel
 * only hides the sheet, because the next open starts again from the filters in force.
 */
#include "browse/FiltersSheet.h"

#include <algorithm>

#include "browse/BrowseState.h"
#include "browse/CatalogueQuery.h"
#include "browse/FilterInputs.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

namespace browse {
namespace {

using platform::CGFloat;

constexpr int kColorsPerRow = 4;
constexpr CGFloat kChoiceHeight = 34;
constexpr CGFloat kChoiceGap = 8;

platform::UIColorPtr chosenColor() { return platform::UIColor::initWithHue(0.075, 0.45, 0.62, 1.0); }
platform::UIColorPtr unchosenColor() { return platform::UIColor::colorWithRed(251 / 255.0, 247 / 255.0, 242 / 255.0, 1.0); }
platform::UIColorPtr inkColor() { return platform::UIColor::colorWithRed(51 / 255.0, 48 / 255.0, 44 / 255.0, 1.0); }
platform::UIColorPtr edgeColor() { return platform::UIColor::colorWithRed(217 / 255.0, 210 / 255.0, 201 / 255.0, 1.0); }

}  // namespace

void FiltersSheet::open(const FiltersSheetOutlets& outlets) {
    outlets_ = outlets;
    colors_ = offeredColors();
    // A colour chosen earlier that the catalogue no longer offers stays, so it can be taken off.
    for (const std::string& color : colorFilter()) {
        if (std::find(colors_.begin(), colors_.end(), color) == colors_.end()) colors_.push_back(color);
    }
    chosen_.clear();
    for (const std::string& color : colors_) {
        chosen_.push_back(std::find(colorFilter().begin(), colorFilter().end(), color) != colorFilter().end());
    }

    // Held as a separate list, so taking views out of the container cannot disturb the loop.
    const std::vector<std::shared_ptr<platform::UIView>> old = outlets_.colorChoices->subviews();
    for (const auto& view : old) view->removeFromSuperview();
    colorButtons_.clear();
    // One toggle per colour, four to a row, in the order offered.
    const CGFloat width =
        (outlets_.colorChoices->bounds().width() - kChoiceGap * (kColorsPerRow - 1)) / kColorsPerRow;
    for (std::size_t k = 0; k < colors_.size(); ++k) {
        const auto column = static_cast<CGFloat>(k % kColorsPerRow);
        const auto row = static_cast<CGFloat>(k / kColorsPerRow);
        // With a container 344 wide, each button is (344 - 24) / 4 = 80 wide; k = 5 falls in
        // column 1, row 1, at x 88, y 42.
        auto button = std::make_shared<platform::UIButton>(platform::CGRect{
            column * (width + kChoiceGap), row * (kChoiceHeight + kChoiceGap), width, kChoiceHeight});
        button->setTitle(colorDisplayName(colors_[k]), platform::UIControlStateNormal);
        button->setTitleColor(inkColor(), platform::UIControlStateNormal);
        button->setTitleColor(platform::UIColor::whiteColor(), platform::UIControlStateSelected);
        button->titleLabel()->setFont(platform::UIFont::fontWithName("Alike-Regular", 15));
        button->layer().setCornerRadius(kChoiceHeight / 2);
        button->layer().setBorderWidth(1);
        button->layer().setBorderColor(edgeColor());
        std::weak_ptr<FiltersSheet*> weakSelf = self_;
        // The action captures the position, not the colour, so it relies on the lists keeping
        // their order until the next open.
        button->addAction(
            [weakSelf, k](platform::UIView*) {
                if (auto self = weakSelf.lock()) (*self)->toggleColor(k);
            },
            platform::UIControlEventTouchUpInside, "colorChosen");
        // Stored before the toggles below, which reach the button through this list, and before
        // the move that hands the button to its container and empties the local pointer.
        colorButtons_.push_back(button.get());
        outlets_.colorChoices->addSubview(std::move(button));
        // Drawn as chosen or not: toggled twice, so it ends as it was.
        toggleColor(k);
        toggleColor(k);
    }
    outlets_.maxPriceField->setText(maxPriceFilter() ? ceilingText(*maxPriceFilter()) : std::string());
    outlets_.priceProblemLabel->setText("");
    outlets_.distancePicker->setSelectedSegmentIndex(distanceChoiceFor(maxDistanceFilter()));
    outlets_.sheet->setHidden(false);
}

void FiltersSheet::toggleColor(std::size_t choice) {
    if (choice >= chosen_.size()) return;
    chosen_[choice] = !chosen_[choice];
    platform::UIButton* button = colorButtons_[choice];
    button->setSelected(chosen_[choice]);
    button->setBackgroundColor(chosen_[choice] ? chosenColor() : unchosenColor());
}

bool FiltersSheet::apply() {
    if (!isOpen()) return false;
    outlets_.maxPriceField->endEditing(true);
    // Read before any filter is written, so a refused price leaves the colours and the distance
    // unchanged too.
    const PriceCeilingReading price = readPriceCeiling(outlets_.maxPriceField->text());
    if (!price.ok()) {
        outlets_.priceProblemLabel->setText(price.problem);
        return false;
    }
    // The chosen colours go back in the sheet's order, not the order they were tapped.
    std::vector<std::string> colors;
    for (std::size_t k = 0; k < colors_.size(); ++k) {
        if (chosen_[k]) colors.push_back(colors_[k]);
    }
    colorFilter() = std::move(colors);
    maxPriceFilter() = price.ceiling;
    maxDistanceFilter() = milesForDistanceChoice(outlets_.distancePicker->selectedSegmentIndex());
    outlets_.sheet->setHidden(true);
    return true;
}

void FiltersSheet::cancel() {
    // Before the first open the outlets are null, and there is nothing to close.
    if (!outlets_.sheet) return;
    outlets_.maxPriceField->endEditing(true);
    outlets_.sheet->setHidden(true);
}

}  // namespace browse
