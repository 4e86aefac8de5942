#pragma once

#include <array>
#include <memory>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "browse/SharedValues.h"
#include "platform/json/JsonValue.h"

namespace browse {

// Interns texts: equal texts get the same number, starting at 1 (0 is "no text").
class TextNumbers {
public:
    std::uint32_t add(std::string_view text);
    // The number of a text seen before, or 0.
    std::uint32_t find(std::string_view text) const;
    std::size_t size() const { return numbers_.size(); }
    // Every text, by its number: text n is inOrder()[n - 1] (valid while this lives unchanged).
    std::vector<std::string_view> inOrder() const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> numbers_;
};

// What the query needs from a catalogue tree, read once per tree so that a rebuild is a
// filter and a sort over compact arrays. Built from the tree alone: every query input is
// applied at query time, so a rebuild gives exactly what a walk over the tree would.
struct PreparedCatalogue {
    // The parsed document; for a catalogue prepared from a text (prepareCatalogueFromText), a
    // value of its own that stands for the document wherever a tree names a catalogue.
    platform::JsonValue tree;

    // The members of the tree (users), in order, with their "user_ID" integer view.
    SharedValues users;
    std::vector<std::int64_t> userID;
    std::vector<std::uint8_t> userHasID;

    // Every member of every user's "closet", users in order, items in order.
    SharedValues items;  // shared with the shown lists made from them (BrowseState.h)
    std::vector<std::uint32_t> itemUser;        // index into users
    std::vector<double> price;                  // priceKey; meaningful when hasPrice
    std::vector<std::uint8_t> hasPrice;
    std::vector<double> distance;               // distanceKey; NaN when there is none
    std::vector<std::uint32_t> category;        // TextNumbers of canonical "category"; 0: none
    std::vector<std::uint32_t> size;            // TextNumbers of canonical "size"; 0: none
    std::vector<std::uint32_t> color;           // TextNumbers of canonical "color"; 0: none
    std::vector<std::uint64_t> itemIdHash;      // hash of the "item_id" member (null if missing)
    std::vector<std::int64_t> itemID;           // "item_id" integer view; meaningful when hasItemID
    std::vector<std::uint8_t> hasItemID;
    // Name words (lower-cased, canonical) as numbers of `words`: item i's words are
    // nameWords[nameWordStart[i] .. nameWordStart[i + 1]). An item without a "name" text has
    // none; a name always has at least one (possibly empty) word.
    std::vector<std::uint32_t> nameWordStart;
    std::vector<std::uint32_t> nameWords;

    TextNumbers words;
    TextNumbers categories;
    TextNumbers sizes;
    TextNumbers colors;

    // Every item in the order of each sort order, filled on first use (QueryIndex.cpp):
    // a rebuild then filters a sorted list instead of sorting the filtered one.
    mutable std::array<std::vector<std::uint32_t>, 3> itemsBySortOrder;
    mutable std::array<bool, 3> sortOrderReady{};

    // The items of each name word, in document order, each once: word w's items are
    // itemsByWord[itemsByWordStart[w] .. itemsByWordStart[w + 1]). Filled on first use
    // (QueryIndex.cpp), as are the sort orders.
    mutable std::vector<std::uint32_t> itemsByWordStart;
    mutable std::vector<std::uint32_t> itemsByWord;

    // The items with an integer "item_id", by id (equal ids in document order). Filled on
    // first use (QueryIndex.cpp).
    mutable std::vector<std::uint32_t> itemsByID;
    mutable bool itemsByIDReady = false;
};

PreparedCatalogue prepareCatalogue(const platform::JsonValue& tree);

// The prepared form of a document text that lists users, user u's object lying at
// text[userStart[u], userEnd[u]), and that `file` holds at the same offsets: what
// prepareCatalogue gives for the parsed text, but with users and items kept as their places in
// the file rather than as a tree of the whole document, each user parsed on its own and let
// go. `text` must be followed by 64 readable bytes. Nothing when a user cannot be parsed. The
// users are prepared in parts, on as many threads as the machine has cores, and put together
// exactly as one pass over them would have made them.
std::optional<PreparedCatalogue> prepareCatalogueFromText(std::string_view text,
                                                          const std::vector<std::size_t>& userStart,
                                                          const std::vector<std::size_t>& userEnd,
                                                          std::shared_ptr<const CatalogueFile> file);

// For each item of `prepared`, whether it equals (whole value) a member of the "borrowed" of
// `userEntry`. Empty when nothing is hidden. The work grows with the size of the catalogue and
// the list, whatever their values: `comparisons` (when given) receives how many whole-value
// comparisons were made, at most one per item and one per entry unless distinct values share
// a 64-bit hash.
std::vector<std::uint8_t> borrowedMask(const PreparedCatalogue& prepared,
                                       const platform::JsonValue& userEntry,
                                       std::size_t* comparisons = nullptr);

// The prepared form of `tree`, kept until a different tree is asked for.
const PreparedCatalogue& preparedCatalogueFor(const platform::JsonValue& tree);
// borrowedMask, kept until a different tree or user entry is asked for.
const std::vector<std::uint8_t>& borrowedMaskFor(const PreparedCatalogue& prepared,
                                                 const platform::JsonValue& userEntry);
// Keeps `prepared` as the prepared form of its tree (one made elsewhere, CatalogueAhead.h).
const PreparedCatalogue& adoptPreparedCatalogue(PreparedCatalogue prepared);
void forgetPreparedCatalogue();
// True when a prepared form of `tree` is kept.
bool hasPreparedCatalogue(const platform::JsonValue& tree);

// A user of a newer document that replaces the user at `index`.
struct ReplacedUser {
    std::size_t index = 0;
    platform::JsonValue user;
};
// Brings the kept prepared form of `tree` up to a newer document that differs from the one it
// describes only in the users given (indexes in order, each once; the user count unchanged):
// only their items' derived data is computed again. The sorted item orders are kept when no
// item moved and no sort key changed. From then on the kept catalogue describes the newer
// document while its `tree` stays the one first parsed. False, changing nothing, when no
// prepared form of `tree` is kept or an index names no user.
bool replacePreparedUsers(const platform::JsonValue& tree, const std::vector<ReplacedUser>& replaced);

}  // namespace browse
