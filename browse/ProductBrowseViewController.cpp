/*
 * Drives the browse screen: a grid of closet items narrowed by search, category, size, colour,
 * price, distance and saved state, in a chosen sort order. The query inputs and the resulting
 * shownItems() are shared state reached through free functions, so they outlast any one screen. A
 * tap or menu choice writes an input and then calls updateShownItems(); the reload handler set in
 * viewDidLoad answers a rebuilt result by redrawing the chips, the grid and the empty message.
 * Inputs therefore have to be written before the update, and the handler set before the first one.
 * The grid callbacks only read shownItems(), by row.
 */
#include "browse/ProductBrowseViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <span>
#include <vector>

#include "browse/BrowseState.h"
#include "browse/CatalogueQuery.h"
#include "browse/CatalogueRefresh.h"
#include "browse/DistanceText.h"
#include "browse/HeartTap.h"
#include "browse/LentOut.h"
#include "browse/PriceText.h"
#include "browse/ProductCell.h"
#include "browse/SavedHeart.h"
#include "model/AppState.h"
#include "model/ImageRetriever.h"
#include "model/SavedItems.h"
#include "model/SpokenNames.h"
#include "platform/ui/ChoiceButton.h"
#include "platform/ui/UIApplication.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"

namespace browse {
namespace {

using platform::CGFloat;

constexpr CGFloat kMenuRowHeight = 60;

}  // namespace

// The three menus are function-local statics: each is built on its first call and shared by all
// screens from then on. Their selection actions can therefore run after the screen that set them
// is gone, which is why those actions hold it weakly.
platform::DropDown& categoryMenu() {
    static platform::DropDown menu;
    return menu;
}

platform::DropDown& sizeMenu() {
    static platform::DropDown menu;
    return menu;
}

platform::DropDown& sortMenu() {
    static platform::DropDown menu;
    return menu;
}

void ProductBrowseViewController::viewDidLoad() {
    UIViewController::viewDidLoad();

    const auto arrow = platform::UIImage::imageNamed("downarrow3");
    platform::placeArrowAfterTitle(*categoryButton, arrow, 5);
    platform::placeArrowAfterTitle(*filterButton, arrow, -40);
    platform::placeArrowAfterTitle(*sortByButton, arrow, 0);

    // Read before any choice can overwrite these labels; clearSearchButton puts the same texts
    // back.
    categoryTitle_ = categoryButton->titleLabel()->text();
    sizeTitle_ = filterButton->titleLabel()->text();
    showingText_ = showingLabel->text();

    // These inputs outlive the screen, so an earlier screen's choices would still narrow this
    // one's first list if they were not reset before the update below.
    sortIndex() = kPriceLowToHigh;
    categoryFilterOn() = false;
    sizeIndex() = kAllSizesIndex;
    fillKeyLists();
    // A new screen starts without the sheet's narrowings too, as it does without a category.
    colorFilter().clear();
    maxPriceFilter().reset();
    maxDistanceFilter().reset();
    savedOnlyFilter() = false;

    // The grid reloads whenever the query result is rebuilt, while this screen lives.
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    setReloadHandler([weakSelf] {
        auto self = std::static_pointer_cast<ProductBrowseViewController>(weakSelf.lock());
        if (!self || !self->myCollectionView) return;
        // The chips go first because their height decides the frame of the grid that is then
        // reloaded.
        self->showActiveFilters();
        self->myCollectionView->reloadData();
        self->showEmptyState();
    });

    refreshCatalogue();
    updateShownItems();

    styleMenus();
    setUpCategoryMenu();
    setUpSizeMenu();
    setUpSortMenu();

    auto layout = std::make_shared<platform::UICollectionViewFlowLayout>();
    // Two tiles fit side by side with room for the spacing: a screen 320 wide gives tiles of 157
    // by 204.1, and 157 + 1 + 157 = 315.
    const CGFloat width = platform::UIScreen::mainScreen().bounds().width() * 0.5 - 3;
    layout->setItemSize({width, width * 1.3});
    layout->setMinimumInteritemSpacing(1);
    myCollectionView->setCollectionViewLayout(layout);
}

void ProductBrowseViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // Saves may have changed while another screen was in front, so the set is read again before
    // the list is updated.
    savedItemIDs() = model::savedIDs();
    refreshCatalogue();
    updateShownItems();
}

