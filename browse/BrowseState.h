#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "browse/SharedValues.h"
#include "platform/json/JsonValue.h"

namespace browse {

// The query result: rows of a catalogue's item values (PreparedCatalogue.h), which it shares,
// so a list costs four bytes an item and stays as it was made until it is replaced.
class ShownItems {
public:
    ShownItems() = default;
    // The given values, in order.
    explicit ShownItems(std::vector<platform::JsonValue> values);

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    platform::JsonValue operator[](std::size_t k) const { return values_[rows_[k]]; }
    platform::JsonValue front() const { return (*this)[0]; }
    // Every value, in order.
    std::vector<platform::JsonValue> values() const;
    void clear();

    // Becomes the rows `rows` of `values`; `rows` gets this list's old rows, whose memory the
    // caller may reuse for its next list.
    void replace(SharedValues values, std::vector<std::uint32_t>& rows);

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = platform::JsonValue;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = platform::JsonValue;

        Iterator() = default;
        Iterator(const ShownItems* list, std::size_t k) : list_(list), k_(k) {}
        platform::JsonValue operator*() const { return (*list_)[k_]; }
        Iterator& operator++() {
            ++k_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++k_;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.k_ == b.k_; }

    private:
        const ShownItems* list_ = nullptr;
        std::size_t k_ = 0;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, rows_.size()}; }

private:
    SharedValues values_;
    std::vector<std::uint32_t> rows_;
};

// The browse state: process-wide values, each created on first use with its initial value
// and kept until the process ends. Shared by every browse screen and read by the item
// detail screen. Everything runs on the main run loop, so none of them is locked.

// The whole document, as last parsed: {}. It names the prepared catalogue (PreparedCatalogue.h),
// which holds the users and items: read them from that. A catalogue prepared from the store's
// text has no tree of the whole document; this is then a value that stands for it. After the
// app's own saves the prepared catalogue can be newer than the document it was made from.
platform::JsonValue& catalogueTree();
platform::JsonValue& currentUserEntry();            // the current user's object: {}
ShownItems& shownItems();                           // the query result, in display order
platform::JsonValue& selectedItem();                // the item last tapped: {}
std::vector<std::string>& searchWords();            // lower-cased search words: empty
bool& categoryFilterOn();                           // false
int& categoryIndex();                               // 0: a row of categoryKeys
int& sizeIndex();                                   // 0 (the screen sets kAllSizesIndex)
int& sortIndex();                                   // 0: a SortOrder
std::vector<std::string>& categoryKeys();           // empty until the screen fills it
std::vector<std::string>& sizeKeys();               // empty until the screen fills it

// The filters sheet's narrowings, each applied with the search, category and size. An item
// that lacks what a set filter reads (a "color" text, a "price" number, a "distance" that
// starts with a number) is left out only while that filter is set.
std::vector<std::string>& colorFilter();            // colours to list, any of them: empty
std::optional<double>& maxPriceFilter();            // the highest price per day: none
std::optional<double>& maxDistanceFilter();         // the largest distance in miles: none
// Only the items whose "item_id" is among the signed-in user's saved ones.
bool& savedOnlyFilter();                            // false
std::vector<std::int64_t>& savedItemIDs();          // the saved ids, as the user's record keeps them

// The key lists the browse screen fills in; the row index is the choice list's row.
// The second category key is "pant", four letters.
inline constexpr std::array<std::string_view, 6> kCategoryKeys = {"shirt", "pant",   "skirt",
                                                                  "shorts", "dress", "none"};
inline constexpr std::array<std::string_view, 5> kSizeKeys = {"XS", "S", "M", "L", "XL"};
// The "All items" category row (the screen turns the filter off for it) and the "All" size
// row (no size filter).
inline constexpr int kAllCategoriesIndex = 5;
inline constexpr int kAllSizesIndex = 5;

enum SortOrder : int { kPriceLowToHigh = 0, kPriceHighToLow = 1, kDistanceLowToHigh = 2 };

// Fills categoryKeys and sizeKeys from the lists above.
void fillKeyLists();

// The browse screen registers how its grid reloads; updateShownItems calls it after each
// rebuild. An empty handler (the initial one) does nothing.
void setReloadHandler(std::function<void()> handler);
void reloadBrowseGrid();

// Puts every value above back to its initial value and forgets the reload handler (tests
// run several apps in one process).
void resetBrowseState();

}  // namespace browse
