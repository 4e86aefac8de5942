/*
 * Turns records into the content of the two closet detail screens without touching any view. Both
 * builders walk the closet list, skip items whose id differs, and fill an optional-laden struct
 * from the matching item and from the user it points to. They don't stop at the first match, so a
 * field set by a later duplicate replaces the earlier one. When no item matches, the struct comes
 * back with its defaults.
 */
#include "closet/DetailContent.h"

#include "model/LoanCost.h"
#include "model/LoanDue.h"
#include "platform/foundation/NumberText.h"

namespace closet {
namespace {

PictureContent itemPicture(const model::Item& item) { return {item.image, true, false}; }

// The result holds at least one entry, because the item's main image goes in first whether or not
// there is a list of further photos.
std::vector<std::string> allPhotos(const model::Item& item) {
    std::vector<std::string> photos{item.image};
    if (item.photos) photos.insert(photos.end(), item.photos->begin(), item.photos->end());
    return photos;
}

PictureContent profilePicture(const model::a_User& user) { return {user.profPic, true, true}; }

}  // namespace

std::string dailyPriceText(double price) { return "$" + platform::formatDouble(price) + "/day"; }

bool holdsItem(const std::vector<model::Item>& items, std::int64_t itemId) {
    for (const auto& item : items) {
        if (item.item_id == itemId) return true;
    }
    return false;
}

std::string claimWaitingText(std::string_view ownerName) {
    if (ownerName.empty()) return "Waiting for the owner to confirm it's back.";
    return "Waiting for " + std::string(ownerName) + " to confirm it's back.";
}

std::string loanEndedText(std::string_view ownerName) {
    // Both arms of the choice are string views, so an empty name gives "Its owner no longer uses
    // this Lendrobe, ..." in the same sentence.
    return std::string(ownerName.empty() ? std::string_view("Its owner") : ownerName) +
           " no longer uses this Lendrobe, so nobody can confirm it: your word ends the loan.";
}

LentItemContent lentItemContent(const std::vector<model::Item>& closetItems,
                                std::int64_t selectedItemID,
                                const std::vector<model::a_User>& users, model::Date today) {
    LentItemContent content;
    for (const auto& item : closetItems) {
        if (item.item_id != selectedItemID) continue;
        content.daysLeft = detailDaysLeftText(model::daysUntilDue(item, today));
        // Cleared for each match, so a duplicate without a due date doesn't keep the date and cost
        // of the one before it.
        content.dueDate.reset();
        content.loanCost.reset();
        // Tests whether there is a day count, not its value: a loan due today (0) still gets its
        // date and cost. The dereferences below rely on a count existing only when the due date is
        // present and parses.
        if (model::daysUntilDue(item, today)) {
            content.dueDate = "Due back " + model::readableDateText(*model::parseIsoDate(*item.due));
            if (const std::optional<int> days = model::loanDaysOf(item)) {
                content.loanCost = model::loanCostText(*days, item.price);
            }
        }
        content.priceDisplay = dailyPriceText(item.price);
        content.distDisplay = item.distance;
        content.sizeDetail = item.size;
        content.imgDisplay = itemPicture(item);
        content.photos = allPhotos(item);
        content.itemDescrip = item.name;
        content.itemDetails = item.description;
        // Starts empty for each item; if no user has the owner's id, the claim note falls back to
        // "the owner".
        std::string ownerName;
        for (const auto& user : users) {
            if (user.user_ID != item.owner) continue;
            content.userName = user.owner;
            content.personName = user.owner;
            content.profPic = profilePicture(user);
            ownerName = user.owner;
        }
        const bool claimed = item.return_claimed.value_or(false);
        content.canClaimReturn = item.borrowed && !claimed;
        content.claimNote.reset();
        if (item.borrowed && claimed) {
            content.claimNote = claimWaitingText(ownerName);
            // Back with its owner by the borrower's word: no time is left to count.
            content.daysLeft = std::string(kDetailClaimedText);
            // The cost stays, since a claimed return changes only what is said about time.
            content.dueDate.reset();
        }
    }
    return content;
}

BorrowedItemContent borrowedItemContent(const std::vector<model::Item>& closetItems,
                                        std::int64_t selectedItemID,
                                        const std::vector<model::a_User>& users) {
    BorrowedItemContent content;
    for (const auto& item : closetItems) {
        if (item.item_id != selectedItemID) continue;
        content.priceDetail = dailyPriceText(item.price);
        content.sizeDetail = item.size;
        content.itemImage = itemPicture(item);
        content.photos = allPhotos(item);
        content.itemDescrip = item.name;
        content.itemDetails = item.description;
        content.canMarkReturned = item.borrowed;
        content.returnClaimed = item.borrowed && item.return_claimed.value_or(false);
        content.distanceText = std::string(content.returnClaimed ? kReturnedByText
                                           : item.borrowed       ? kBorrowedByText
                                                                 : kCurrentlyAvailableText);
        // The person shown is the borrower while the item is out and the owner otherwise. The same
        // flag picks the caption above and the name below, so the three must change together.
        const std::int64_t personId = item.borrowed ? item.borrowed_by : item.owner;
        for (const auto& user : users) {
            if (user.user_ID != personId) continue;
            content.userName = item.borrowed ? user.owner : std::string(kOwnedByYouText);
            // Kept apart from userName, which reads "Owned by you" for an item at home, so the
            // picture can still be named after the person.
            content.personName = user.owner;
            content.profPic = profilePicture(user);
        }
    }
    return content;
}

}  // namespace closet
