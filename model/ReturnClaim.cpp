#include "model/ReturnClaim.h"

#include <vector>

#include "model/AppState.h"
#include "model/store/DocumentChange.h"
#include "model/store/DocumentStore.h"
#include "platform/foundation/Console.h"

namespace model {
namespace {

// The owner's entry of the loan of this copy to `borrowerId`, or null when it is not lent so.
model::Item* lendingEntry(std::vector<model::a_User>& users, const model::Item& copy, std::int64_t borrowerId) {
    model::Item* found = nullptr;
    for (auto& user : users) {
        if (user.user_ID != copy.owner) continue;
        for (auto& item : user.closet) {
            if (item.item_id == copy.item_id && item.borrowed && item.borrowed_by == borrowerId) found = &item;
        }
    }
    return found;
}

}  // namespace

ClaimOutcome claimReturned(std::int64_t itemId) {
    std::vector<model::a_User> usersBefore;
    model::a_User currentUserBefore;
    // The claim is made on the loan as the document holds it now, not as this screen last read it:
    // the change reads the records again when another person's app changed the file.
    const ChangeStatus status = changeUserDocument([&](bool) {
        auto& users = model::users();
        const std::int64_t borrowerId = model::currentUser().user_ID;
        std::vector<model::Item*> claimed;
        for (auto& user : users) {
            if (user.user_ID != borrowerId) continue;
            for (auto& copy : user.borrowed) {
                if (copy.item_id != itemId) continue;
                model::Item* lent = lendingEntry(users, copy, borrowerId);
                if (!lent) continue;
                claimed.push_back(&copy);
                claimed.push_back(lent);
            }
        }
        if (claimed.empty()) return false;
        usersBefore = users;
        currentUserBefore = model::currentUser();
        for (model::Item* item : claimed) item->return_claimed = true;
        model::selectCurrentUser();
        return true;
    });
    switch (status) {
        case ChangeStatus::made: return ClaimOutcome::Claimed;
        case ChangeStatus::refused: return ClaimOutcome::NotBorrowed;
        case ChangeStatus::notSaved:
            model::users() = std::move(usersBefore);
            model::currentUser() = std::move(currentUserBefore);
            break;
        case ChangeStatus::notTried: break;
    }
    platform::print("The return was not saved; nothing changed.");
    return ClaimOutcome::SaveFailed;
}

}  // namespace model
