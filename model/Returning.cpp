#include "model/Returning.h"

#include <algorithm>
#include <vector>

#include "model/AppState.h"
#include "model/store/DocumentChange.h"
#include "model/store/DocumentStore.h"
#include "model/LoanHistory.h"
#include "model/Today.h"
#include "platform/foundation/Console.h"

namespace model {
namespace {

struct EndedLoan {
    std::int64_t borrower;
    std::int64_t owner;
    model::Item item;  // as it was while lent
};

// Takes the item back in every closet of the owner that lends it; the borrowers it was lent to.
std::vector<EndedLoan> takeBack(std::vector<model::a_User>& users, std::int64_t ownerId,
                                std::int64_t itemId) {
    std::vector<EndedLoan> ended;
    for (auto& user : users) {
        if (user.user_ID != ownerId) continue;
        for (auto& item : user.closet) {
            if (item.item_id != itemId || !item.borrowed) continue;
            ended.push_back({item.borrowed_by, item.owner, item});
            // The owner's side of the loan is kept in this entry's history.
            const model::LoanRecord lent =
                model::endedLoanRecord(item, model::kLentRole, item.borrowed_by, model::today());
            if (!user.history) user.history.emplace();
            user.history->push_back(lent);
            item.borrowed = false;
            item.borrowed_by = 0;
            item.due.reset();
            item.from.reset();
            item.return_claimed.reset();  // the borrower's word that it is back is settled now
        }
    }
    return ended;
}

void removeBorrowedCopies(std::vector<model::a_User>& users, const EndedLoan& loan, std::int64_t itemId) {
    for (auto& user : users) {
        if (user.user_ID != loan.borrower) continue;
        if (!user.history) user.history.emplace();
        user.history->push_back(model::endedLoanRecord(loan.item, model::kBorrowedRole, loan.owner, model::today()));
        std::erase_if(user.borrowed, [&](const model::Item& copy) {
            return copy.item_id == itemId && copy.owner == loan.owner;
        });
    }
}

}  // namespace

bool endLoanIn(std::vector<model::a_User>& users, std::int64_t ownerId, std::int64_t itemId) {
    const std::vector<EndedLoan> ended = takeBack(users, ownerId, itemId);
    for (const EndedLoan& loan : ended) removeBorrowedCopies(users, loan, itemId);
    return !ended.empty();
}

ReturnOutcome markReturned(std::int64_t itemId) {
    // Kept whole so a failed save puts back exactly what was there.
    std::vector<model::a_User> usersBefore;
    model::a_User currentUserBefore;

    const model::ChangeStatus status = model::changeUserDocument([&](bool) {
        auto& users = model::users();
        usersBefore = users;
        currentUserBefore = model::currentUser();
        if (!endLoanIn(users, model::currentUser().user_ID, itemId)) return false;
        model::selectCurrentUser();
        return true;
    });

    switch (status) {
        case model::ChangeStatus::made: return ReturnOutcome::Returned;
        case model::ChangeStatus::refused: return ReturnOutcome::NotLent;
        case model::ChangeStatus::notSaved:
            model::users() = std::move(usersBefore);
            model::currentUser() = std::move(currentUserBefore);
            break;
        case model::ChangeStatus::notTried: break;
    }
    platform::print("The return was not saved; nothing changed.");
    return ReturnOutcome::SaveFailed;
}

}  // namespace model