void ProductBrowseViewController::styleMenus() {
    // These setters are static: the look belongs to DropDown as a whole, not to one of the three
    // menus.
    platform::DropDown::setTextColor(platform::UIColor::blackColor());
    platform::DropDown::setTextFont(platform::UIFont::fontWithName("Alike-Regular", 17));
    platform::DropDown::setBackgroundColor(platform::UIColor::whiteColor());
    platform::DropDown::setCellHeight(kMenuRowHeight);

    platform::anchorBelow(categoryMenu(), categoryButton);
    platform::anchorBelow(sizeMenu(), filterButton);
    platform::anchorBelow(sortMenu(), sortByButton);
}

// Each handler holds the screen weakly: once the screen is gone a choice still sets the query
// input, and nothing else.
void ProductBrowseViewController::setUpCategoryMenu() {
    categoryMenu().setDataSource(platform::choiceTexts(kCategoryMenuTexts));
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    categoryMenu().setSelectionAction([weakSelf](int index, std::string text) {
        if (index < 0 || index >= static_cast<int>(kCategoryMenuTexts.size())) return;
        if (auto self = std::static_pointer_cast<ProductBrowseViewController>(weakSelf.lock())) {
            self->categoryChosen(index, text);
            return;
        }
        // With the screen gone there are no labels to write, so only the input changes. "All" just
        // switches the filter off and leaves categoryIndex() as it was, since that index counts
        // only while the filter is on.
        categoryFilterOn() = index != kAllCategoriesIndex;
        if (index != kAllCategoriesIndex) categoryIndex() = index;
    });
}

void ProductBrowseViewController::setUpSizeMenu() {
    sizeMenu().setDataSource(platform::choiceTexts(kSizeMenuTexts));
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    sizeMenu().setSelectionAction([weakSelf](int index, std::string text) {
        // Set before sizeChosen, which writes only the button's text and then updates from the
        // index already stored.
        sizeIndex() = index;
        if (auto self = std::static_pointer_cast<ProductBrowseViewController>(weakSelf.lock())) {
            self->sizeChosen(text);
        }
    });
}

void ProductBrowseViewController::setUpSortMenu() {
    sortMenu().setDataSource(platform::choiceTexts(kSortMenuTexts));
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    sortMenu().setSelectionAction([weakSelf](int index, std::string) {
        sortIndex() = index;
        // The lock serves only as a test that the screen still lives; updateShownItems() is a free
        // function and needs no screen.
        if (weakSelf.lock()) updateShownItems();
    });
}

// Sets the category input, both labels and the list together, so callers must not update again
// afterwards. For "All" the given text is ignored in favour of fixed label texts.
void ProductBrowseViewController::categoryChosen(int index, const std::string& text) {
    if (index == kAllCategoriesIndex) {
        categoryFilterOn() = false;
        updateShownItems();
        showingLabel->setText("Showing: All Items");
        categoryButton->titleLabel()->setText("All items");
        return;
    }
    categoryFilterOn() = true;
    categoryIndex() = index;
    showingLabel->setText("Showing: " + text);
    categoryButton->titleLabel()->setText(text);
    updateShownItems();
}

void ProductBrowseViewController::sizeChosen(const std::string& text) {
    filterButton->titleLabel()->setText(text);
    updateShownItems();
}

void ProductBrowseViewController::categoryClicked(platform::UIView*) { categoryMenu().show(); }

// An empty grid says why, and a search or a filter that let nothing through can be undone in
// one tap; with neither, nobody lends anything yet.
void ProductBrowseViewController::showEmptyState() {
    const bool empty = shownItems().empty();
    // The sort order is left out because it reorders items without hiding any.
    const bool narrowed = !searchWords().empty() || categoryFilterOn() || sizeIndex() != kAllSizesIndex ||
                          !colorFilter().empty() || maxPriceFilter() || maxDistanceFilter() || savedOnlyFilter();
    std::string text(narrowed ? kNoItemsMatchText : kNobodyLendingText);
    // The field's own text is quoted, not the parsed words: with "red coat" typed, the message
    // ends in "red coat" in quotes, even if another filter also narrows the list.
    if (narrowed && !searchFieldText->text().empty()) text += " \"" + searchFieldText->text() + "\"";
    emptyLabel->setText(text);
    emptyLabel->setHidden(!empty);
    // Offered only when the grid is empty and something can be undone; an empty catalogue without
    // filters shows the message alone.
    clearButton->setHidden(!empty || !narrowed);
}

