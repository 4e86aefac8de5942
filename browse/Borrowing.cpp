/*
 * Lends a closet item to the current user by changing the records in memory inside a callback
 * given to model::changeUserDocument, which reports whether the change was made, refused, not
 * saved or not tried. The callback finds the item and the borrower, refuses by returning false, or
 * notes the old values and edits. The status then decides the result: a refusal returns the reason
 * left in a local variable, and a failed save puts the old values back first.
 */
#include "browse/Borrowing.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "browse/RecordDump.h"
#include "model/AppState.h"
#include "model/store/DocumentChange.h"
#include "model/LoanDue.h"
#include "platform/foundation/Console.h"

namespace browse {
namespace {

// Indices rather than pointers, so that the rollback can find the item again through users(). They
// hold only while no user or closet item is added before them, removed or reordered.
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
        case BorrowOutcome::TakenMeanwhile: return kTakenMeanwhileAlertTitle;
        case BorrowOutcome::GoneMeanwhile: return kGoneMeanwhileAlertTitle;
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return kNotAvailableAlertTitle;
}

BorrowOutcome borrowSelectedItem(std::optional<std::int64_t> selectedItemId, int days) {
    if (!selectedItemId) return BorrowOutcome::NotAvailable;
    BorrowOutcome outcome = BorrowOutcome::NotAvailable;
    // What a failed save must put back: the lent item's three loan fields, the borrower's list
    // (one entry longer) and currentUser's list. Nothing else changes, so nothing else is copied.
    struct Before {
        ClosetPosition position;
        std::size_t borrowerIndex;
        bool borrowed;
        std::int64_t borrowedBy;
        std::optional<std::string> due;
        std::optional<std::string> from;
        std::vector<model::Item> currentBorrowed;
    };
    std::optional<Before> before;

    const model::ChangeStatus status = model::changeUserDocument([&](bool recordsJustRead) {
        auto& users = model::users();
        auto& currentUser = model::currentUser();
        const std::int64_t borrowerId = currentUser.user_ID;
        auto position = findInClosets(users, *selectedItemId);
        if (!position) {
            outcome = recordsJustRead ? BorrowOutcome::GoneMeanwhile : BorrowOutcome::NotAvailable;
            return false;
        }
        auto& lent = users[position->ownerIndex].closet[position->itemIndex];
        // The user's own item: outcome is not set here, so the starting NotAvailable is what the
        // caller gets.
        if (users[position->ownerIndex].user_ID == borrowerId) return false;
        if (lent.borrowed) {
            outcome = recordsJustRead ? BorrowOutcome::TakenMeanwhile : BorrowOutcome::NotAvailable;
            return false;
        }
        auto borrowerIndex = findUser(users, borrowerId);
        if (!borrowerIndex) {
            outcome = BorrowOutcome::BorrowerUnknown;
            return false;
        }
        // Every refusal has to come before this point, because the move takes currentUser's list
        // away. The list is filled again below on success, or from this copy after a failed save.
        before = Before{*position,  *borrowerIndex, lent.borrowed, lent.borrowed_by,
                        lent.due,   lent.from,      std::move(currentUser.borrowed)};

        lent.borrowed = true;
        lent.borrowed_by = borrowerId;
        const model::Date today = model::today();
        // The day is read once, so the due date and the start date agree even if midnight passes
        // between them. A number of days outside the limits becomes the nearest limit.
        lent.due = model::dueDateForLoanMadeOn(today, std::clamp(days, model::kShortestLoanDays, model::kLongestLoanDays));
        lent.from = model::isoDateText(today);
        auto& borrower = users[*borrowerIndex];
        // Copied only after the loan fields are set, so the borrower's entry carries the same
        // dates and borrower as the closet item.
        borrower.borrowed.push_back(lent);
        currentUser.borrowed = borrower.borrowed;

        printUser(borrower);
        platform::print("DIFF");
        printUser(users[position->ownerIndex]);
        return true;
    });

    switch (status) {
        case model::ChangeStatus::made: return BorrowOutcome::Borrowed;
        case model::ChangeStatus::refused: return outcome;
        // Undoes the edits. Removing the last entry is right only because the loan was appended
        // and nothing has been added to that list since. Reading the noted values relies on this
        // status coming only after the callback has passed its checks.
        case model::ChangeStatus::notSaved: {
            auto& users = model::users();
            auto& lent = users[before->position.ownerIndex].closet[before->position.itemIndex];
            users[before->borrowerIndex].borrowed.pop_back();
            lent.borrowed = before->borrowed;
            lent.borrowed_by = before->borrowedBy;
            lent.due = std::move(before->due);
            lent.from = std::move(before->from);
            model::currentUser().borrowed = std::move(before->currentBorrowed);
            break;
        }
        // Nothing is put back here, but the user gets the same answer as for a failed save.
        case model::ChangeStatus::notTried: break;
    }
    platform::print("The borrow was not saved; nothing changed.");
    return BorrowOutcome::SaveFailed;
}

}  // namespace browse
