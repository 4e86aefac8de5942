#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "closet/DueTexts.h"
#include "model/Records.h"
#include "model/Today.h"

namespace closet {

// The price text of the closet detail screens: "$5.0/day", "$12.5/day".
std::string dailyPriceText(double price);

inline constexpr std::string_view kBorrowedByText = "Borrowed by";
// Over the borrower's name once they say the item is back, until the owner confirms it.
inline constexpr std::string_view kReturnedByText = "Says it's back:";
inline constexpr std::string_view kCurrentlyAvailableText = "Currently available";
inline constexpr std::string_view kOwnedByYouText = "Owned by you";
inline constexpr std::string_view kMarkReturnedTitle = "Mark returned";
// The owner's Mark returned while the borrower says the item is back: the same return.
inline constexpr std::string_view kConfirmReturnTitle = "Confirm it's back";

// "Waiting for Wren A. to confirm it's back.", what the borrower reads once they said it is.
std::string claimWaitingText(std::string_view ownerName);

// When nobody can ever confirm it (neighbours mode: the owner was removed, or never had an
// account), the borrower's word ends the loan.
inline constexpr std::string_view kLoanEndedTitle = "The loan has ended.";
// "Sam G. no longer uses this Lendrobe, so nobody can confirm it: your word ends the loan."
std::string loanEndedText(std::string_view ownerName);

// A picture shown in a detail screen's image view: the catalogue image name, whether the view
// clips to its bounds, and whether it is drawn as a circle (corner radius half its width).
struct PictureContent {
    std::string imageName;
    bool clipsToBounds = true;
    bool circular = false;

    bool operator==(const PictureContent&) const = default;
};

// What LentItemViewController shows (an item the user borrowed). Each field is named after its
// outlet; an empty field keeps what the storyboard laid out.
struct LentItemContent {
    std::string daysLeft{kDetailFixedDaysLeft};
    // "Due back 5 Jan 2027" and "3 days × $5/day = $15", for a loan that carries its dates.
    std::optional<std::string> dueDate;
    std::optional<std::string> loanCost;
    std::optional<std::string> sizeDetail;
    std::optional<std::string> userName;
    std::optional<PictureContent> profPic;
    std::optional<std::string> distDisplay;
    std::optional<std::string> priceDisplay;
    std::optional<PictureContent> imgDisplay;
    std::optional<std::string> itemDescrip;
    // The owner's description of the item, shown under its name; nothing when it has none.
    std::optional<std::string> itemDetails;
    // Every photo of the item in order, its "image" first; shown one at a time.
    std::vector<std::string> photos;
    // The shown person's display name, which names their picture for a screen reader.
    std::optional<std::string> personName;
    // The item is out with the user, who has not said yet that it is back: "I've returned it".
    bool canClaimReturn = false;
    // Once they have said so: that the owner is yet to confirm it.
    std::optional<std::string> claimNote;

    bool operator==(const LentItemContent&) const = default;
};

// What BorrowedItemDetailViewController shows (an item of the user's own closet).
struct BorrowedItemContent {
    // Whether the shown item is out on loan, so the owner can mark it returned.
    bool canMarkReturned = false;
    // The borrower says it is back: marking it returned confirms that.
    bool returnClaimed = false;
    std::optional<std::string> sizeDetail;
    std::optional<std::string> priceDetail;
    std::optional<std::string> userName;
    std::optional<PictureContent> profPic;
    std::optional<std::string> distanceText;
    std::optional<PictureContent> itemImage;
    std::optional<std::string> itemDescrip;
    std::optional<std::string> itemDetails;
    std::vector<std::string> photos;
    std::optional<std::string> personName;

    bool operator==(const BorrowedItemContent&) const = default;
};

// Whether `items` holds an item with this id.
bool holdsItem(const std::vector<model::Item>& items, std::int64_t itemId);

// Every item of closetItems with the selected id is applied in order, so the later one wins;
// within an item, every user with the matching id is applied in order too. daysLeft counts to
// the item's due date from `today` when it has a usable one.
LentItemContent lentItemContent(const std::vector<model::Item>& closetItems,
                                std::int64_t selectedItemID,
                                const std::vector<model::a_User>& users, model::Date today);
BorrowedItemContent borrowedItemContent(const std::vector<model::Item>& closetItems,
                                        std::int64_t selectedItemID,
                                        const std::vector<model::a_User>& users);

}  // namespace closet
