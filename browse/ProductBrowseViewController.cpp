#include "browse/ProductBrowseViewController.h"

#include <memory>
#include <span>
#include <vector>

#include "browse/BrowseState.h"
#include "browse/CatalogueQuery.h"
#include "browse/CatalogueRefresh.h"
#include "browse/DistanceText.h"
#include "browse/LentOut.h"
#include "browse/PriceText.h"
#include "browse/ProductCell.h"
#include "model/AppState.h"
#include "model/ImageRetriever.h"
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

    sortIndex() = kPriceLowToHigh;
    categoryFilterOn() = false;
    sizeIndex() = kAllSizesIndex;
    fillKeyLists();

    // The grid reloads whenever the query result is rebuilt, while this screen lives.
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    setReloadHandler([weakSelf] {
        auto self = std::static_pointer_cast<ProductBrowseViewController>(weakSelf.lock());
        if (self && self->myCollectionView) self->myCollectionView->reloadData();
    });

    refreshCatalogue();
    updateShownItems();

    styleMenus();
    setUpCategoryMenu();
    setUpSizeMenu();
    setUpSortMenu();

    auto layout = std::make_shared<platform::UICollectionViewFlowLayout>();
    const CGFloat width = platform::UIScreen::mainScreen().bounds().width() * 0.5 - 3;
    layout->setItemSize({width, width * 1.3});
    layout->setMinimumInteritemSpacing(1);
    myCollectionView->setCollectionViewLayout(layout);
}

void ProductBrowseViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    refreshCatalogue();
    updateShownItems();
}

void ProductBrowseViewController::styleMenus() {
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
        categoryFilterOn() = index != kAllCategoriesIndex;
        if (index != kAllCategoriesIndex) categoryIndex() = index;
    });
}

void ProductBrowseViewController::setUpSizeMenu() {
    sizeMenu().setDataSource(platform::choiceTexts(kSizeMenuTexts));
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    sizeMenu().setSelectionAction([weakSelf](int index, std::string text) {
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
        if (weakSelf.lock()) updateShownItems();
    });
}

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

void ProductBrowseViewController::filterClicked(platform::UIView*) { sizeMenu().show(); }

void ProductBrowseViewController::sortByClicked(platform::UIView*) { sortMenu().show(); }

void ProductBrowseViewController::searchBarSearchButtonClicked(platform::UISearchBar*) {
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
    if (!cell || indexPath.row() < 0 || row >= shownItems().size()) return dequeued;
    const platform::JsonValue item = shownItems()[row];

    // A tile shows only what its own item holds: a recycled cell must not keep the picture,
    // price or distance of the item it showed before.
    const auto image = item["image"].textValue();
    cell->productImage->setImage(image ? model::imageForReference(*image) : nullptr);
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
    cell->setAlpha(lentOut ? kLentOutAlpha : 1.0);
    cell->setBackgroundColor(platform::UIColor::whiteColor());
    return cell;
}

void ProductBrowseViewController::collectionViewDidSelectItemAtIndexPath(
    platform::UICollectionView*, const platform::NSIndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row());
    if (indexPath.row() < 0 || row >= shownItems().size()) return;
    // The detail screen and the borrow both need the item's id: a tile without one opens nothing.
    const auto itemId = shownItems()[row]["item_id"].integerValue();
    if (!itemId) return;
    selectedItem() = shownItems()[row];
    model::selectedItemID() = *itemId;
    performSegueWithIdentifier("toItemDetail", this);
}

}  // namespace browse