// Back to the whole list, as the screen first showed it (the sort order stays).
void ProductBrowseViewController::clearSearchButton(platform::UIView*) {
    searchFieldText->setText("");
    searchWords().clear();
    categoryFilterOn() = false;
    sizeIndex() = kAllSizesIndex;
    colorFilter().clear();
    maxPriceFilter().reset();
    maxDistanceFilter().reset();
    savedOnlyFilter() = false;
    categoryButton->titleLabel()->setText(categoryTitle_);
    filterButton->titleLabel()->setText(sizeTitle_);
    showingLabel->setText(showingText_);
    updateShownItems();
}

void ProductBrowseViewController::filterClicked(platform::UIView*) { sizeMenu().show(); }

void ProductBrowseViewController::sortByClicked(platform::UIView*) { sortMenu().show(); }

void ProductBrowseViewController::savedFilterClicked(platform::UIView*) {
    // The button's own look is not touched here: it follows from showActiveFilters when the list
    // is rebuilt.
    savedOnlyFilter() = !savedOnlyFilter();
    savedItemIDs() = model::savedIDs();
    updateShownItems();
}

void ProductBrowseViewController::tileHeartTapped(std::int64_t itemId) {
    saveOrForgetFrom(*this, itemId);
    // Under "Saved" a forgotten item leaves the grid; anywhere, its heart changes.
    savedItemIDs() = model::savedIDs();
    updateShownItems();
}

void ProductBrowseViewController::showSavedFilterButton() {
    if (!savedFilterButton) return;
    const bool on = savedOnlyFilter();
    savedFilterButton->setTitle(std::string(heartText(on)) + " Saved", platform::UIControlStateNormal);
    savedFilterButton->setSelected(on);
    savedFilterButton->setBackgroundColor(on ? platform::UIColor::initWithHue(0.075, 0.45, 0.62, 1.0)
                                             : platform::UIColor::whiteColor());
    savedFilterButton->setTitleColor(on ? platform::UIColor::whiteColor()
                                        : platform::UIColor::colorWithRed(51 / 255.0, 48 / 255.0, 44 / 255.0, 1.0),
                                     platform::UIControlStateNormal);
}

void ProductBrowseViewController::filtersSheetClicked(platform::UIView*) {
    // Ending the edit hands any typed text to searchBarTextDidEndEditing, so a half-entered search
    // counts before the sheet opens.
    searchFieldText->endEditing(true);
    sheet_.open({filtersSheet, colorChoices, maxPriceField, priceProblemLabel, distancePicker});
}

void ProductBrowseViewController::applyFilters(platform::UIView*) {
    // When apply() returns false the list is left as it stands.
    if (sheet_.apply()) updateShownItems();
}

void ProductBrowseViewController::cancelFilters(platform::UIView*) { sheet_.cancel(); }

namespace {

constexpr CGFloat kChipHeight = 28;
constexpr CGFloat kChipGap = 6;
constexpr CGFloat kChipPadding = 22;

// Builds one pill-shaped button, sized to its title but not yet placed; the strong look is used
// for "Clear all".
std::shared_ptr<platform::UIButton> makeChip(const std::string& title, bool strong) {
    auto chip = std::make_shared<platform::UIButton>(platform::CGRect{0, 0, 10, kChipHeight});
    chip->setTitle(title, platform::UIControlStateNormal);
    chip->titleLabel()->setFont(platform::UIFont::fontWithName("Alike-Regular", 14));
    chip->setTitleColor(strong ? platform::UIColor::whiteColor()
                               : platform::UIColor::colorWithRed(51 / 255.0, 48 / 255.0, 44 / 255.0, 1.0),
                        platform::UIControlStateNormal);
    chip->setBackgroundColor(strong ? platform::UIColor::initWithHue(0.075, 0.45, 0.62, 1.0)
                                    : platform::UIColor::colorWithRed(251 / 255.0, 247 / 255.0, 242 / 255.0, 1.0));
    chip->layer().setCornerRadius(kChipHeight / 2);
    chip->layer().setBorderWidth(1);
    chip->layer().setBorderColor(platform::UIColor::colorWithRed(217 / 255.0, 210 / 255.0, 201 / 255.0, 1.0));
    // Measured only after title and font are set, since both decide the width; the 10 given at
    // creation is a placeholder. A title 60 wide makes a chip of 82.
    const CGFloat width = chip->titleLabel()->intrinsicContentSize().width + kChipPadding;
    chip->setFrame({0, 0, width, kChipHeight});
    return chip;
}

}  // namespace

