/*
 * Turns the current user's loans into the rows of the news table and prepares the detail screen
 * when a row is tapped. buildNewsFeed walks the borrowed list, then the closet, looks up the other
 * person for each loan and picks a sentence by the loan's state. The rows are a snapshot, so a
 * change to the records shows only after another build. selectRow passes its choice on through
 * shared model state, which it sets before returning the segue's identifier.
 */
#include "news/NewsFeed.h"

#include <cstddef>

#include "model/AppState.h"
#include "model/ProfilePicture.h"
#include "model/store/DocumentStore.h"
#include "model/ImageRetriever.h"
#include "model/LoanDue.h"

namespace news {
namespace {

struct Person {
    std::string name;
    platform::UIImagePtr picture;
};

// The last user with this id; nobody leaves an empty name and the item's own picture.
Person personFor(std::int64_t userId, const model::Item& item) {
    Person person{"", model::imageForReference(item.image)};
    for (const auto& user : model::users()) {
        if (user.user_ID != userId) continue;
        person.name = user.owner;
        // A match replaces the fallback picture with whatever profilePicture returns.
        person.picture = model::profilePicture(user.profPic);
    }
    return person;
}

std::string borrowedRowDistance(std::size_t row, const model::Item& item) {
    // The index counts borrowed rows from zero: row 3 shows "2.4 mi", and row 4 is the first to
    // show its item's own distance.
    if (row < kBorrowedRowDistances.size()) return std::string(kBorrowedRowDistances[row]);
    return item.distance;
}

}  // namespace

std::string borrowedItemMessage(std::string_view itemName, std::string_view person,
                                std::optional<int> daysLeft) {
    // Zero days still counts as time left; only a negative count is late, and it is negated for
    // the text, so -2 reads as 2 days late.
    const int days = daysLeft.value_or(model::kLoanDays);
    std::string message = days < 0 ? "You are " + model::daysText(-days) + " late to return \""
                                   : "You have " + model::daysText(days) + " left to return \"";
    message += itemName;
    message += "\" to ";
    message += person;
    return message;
}

std::string lentItemMessage(std::string_view itemName, std::string_view person) {
    std::string message(person);
    message += " borrowed \"";
    message += itemName;
    message += "\" from your closet";
    return message;
}

std::string claimedBackMessage(std::string_view itemName, std::string_view person) {
    std::string message(person);
    message += " says \"";
    message += itemName;
    message += "\" is back";
    return message;
}

std::string awaitingConfirmationMessage(std::string_view itemName, std::string_view person) {
    std::string message = "Waiting for ";
    message += person.empty() ? std::string_view("the owner") : person;
    message += " to confirm \"";
    message += itemName;
    message += "\" is back";
    return message;
}

std::vector<Cell> buildNewsFeed(model::Date today) {
    // Must come first: the reference taken next is to the user selected here.
    model::selectCurrentUser();
    const model::a_User& user = model::currentUser();
    std::vector<Cell> rows;

    for (std::size_t i = 0; i < user.borrowed.size(); ++i) {
        const auto& item = user.borrowed[i];
        Person owner = personFor(item.owner, item);
        rows.push_back(Cell{model::imageForReference(item.image), owner.picture, owner.name,
                            borrowedRowDistance(i, item),
                            item.return_claimed.value_or(false)
                                ? awaitingConfirmationMessage(item.name, owner.name)
                                : borrowedItemMessage(item.name, owner.name, model::daysUntilDue(item, today)),
                            true, item.item_id});
        // The initialiser above stops at item_id, so later fields keep their defaults until set.
        // returnClaimed stays false here even for a claimed item, which keeps Confirm off the
        // borrower's row.
        rows.back().itemName = item.name;
    }
    for (const auto& item : user.closet) {
        if (!item.borrowed) continue;
        Person borrower = personFor(item.borrowed_by, item);
        const bool claimed = item.return_claimed.value_or(false);
        rows.push_back(Cell{model::imageForReference(item.image), borrower.picture, borrower.name, item.distance,
                            claimed ? claimedBackMessage(item.name, borrower.name)
                                    : lentItemMessage(item.name, borrower.name),
                            false, item.item_id});
        rows.back().itemName = item.name;
        rows.back().returnClaimed = claimed;
    }
    return rows;
}

std::string_view selectRow(const Cell& row) {
    model::selectedItemID() = row.item_id;
    // A row with no value here is treated as lent out.
    const bool borrowedByUser = row.borrowed.value_or(false);
    // Picks the same list the row was built from, so the list and the selected id belong together.
    model::closetItems() = borrowedByUser ? model::currentUser().borrowed : model::currentUser().closet;
    return borrowedByUser ? kBorrowedItemSegue : kLentItemSegue;
}

}  // namespace news
