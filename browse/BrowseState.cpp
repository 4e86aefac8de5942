/*
 * Holds the values that the browse screens share, each as a static inside an accessor that returns
 * a reference, so callers read and write the same object. ShownItems keeps the query result as row
 * numbers into a shared set of values, which lets a new result replace the old without copying
 * items. The reload handler links this state to the grid, and a reset returns everything to its
 * start.
 */
#include "browse/BrowseState.h"

#include "browse/CatalogueAhead.h"
#include "browse/CatalogueQuery.h"
#include "browse/CatalogueRefresh.h"
#include "browse/PreparedCatalogue.h"

namespace browse {

platform::JsonValue& catalogueTree() {
    static platform::JsonValue value = platform::JsonValue::emptyObject();
    return value;
}

platform::JsonValue& currentUserEntry() {
    static platform::JsonValue value = platform::JsonValue::emptyObject();
    return value;
}

ShownItems::ShownItems(std::vector<platform::JsonValue> values) {
    for (platform::JsonValue& value : values) {
        // The row is the size before the push, so three values get rows 0, 1 and 2.
        rows_.push_back(static_cast<std::uint32_t>(values_.size()));
        values_.push_back(std::move(value));
    }
}

std::vector<platform::JsonValue> ShownItems::values() const { return {begin(), end()}; }

void ShownItems::clear() {
    // Gives up this list's share of the values; the rows must go too, as they would point at
    // nothing.
    values_ = {};
    rows_.clear();
}

void ShownItems::replace(SharedValues values, std::vector<std::uint32_t>& rows) {
    values_ = std::move(values);
    // Rows 4 and 1 show value 4 first, then value 1. Each row must be below the number of values,
    // as reading does not check it.
    rows_.swap(rows);
}

ShownItems& shownItems() {
    static ShownItems value;
    return value;
}

platform::JsonValue& selectedItem() {
    static platform::JsonValue value = platform::JsonValue::emptyObject();
    return value;
}

std::vector<std::string>& searchWords() {
    static std::vector<std::string> value;
    return value;
}

bool& categoryFilterOn() {
    static bool value = false;
    return value;
}

int& categoryIndex() {
    static int value = 0;
    return value;
}

int& sizeIndex() {
    // Row 0 is XS, not all sizes, so this starting value already counts as a size filter in
    // activeFilterChips.
    static int value = 0;
    return value;
}

int& sortIndex() {
    static int value = kPriceLowToHigh;
    return value;
}

std::vector<std::string>& categoryKeys() {
    static std::vector<std::string> value;
    return value;
}

std::vector<std::string>& sizeKeys() {
    static std::vector<std::string> value;
    return value;
}

std::vector<std::string>& colorFilter() {
    static std::vector<std::string> value;
    return value;
}

std::optional<double>& maxPriceFilter() {
    static std::optional<double> value;
    return value;
}

std::optional<double>& maxDistanceFilter() {
    static std::optional<double> value;
    return value;
}

bool& savedOnlyFilter() {
    static bool value = false;
    return value;
}

std::vector<std::int64_t>& savedItemIDs() {
    static std::vector<std::int64_t> value;
    return value;
}

void fillKeyLists() {
    // Assigning replaces the old keys, so a second call adds no duplicates. Sizes fill rows 0 to
    // 4, which leaves kAllSizesIndex, 5, one past the end: test for it before using it as an
    // index.
    categoryKeys().assign(kCategoryKeys.begin(), kCategoryKeys.end());
    sizeKeys().assign(kSizeKeys.begin(), kSizeKeys.end());
}

namespace {

std::function<void()>& reloadHandler() {
    static std::function<void()> handler;
    return handler;
}

}  // namespace

void setReloadHandler(std::function<void()> handler) { reloadHandler() = std::move(handler); }

void reloadBrowseGrid() {
    // A copy: the handler may replace itself while it runs.
    std::function<void()> handler = reloadHandler();
    // Calling an empty std::function throws, so a reload before any screen has registered is
    // skipped here.
    if (handler) handler();
}

void resetBrowseState() {
    catalogueTree() = platform::JsonValue::emptyObject();
    currentUserEntry() = platform::JsonValue::emptyObject();
    shownItems().clear();
    selectedItem() = platform::JsonValue::emptyObject();
    searchWords().clear();
    categoryFilterOn() = false;
    categoryIndex() = 0;
    sizeIndex() = 0;
    sortIndex() = kPriceLowToHigh;
    categoryKeys().clear();
    sizeKeys().clear();
    colorFilter().clear();
    maxPriceFilter().reset();
    maxDistanceFilter().reset();
    savedOnlyFilter() = false;
    savedItemIDs().clear();
    reloadHandler() = nullptr;
    // The catalogue helpers keep state of their own, which clearing the values above does not
    // reach.
    forgetCatalogueAhead();
    forgetPreparedCatalogue();
    forgetCatalogueSource();
    forgetCatalogueFollow();
}

}  // namespace browse