// One chip per narrowing ("Dresses ×"), then "Clear all", flowing onto as many lines as they
// need; the grid starts below them.
void ProductBrowseViewController::showActiveFilters() {
    showSavedFilterButton();
    if (!activeFiltersView) return;
    // A copy of the list, because removing a view changes the subviews being walked.
    const std::vector<std::shared_ptr<platform::UIView>> old = activeFiltersView->subviews();
    for (const auto& view : old) view->removeFromSuperview();
    // The chip buttons below carry only an index into this list, so list and buttons are always
    // replaced together.
    shownChips_ = activeFilterChips();

    std::vector<std::shared_ptr<platform::UIButton>> chips;
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    for (std::size_t k = 0; k < shownChips_.size(); ++k) {
        auto chip = makeChip(shownChips_[k].text + " \u00d7", false);
        chip->setAccessibilityLabel("Remove " + shownChips_[k].text);
        chip->addAction(
            [weakSelf, k](platform::UIView*) {
                if (auto self = std::static_pointer_cast<ProductBrowseViewController>(weakSelf.lock())) self->chipTapped(k);
            },
            platform::UIControlEventTouchUpInside, "removeFilter");
        chips.push_back(std::move(chip));
    }
    if (!chips.empty()) {
        auto clear = makeChip(kClearAllText, true);
        clear->addAction(
            [weakSelf](platform::UIView*) {
                if (auto self = std::static_pointer_cast<ProductBrowseViewController>(weakSelf.lock())) self->clearAllFilters();
            },
            platform::UIControlEventTouchUpInside, "clearAllFilters");
        chips.push_back(std::move(clear));
    }

    // Only the position and width are used again; the height is worked out afresh, so repeated
    // calls do not drift.
    const platform::CGRect area = activeFiltersView->frame();
    CGFloat x = 0;
    CGFloat y = 0;
    for (auto& chip : chips) {
        // A chip with a very long text is cut to the width of the area.
        const CGFloat width = std::min(chip->frame().width(), area.width());
        // The test x > 0 keeps the first chip of a line in place, so no empty line arises. In an
        // area 300 wide, chips of 120, 100 and 90 start at 0, 126 and, as 232 + 90 exceeds 300, at
        // 0 on the next line, where y is 34.
        if (x > 0 && x + width > area.width()) {
            x = 0;
            y += kChipHeight + kChipGap;
        }
        chip->setFrame({x, y, width, kChipHeight});
        x += width + kChipGap;
        activeFiltersView->addSubview(std::move(chip));
    }
    // Moving the pointers out above left the vector's size unchanged, so empty() still tells
    // whether there were chips. Two lines give 34 + 28 + 6 = 68; without chips the height is 0 and
    // the grid moves up.
    const CGFloat height = chips.empty() ? 0 : y + kChipHeight + kChipGap;
    activeFiltersView->setFrame({area.minX(), area.minY(), area.width(), height});
    activeFiltersView->setHidden(chips.empty());
    // The grid takes what is left of the screen below the chips.
    const CGFloat top = area.minY() + height;
    const CGFloat bottom = view()->bounds().height();
    const platform::CGRect grid = myCollectionView->frame();
    // Held at 0 so that chips filling the whole screen cannot give the grid a negative height.
    myCollectionView->setFrame({grid.minX(), top, grid.width(), std::max<CGFloat>(0, bottom - top)});
}

void ProductBrowseViewController::chipTapped(std::size_t chip) {
    if (chip >= shownChips_.size()) return;
    // Copied because the updates below can run the reload handler, which replaces shownChips_.
    const FilterChip taken = shownChips_[chip];
    // The category and size go back to "All" with the texts their lists give.
    if (taken.kind == ChipKind::Category) {
        categoryChosen(kAllCategoriesIndex, std::string(kCategoryMenuTexts[kAllCategoriesIndex]));
        return;
    }
    // The input must be reset before sizeChosen, which does not touch it. Both sizeChosen and
    // categoryChosen update the list themselves, hence the early returns.
    removeFilterChip(taken);
    if (taken.kind == ChipKind::Size) {
        sizeChosen(std::string(kSizeMenuTexts[kAllSizesIndex]));
        return;
    }
    updateShownItems();
}

