#include "model/ReturnClaim.h"

#include <vector>

#include "model/AppState.h"
#include "model/DocumentStore.h"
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
    // The claim is made on the loan as the document holds it now, not as this screen last read it.
    model::loadUserDocument();
    model::selectCurrentUser();
    auto& users = model::users();
    auto& currentUser = model::currentUser();
    const std::int64_t borrowerId = currentUser.user_ID;

    const std::vector<model::a_User> usersBefore = users;
    const model::a_User currentUserBefore = currentUser;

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
    if (claimed.empty()) return ClaimOutcome::NotBorrowed;
    for (model::Item* item : claimed) item->return_claimed = true;
    model::selectCurrentUser();

    if (!model::saveUserDocument("search", false)) {
        users = usersBefore;
        currentUser = currentUserBefore;
        platform::print("The return was not saved; nothing changed.");
        return ClaimOutcome::SaveFailed;
    }
    return ClaimOutcome::Claimed;
}

}  // namespace model
