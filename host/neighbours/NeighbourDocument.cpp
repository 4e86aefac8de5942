/*
 * Adds a neighbour to the stored document, takes a neighbour's items at home out of it, and ends
 * loans that nobody can confirm. Each operation holds documentMutex for its whole run and hands
 * changeDocument a lambda that edits model::users() in place and returns whether there is
 * something to save. Because the list in memory is edited before the outcome of the save is known,
 * each operation undoes its own edit when the save fails. Withdrawing and ending claims need an
 * empty `refusal` on entry, since its text is what tells a failure from having had nothing to do.
 */
#include "host/neighbours/NeighbourDocument.h"

#include <algorithm>
#include <mutex>

#include "model/AppState.h"
#include "model/Returning.h"
#include "model/store/DocumentChange.h"
#include "model/store/DocumentStore.h"
#include "platform/foundation/Console.h"

namespace host::neighbours {
namespace {

constexpr char kNotSaved[] = "The change could not be saved on this computer. Please try again.";
constexpr char kNotTried[] =
    "The document of this Lendrobe cannot be changed just now, so nothing was changed. Please try again; "
    "the person who runs it can check it with \"lendrobe check\".";
constexpr char kNoDocument[] = "This Lendrobe has no document to add people to.";

// The gateway's users() is its own: nothing else in this process reads it, but the channels of
// several apps may ask at once.
std::mutex& documentMutex() {
    static std::mutex mutex;
    return mutex;
}

// Runs `change` as a read-modify-write of the document under its lock; true when it was made.
// A document that does not read (edited by hand, half copied) is never written over.
bool changeDocument(const std::function<bool()>& change, std::string& refusal) {
    if (!model::userDocumentLocation()) {
        refusal = kNoDocument;
        return false;
    }
    const model::ChangeStatus status = model::changeUserDocument([&](bool) { return change(); });
    platform::flushConsole();
    switch (status) {
        case model::ChangeStatus::made: return true;
        // `refusal` keeps what the lambda wrote there. It stays empty when the lambda merely found
        // nothing to change, and the callers rely on that difference.
        case model::ChangeStatus::refused: break;
        case model::ChangeStatus::notSaved: refusal = kNotSaved; break;
        case model::ChangeStatus::notTried: refusal = kNotTried; break;
    }
    return false;
}

}  // namespace

std::optional<std::int64_t> addNeighbour(const std::string& name,
                                         const std::function<bool(std::int64_t, std::string&)>& beforeSave,
                                         std::string& refusal) {
    std::lock_guard lock(documentMutex());
    std::int64_t added = 0;
    const bool made = changeDocument(
        [&] {
            auto& users = model::users();
            // The new id is one above the highest in use, counting kStarterUserId as used: an
            // empty list gives 124, and ids 123 and 130 give 131. The gap at 124 is not filled.
            std::int64_t next = kStarterUserId;
            for (const auto& user : users) next = std::max(next, user.user_ID);
            ++next;
            // Asked before the push, so a refusal here leaves `added` at 0 and there is no user to
            // take out afterwards.
            if (!beforeSave(next, refusal)) return false;
            model::a_User user;
            user.user_ID = next;
            user.owner = name;
            user.distance = model::kDefaultDistance;
            users.push_back(std::move(user));
            added = next;
            return true;
        },
        refusal);
    if (!made) {
        // A save that failed leaves the new user only in memory: taken out again.
        if (added) std::erase_if(model::users(), [&](const model::a_User& user) { return user.user_ID == added; });
        return std::nullopt;
    }
    return added;
}

bool withdrawNeighbourItems(std::int64_t userId, std::string& refusal) {
    std::lock_guard lock(documentMutex());
    // Stays empty when the lambda never ran, for instance because there is no document; then there
    // is nothing to put back.
    std::optional<std::vector<model::a_User>> before;
    const bool made = changeDocument(
        [&] {
            auto& users = model::users();
            before = users;
            bool changed = false;
            for (auto& user : users) {
                if (user.user_ID != userId) continue;
                changed |= std::erase_if(user.closet, [](const model::Item& item) { return !item.borrowed; }) > 0;
            }
            return changed;
        },
        refusal);
    if (made || refusal.empty()) return true;  // made, or nothing was at home
    if (before) model::users() = std::move(*before);
    return false;
}

std::vector<EndedClaim> endUnconfirmableClaims(const std::function<bool(std::int64_t)>& canConfirm,
                                               const std::function<bool(std::int64_t)>& wasRemoved,
                                               std::string& refusal) {
    std::lock_guard lock(documentMutex());
    std::optional<std::vector<model::a_User>> before;
    std::vector<EndedClaim> ended;
    const bool made = changeDocument(
        [&] {
            auto& users = model::users();
            before = users;
            ended.clear();
            // Claims are gathered first and ended in a second pass, so no closet is changed while
            // it is being walked.
            for (const auto& user : users) {
                if (canConfirm(user.user_ID)) continue;
                for (const auto& item : user.closet) {
                    if (item.borrowed && item.return_claimed.value_or(false)) {
                        ended.push_back({item.item_id, user.user_ID, item.borrowed_by});
                    }
                }
            }
            for (const EndedClaim& claim : ended) {
                model::endLoanIn(users, claim.owner, claim.itemId);
                if (!wasRemoved(claim.owner)) continue;
                for (auto& user : users) {
                    if (user.user_ID != claim.owner) continue;
                    // Matching the id alone would not do: `!item.borrowed` keeps the item in the
                    // closet if it is still marked as lent after the loan was to end.
                    std::erase_if(user.closet, [&](const model::Item& item) {
                        return item.item_id == claim.itemId && !item.borrowed;
                    });
                }
            }
            return !ended.empty();
        },
        refusal);
    if (made) return ended;
    // An empty `refusal` means that no claim was found, so the list was not edited and the copy
    // can be dropped.
    if (before && !refusal.empty()) model::users() = std::move(*before);
    return {};
}

}  // namespace host::neighbours
