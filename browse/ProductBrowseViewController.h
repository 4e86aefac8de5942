/*
 * Declares one controller that acts as its own grid data source, grid delegate and search bar
 * delegate, so cell requests, tile taps and searches all arrive at the same object. The layout
 * reaches it through bind, which ties text names to member pointers: outlets fill in the widget
 * pointers, actions route button taps to the public methods. The three choice lists live outside
 * the class behind free functions, so their state does not belong to any one screen. What the
 * controller keeps for itself is the chips on show, the filters sheet's logic and the layout's own
 * titles.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "browse/ActiveFilters.h"
#include "browse/FiltersSheet.h"

#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICollectionView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"

namespace browse {

// The browse tab: a grid of other people's items with a search bar and three choice lists
// (category, size, sort order). The query itself lives in the browse state; this screen sets
// its inputs and draws shownItems.
class ProductBrowseViewController : public platform::UIViewController,
                                    public platform::UICollectionViewDataSource,
                                    public platform::UICollectionViewDelegate,
                                    public platform::UISearchBarDelegate {
public:
    // The widget pointers are null until the layout's outlets are connected, so nothing may follow
    // them before then. They are raw pointers, and destroying the controller does not free what
    // they point to.
    platform::UICollectionView* myCollectionView = nullptr;
    platform::UILabel* showingLabel = nullptr;
    platform::UIButton* categoryButton = nullptr;
    // Separate from filtersSheetButton: each has its own outlet and its own action, filterClicked
    // here and filtersSheetClicked there.
    platform::UIButton* filterButton = nullptr;
    platform::UIButton* sortByButton = nullptr;
    platform::UISearchBar* searchFieldText = nullptr;
    // The filters sheet's button, and the chips that name what narrows the list.
    platform::UIButton* filtersSheetButton = nullptr;
    platform::UIButton* savedFilterButton = nullptr;
    platform::UIView* activeFiltersView = nullptr;
    // The sheet's view only; the FiltersSheet object that goes with it is sheet_.
    platform::UIView* filtersSheet = nullptr;
    platform::UIView* colorChoices = nullptr;
    platform::UITextField* maxPriceField = nullptr;
    platform::UILabel* priceProblemLabel = nullptr;
    platform::UISegmentedControl* distancePicker = nullptr;
    platform::UILabel* emptyLabel = nullptr;
    platform::UIButton* clearButton = nullptr;

    // Static because it describes the class, not one screen. The compiler checks the member
    // pointers but not the quoted names, which have to match the layout's: a member can be renamed
    // freely as long as its string stays the same.
    static void bind(platform::ClassBinder<ProductBrowseViewController>& b) {
        b.outlet("myCollectionView", &ProductBrowseViewController::myCollectionView);
        b.outlet("showingLabel", &ProductBrowseViewController::showingLabel);
        b.outlet("categoryButton", &ProductBrowseViewController::categoryButton);
        b.outlet("filterButton", &ProductBrowseViewController::filterButton);
        b.outlet("sortByButton", &ProductBrowseViewController::sortByButton);
        b.outlet("searchFieldText", &ProductBrowseViewController::searchFieldText);
        b.outlet("filtersSheetButton", &ProductBrowseViewController::filtersSheetButton);
        b.outlet("savedFilterButton", &ProductBrowseViewController::savedFilterButton);
        b.action("savedFilterClicked", &ProductBrowseViewController::savedFilterClicked);
        b.outlet("activeFiltersView", &ProductBrowseViewController::activeFiltersView);
        b.outlet("filtersSheet", &ProductBrowseViewController::filtersSheet);
        b.outlet("colorChoices", &ProductBrowseViewController::colorChoices);
        b.outlet("maxPriceField", &ProductBrowseViewController::maxPriceField);
        b.outlet("priceProblemLabel", &ProductBrowseViewController::priceProblemLabel);
        b.outlet("distancePicker", &ProductBrowseViewController::distancePicker);
        b.action("filtersSheetClicked", &ProductBrowseViewController::filtersSheetClicked);
        b.action("applyFilters", &ProductBrowseViewController::applyFilters);
        b.action("cancelFilters", &ProductBrowseViewController::cancelFilters);
        b.action("categoryClicked", &ProductBrowseViewController::categoryClicked);
        b.action("filterClicked", &ProductBrowseViewController::filterClicked);
        b.action("sortByClicked", &ProductBrowseViewController::sortByClicked);
        b.outlet("emptyLabel", &ProductBrowseViewController::emptyLabel);
        b.outlet("clearButton", &ProductBrowseViewController::clearButton);
        b.action("clearSearchButton", &ProductBrowseViewController::clearSearchButton);
    }

    void viewDidLoad() override;
    // As in UIKit, this runs each time the screen comes into view, whereas viewDidLoad runs once,
    // so work that must not be repeated belongs there.
    void viewDidAppear(bool animated) override;

    void categoryClicked(platform::UIView* sender);
    void filterClicked(platform::UIView* sender);
    void sortByClicked(platform::UIView* sender);
    void filtersSheetClicked(platform::UIView* sender);
    void savedFilterClicked(platform::UIView* sender);
    void applyFilters(platform::UIView* sender);
    void cancelFilters(platform::UIView* sender);
    void clearSearchButton(platform::UIView* sender);

    void searchBarSearchButtonClicked(platform::UISearchBar* searchBar) override;
    // As in UIKit, one search can reach both callbacks, first the button press and then the end of
    // editing when the field loses focus, so handling the same text twice has to be harmless.
    void searchBarTextDidEndEditing(platform::UISearchBar* searchBar) override;

    // The count and the cells have to come from the same list: the grid asks for cells only at
    // positions below this number.
    int collectionViewNumberOfItemsInSection(platform::UICollectionView* collectionView,
                                             int section) override;
    // A grid reuses its tiles, so every fill has to replace all that a tile shows and also its
    // heartTapped, or the heart would still act on the item shown there before.
    platform::UICollectionViewCellPtr collectionViewCellForItemAtIndexPath(
        platform::UICollectionView* collectionView, const platform::NSIndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(platform::UICollectionView* collectionView,
                                                const platform::NSIndexPath& indexPath) override;

private:
    void styleMenus();
    void setUpCategoryMenu();
    void setUpSizeMenu();
    void setUpSortMenu();

    void categoryChosen(int index, const std::string& text);
    void sizeChosen(const std::string& text);

    // The row of chips, built again after every rebuild of the list, and the grid below it.
    void showActiveFilters();
    // The chip is given by number, which has meaning only for the row now on show: once the row is
    // built again, the same number may stand for another chip.
    void chipTapped(std::size_t chip);
    void clearAllFilters();
    void showSavedFilterButton();
    // Takes the item's id and not a grid position, so a tap still names the right item after the
    // list changes. ProductCell::heartTapped passes no argument, so the id must be bound in when
    // the tile is filled.
    void tileHeartTapped(std::int64_t itemId);
    std::vector<FilterChip> shownChips_;
    FiltersSheet sheet_;
    void showEmptyState();

    // The layout's titles, which clearing the search and filters puts back.
    std::string categoryTitle_;
    // An owned copy, which has to be taken before a choice first replaces the title on the button.
    std::string sizeTitle_;
    std::string showingText_;
};

// What an empty grid says: nothing passes the search or the filters, or nobody lends at all.
inline constexpr std::string_view kNoItemsMatchText = "No items match";
inline constexpr std::string_view kNobodyLendingText = "No one nearby is lending yet.";

// The screen's three choice lists: process-wide, created on first use.
platform::DropDown& categoryMenu();
// Returned by reference, so a change made through one call is seen by the next, even from a later
// controller.
platform::DropDown& sizeMenu();
platform::DropDown& sortMenu();

// The choice texts of the three lists, in row order.
inline constexpr std::array<std::string_view, 6> kCategoryMenuTexts = {
    "Shirts", "Pants", "Skirts", "Shorts", "Dresses", "All items"};
// The length is part of the type: a seventh text does not compile until the 6 is raised, and a
// number set too high leaves empty texts at the end.
inline constexpr std::array<std::string_view, 6> kSizeMenuTexts = {"XS", "S", "M", "L", "XL", "All"};
// These are the three orders that isSortOrder accepts. A fourth row needs its own case in
// QueryIndex.cpp too, since sortFewItems sorts any order it does not know by distance.
inline constexpr std::array<std::string_view, 3> kSortMenuTexts = {
    "Price: Low to high", "Price: High to low", "Distance: Low to high"};

}  // namespace browse