void ProductBrowseViewController::clearAllFilters() {
    // Removes every chip's narrowing with a single update. The category is left out of the loop
    // and done last, because categoryChosen updates the list and the other inputs must be reset by
    // then. For the same reason the size title is written directly instead of through sizeChosen.
    const std::vector<FilterChip> chips = shownChips_;
    bool category = false;
    bool size = false;
    for (const FilterChip& chip : chips) {
        category = category || chip.kind == ChipKind::Category;
        size = size || chip.kind == ChipKind::Size;
        if (chip.kind != ChipKind::Category) removeFilterChip(chip);
    }
    if (size) filterButton->titleLabel()->setText(std::string(kSizeMenuTexts[kAllSizesIndex]));
    if (category) {
        categoryChosen(kAllCategoriesIndex, std::string(kCategoryMenuTexts[kAllCategoriesIndex]));
        return;
    }
    updateShownItems();
}

void ProductBrowseViewController::searchBarSearchButtonClicked(platform::UISearchBar*) {
    // Does no searching itself: ending the edit leads to searchBarTextDidEndEditing, the one place
    // where the field's text is passed on.
    searchFieldText->endEditing(true);
}

void ProductBrowseViewController::searchBarTextDidEndEditing(platform::UISearchBar*) {
    updateSearchWords(searchFieldText->text());
}

int ProductBrowseViewController::collectionViewNumberOfItemsInSection(platform::UICollectionView*, int) {
    return static_cast<int>(shownItems().size());
}

platform::UICollectionViewCellPtr ProductBrowseViewController::collectionViewCellForItemAtIndexPath(
    platform::UICollectionView* collectionView, const platform::NSIndexPath& indexPath) {
    auto dequeued = collectionView->dequeueReusableCellWithReuseIdentifier("cell", indexPath);
    auto cell = std::dynamic_pointer_cast<ProductCell>(dequeued);
    const auto row = static_cast<std::size_t>(indexPath.row());
    // A cell of another class, or a row outside the list, is returned unfilled.
    if (!cell || indexPath.row() < 0 || row >= shownItems().size()) return dequeued;
    const platform::JsonValue item = shownItems()[row];

    // A tile shows only what its own item holds: a recycled cell must not keep the picture,
    // price or distance of the item it showed before.
    const auto image = item["image"].textValue();
    // Setting nullptr clears the picture a recycled cell still holds.
    cell->productImage->setImage(image ? model::imageForReference(*image) : nullptr);
    cell->productImage->setAccessibilityLabel(model::itemPhotoLabel(item["name"].textValue().value_or("")));
    const auto price = item["price"].numberValue();
    cell->productPrice->setText(price ? dailyPriceText(*price) : std::string());
    cell->productImage->setContentMode(platform::UIViewContentModeScaleToFill);
    cell->productImage->layer().setBorderWidth(1);
    // A lent-out item says so where its distance would be, and is drawn faint, so nobody is
    // offered an item that Borrow would refuse.
    const bool lentOut = isLentOut(item);
    const auto distance = item["distance"].textValue();
    if (lentOut) {
        cell->productDistance->setText(std::string(kLentOutText));
    } else {
        cell->productDistance->setText(distance ? withMilesSuffix(*distance) : std::string());
    }
    // Set for both cases, otherwise a cell that once showed a lent-out item would stay faint.
    cell->setAlpha(lentOut ? kLentOutAlpha : 1.0);
    cell->setBackgroundColor(platform::UIColor::whiteColor());
    const auto itemId = item["item_id"].integerValue();
    const bool saved = itemId && model::isSaved(*itemId);
    const std::string name(item["name"].textValue().value_or(""));
    cell->heartButton->setTitle(std::string(heartText(saved)), platform::UIControlStateNormal);
    cell->heartButton->setAccessibilityLabel((saved ? "Forget " : "Save ") + name);
    // Without an id there is nothing to save the item under, so the heart is hidden and its
    // handler emptied below.
    cell->heartButton->setHidden(!itemId);
    // The cell lives in this screen's grid, so the screen outlives the handler.
    cell->heartTapped = itemId ? std::function<void()>([this, id = *itemId] { tileHeartTapped(id); })
                               : std::function<void()>();
    return cell;
}

void ProductBrowseViewController::collectionViewDidSelectItemAtIndexPath(
    platform::UICollectionView*, const platform::NSIndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row());
    if (indexPath.row() < 0 || row >= shownItems().size()) return;
    // The detail screen and the borrow both need the item's id: a tile without one opens nothing.
    const auto itemId = shownItems()[row]["item_id"].integerValue();
    if (!itemId) return;
    // Both are written before the segue, so the detail screen finds the chosen item and its id
    // already in place.
    selectedItem() = shownItems()[row];
    model::selectedItemID() = *itemId;
    performSegueWithIdentifier("toItemDetail", this);
}

}  // namespace browse
