#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "browse/BrowseState.h"
#include "browse/SortOrders.h"

namespace browse {

// Reads the app resource "search"."json" into catalogueTree. A missing resource changes
// nothing and prints nothing; a file that cannot be read or parsed prints
// "Error reading json file" and keeps the previous tree.
void loadCatalogue();

// The same, from a given file (the command line's way in), with the outcome for the caller:
// whether the tree was replaced and, if not, one line saying why.
struct CatalogueLoad {
    bool loaded = false;
    std::string problem;
};
CatalogueLoad loadCatalogueFrom(const std::filesystem::path& document);
// A file that still holds what was last parsed from it (same identity; for the store's own
// text, the same content) is not read again. This forgets where the tree came from.
void forgetCatalogueSource();

// Rebuilds currentUserEntry and shownItems from catalogueTree and the query inputs, then
// asks the browse grid to reload.
//
// The listed items are the members of every other user's "closet" that pass, in order:
//   - not equal (whole value) to a member of currentUserEntry's "borrowed";
//   - the search, when searchWords is not empty and its first word is not empty: one of the
//     lower-cased words of the item's "name" equals one of the search words;
//   - the category, when categoryFilterOn: "category" equals categoryKeys[categoryIndex];
//   - the size, when sizeIndex is not kAllSizesIndex: "size" equals sizeKeys[sizeIndex].
// Texts are equal when canonically equivalent. An item without the text a test reads (no
// "name", a "category" that is not a text, ...) does not pass that test; an index with no
// key in its list lets no item pass. Then the sort order of sortIndex (SortOrders.h; items
// with equal keys, and items without a key at the end, keep document order); a sortIndex
// that names no order leaves document order.
void updateShownItems();

// The "color" texts of the items the list can offer (the closets of users other than the
// current one), each once, in alphabetical order: what the filters sheet offers to choose.
std::vector<std::string> offeredColors();

// The "saved" ids of a user object: its whole-number members in order, each once; members of
// any other kind are passed over.
std::vector<std::int64_t> savedIDsIn(const platform::JsonValue& userEntry);

// Sets searchWords from the search bar's text (lower-cased, cut at single spaces, empty
// words kept), prints them as one line (["red", "shirt"]), then runs updateShownItems.
void updateSearchWords(std::string_view text);

// The console line for a word list: ["red", "", "shirt"]. Quotes, backslashes and control
// characters inside a word are escaped so the line stays one line.
std::string describeWords(const std::vector<std::string>& words);

}  // namespace browse
