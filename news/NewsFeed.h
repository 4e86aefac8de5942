#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Records.h"
#include "model/Today.h"
#include "platform/graphics/UIImage.h"

namespace news {

// One row of the feed, fixed once built. Images are nil when their name names no image.
struct Cell {
    platform::UIImagePtr productImage;
    platform::UIImagePtr profileImage;  // the other person's picture, else the item's
    std::optional<std::string> profile;  // the other person's name, "" when nobody matched
    std::optional<std::string> distance;
    std::optional<std::string> message;
    std::optional<bool> borrowed;  // true: the user borrowed it; false: lent out from the closet
    std::int64_t item_id = 0;
    std::string itemName = {};  // for the picture's spoken name
    // A lent-out row whose borrower says the item is back: the owner is asked to confirm it.
    bool returnClaimed = false;
};

// The distances the first rows of borrowed items show, in row order.
inline constexpr std::array<std::string_view, 4> kBorrowedRowDistances = {"1.2 mi", "0.8 mi",
                                                                          "2 mi", "2.4 mi"};

inline constexpr std::string_view kBorrowedItemSegue = "goToItemYouBorrowed";
inline constexpr std::string_view kLentItemSegue = "goToItemYouLent";

// "You have 10 days left to return "NAME" to PERSON" for a loan without a due date, else the
// real count: "You have 1 day left to return …", "You are 2 days late to return …".
std::string borrowedItemMessage(std::string_view itemName, std::string_view person,
                                std::optional<int> daysLeft = std::nullopt);
// "PERSON borrowed "NAME" from your closet"
std::string lentItemMessage(std::string_view itemName, std::string_view person);
// "PERSON says "NAME" is back": the lent-out row once the borrower has said so.
std::string claimedBackMessage(std::string_view itemName, std::string_view person);
// "Waiting for PERSON to confirm "NAME" is back": the borrowed-item row once the user has said
// so ("the owner" when nobody matched).
std::string awaitingConfirmationMessage(std::string_view itemName, std::string_view person);

inline constexpr std::string_view kConfirmButtonTitle = "Confirm";

// Selects the current user as selectCurrentUser does, then lists a row per item the user
// borrows (borrowed-list order), then a row per closet item lent out (closet order). Days left
// are counted from `today`. An item whose borrower says it is back keeps its rows and their
// places; the owner's row says so and asks to confirm, the borrower's says it is waiting.
std::vector<Cell> buildNewsFeed(model::Date today);

// A tapped row: sets selectedItemID and closetItems for the detail screen and returns the
// identifier of the transition that opens it.
std::string_view selectRow(const Cell& row);

}  // namespace news
