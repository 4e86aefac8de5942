/*
 * Keeps the signed-in user's saved ids the same in currentUser() and in the matching entries of
 * users(). A toggle edits both inside changeUserDocument and puts both back from copies when the
 * write fails. The pruning pass works on whatever users it is handed and saves nothing itself.
 */
#include "model/SavedItems.h"

#include <algorithm>
#include <unordered_set>

#include "model/AppState.h"
#include "model/store/DocumentChange.h"
#include "platform/foundation/Console.h"

namespace model {

bool isSaved(std::int64_t itemId) {
    const auto& saved = currentUser().saved;
    return saved && std::find(saved->begin(), saved->end(), itemId) != saved->end();
}

std::vector<std::int64_t> savedIDs() { return currentUser().saved.value_or(std::vector<std::int64_t>{}); }

SaveToggle toggleSaved(std::int64_t itemId) {
    bool wasSaved = false;
    std::vector<a_User> usersBefore;
    a_User currentBefore;
    const ChangeStatus status = changeUserDocument([&](bool) {
        auto& all = users();
        a_User& current = currentUser();
        // Read before the loop, which rewrites current.saved, so that every matching entry goes
        // the same way.
        wasSaved = isSaved(itemId);
        bool found = false;
        for (a_User& user : all) {
            if (user.user_ID != current.user_ID) continue;
            // The copies are taken once, at the first match, while nothing is altered yet.
            if (!found) {
                usersBefore = all;
                currentBefore = current;
            }
            found = true;
            std::vector<std::int64_t> ids = user.saved.value_or(std::vector<std::int64_t>{});
            // Erasing first leaves no duplicate; forgetting 7 from {7} stores an empty list, not
            // an absent one.
            std::erase(ids, itemId);
            if (!wasSaved) ids.push_back(itemId);
            user.saved = std::move(ids);
            current.saved = user.saved;
        }
        return found;
    });
    switch (status) {
        case ChangeStatus::made: return wasSaved ? SaveToggle::Forgotten : SaveToggle::Saved;
        case ChangeStatus::refused: return SaveToggle::NoUser;
        case ChangeStatus::notSaved:
            users() = std::move(usersBefore);
            currentUser() = std::move(currentBefore);
            break;
        case ChangeStatus::notTried: break;
    }
    platform::print("The saved items were not written; nothing changed.");
    return SaveToggle::SaveFailed;
}

bool dropGoneSavedItems(std::vector<a_User>& all) {
    bool anySaved = false;
    for (const a_User& user : all) anySaved = anySaved || (user.saved && !user.saved->empty());
    if (!anySaved) return false;
    std::unordered_set<std::int64_t> present;
    for (const a_User& user : all) {
        for (const Item& item : user.closet) present.insert(item.item_id);
    }
    bool dropped = false;
    for (a_User& user : all) {
        // erase_if stands left of the || so that each list is pruned even once dropped is true.
        if (user.saved) dropped = std::erase_if(*user.saved, [&](std::int64_t id) { return !present.contains(id); }) > 0 || dropped;
    }
    return dropped;
}

}  // namespace model
