#include "browse/Borrowing.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "browse/RecordDump.h"
#include "model/AppState.h"
#include "model/DocumentStore.h"
#include "model/LoanDue.h"
#include "platform/foundation/Console.h"

namespace browse {
namespace {

struct ClosetPosition {
    std::size_t ownerIndex;
    std::size_t itemIndex;
};

// The first closet item with this id, users in order, then closet order.
std::optional<ClosetPosition> findInClosets(const std::vector<model::a_User>& users,
                                            std::int64_t itemId) {
    for (std::size_t u = 0; u < users.size(); ++u) {
        const auto& closet = users[u].closet;
        for (std::size_t i = 0; i < closet.size(); ++i) {
            if (closet[i].item_id == itemId) return ClosetPosition{u, i};
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> findUser(const std::vector<model::a_User>& users, std::int64_t userId) {
    for (std::size_t u = 0; u < users.size(); ++u) {
        if (users[u].user_ID == userId) return u;
    }
    return std::nullopt;
}

}  // namespace

std::string_view alertTitleFor(BorrowOutcome outcome) {
    switch (outcome) {
        case BorrowOutcome::Borrowed: return kBorrowedAlertTitle;
        case BorrowOutcome::NotAvailable: return kNotAvailableAlertTitle;
        case BorrowOutcome::BorrowerUnknown: return kBorrowerUnknownAlertTitle;
        case BorrowOutcome::SaveFailed: return kSaveFailedAlertTitle;
    }
    return kNotAvailableAlertTitle;
}

BorrowOutcome borrowSelectedItem(std::optional<std::int64_t> selectedItemId, int days) {
    auto& users = model::users();
    auto& currentUser = model::currentUser();
    const std::int64_t borrowerId = currentUser.user_ID;

    if (!selectedItemId) return BorrowOutcome::NotAvailable;
    auto position = findInClosets(users, *selectedItemId);
    if (!position) return BorrowOutcome::NotAvailable;
    if (users[position->ownerIndex].closet[position->itemIndex].borrowed ||
        users[position->ownerIndex].user_ID == borrowerId) {
        return BorrowOutcome::NotAvailable;
    }
    auto borrowerIndex = findUser(users, borrowerId);
    if (!borrowerIndex) return BorrowOutcome::BorrowerUnknown;

    // What a failed save must put back: the lent item's three loan fields, the borrower's list
    // (one entry longer) and currentUser's list. Nothing else changes, so nothing else is copied.
    auto& lent = users[position->ownerIndex].closet[position->itemIndex];
    const bool borrowedBefore = lent.borrowed;
    const std::int64_t borrowedByBefore = lent.borrowed_by;
    std::optional<std::string> dueBefore = lent.due;
    std::optional<std::string> fromBefore = lent.from;
    std::vector<model::Item> currentBorrowedBefore = std::move(currentUser.borrowed);

    lent.borrowed = true;
    lent.borrowed_by = borrowerId;
    const model::Date today = model::today();
    lent.due = model::dueDateForLoanMadeOn(today, std::clamp(days, model::kShortestLoanDays, model::kLongestLoanDays));
    lent.from = model::isoDateText(today);
    auto& borrower = users[*borrowerIndex];
    borrower.borrowed.push_back(lent);
    currentUser.borrowed = borrower.borrowed;

    printUser(borrower);
    platform::print("DIFF");
    printUser(users[position->ownerIndex]);

    if (!model::saveUserDocument("search", false)) {
        borrower.borrowed.pop_back();
        lent.borrowed = borrowedBefore;
        lent.borrowed_by = borrowedByBefore;
        lent.due = std::move(dueBefore);
        lent.from = std::move(fromBefore);
        currentUser.borrowed = std::move(currentBorrowedBefore);
        platform::print("The borrow was not saved; nothing changed.");
        return BorrowOutcome::SaveFailed;
    }
    return BorrowOutcome::Borrowed;
}

}  // namespace browse
