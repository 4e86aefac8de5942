#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICollectionView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISearchBar.h"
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
    platform::UICollectionView* myCollectionView = nullptr;
    platform::UILabel* showingLabel = nullptr;
    platform::UIButton* categoryButton = nullptr;
    platform::UIButton* filterButton = nullptr;
    platform::UIButton* sortByButton = nullptr;
    platform::UISearchBar* searchFieldText = nullptr;

    static void bind(platform::ClassBinder<ProductBrowseViewController>& b) {
        b.outlet("myCollectionView", &ProductBrowseViewController::myCollectionView);
        b.outlet("showingLabel", &ProductBrowseViewController::showingLabel);
        b.outlet("categoryButton", &ProductBrowseViewController::categoryButton);
        b.outlet("filterButton", &ProductBrowseViewController::filterButton);
        b.outlet("sortByButton", &ProductBrowseViewController::sortByButton);
        b.outlet("searchFieldText", &ProductBrowseViewController::searchFieldText);
        b.action("categoryClicked", &ProductBrowseViewController::categoryClicked);
        b.action("filterClicked", &ProductBrowseViewController::filterClicked);
        b.action("sortByClicked", &ProductBrowseViewController::sortByClicked);
    }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void categoryClicked(platform::UIView* sender);
    void filterClicked(platform::UIView* sender);
    void sortByClicked(platform::UIView* sender);

    void searchBarSearchButtonClicked(platform::UISearchBar* searchBar) override;
    void searchBarTextDidEndEditing(platform::UISearchBar* searchBar) override;

    int collectionViewNumberOfItemsInSection(platform::UICollectionView* collectionView,
                                             int section) override;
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
};

// The screen's three choice lists: process-wide, created on first use.
platform::DropDown& categoryMenu();
platform::DropDown& sizeMenu();
platform::DropDown& sortMenu();

// The choice texts of the three lists, in row order.
inline constexpr std::array<std::string_view, 6> kCategoryMenuTexts = {
    "Shirts", "Pants", "Skirts", "Shorts", "Dresses", "All items"};
inline constexpr std::array<std::string_view, 6> kSizeMenuTexts = {"XS", "S", "M", "L", "XL", "All"};
inline constexpr std::array<std::string_view, 3> kSortMenuTexts = {
    "Price: Low to high", "Price: High to low", "Distance: Low to high"};

}  // namespace browse
