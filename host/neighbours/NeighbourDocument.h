#pragma once

// The gateway's own changes to the one document: a new neighbour, a removed one. Every
// person's app changes the same file; these are read-modify-writes under the document's lock
// (model/DocumentChange.h), as the apps' own changes are.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace host::neighbours {

inline constexpr std::int64_t kStarterUserId = 123;

// Adds a user named `name` with the next free user_ID, the default distance and nothing in
// their closet or borrowed. `beforeSave(id)` runs with the id chosen, before the document is
// written: false (with `refusal` set) leaves the document as it was. Returns the id, or
// nothing with a sentence in `refusal`.
std::optional<std::int64_t> addNeighbour(const std::string& name,
                                         const std::function<bool(std::int64_t, std::string&)>& beforeSave,
                                         std::string& refusal);

// Takes out of `userId`'s closet every item that is at home: nobody can borrow them any more.
// Items they have lent out stay until they come back, so the borrowers still see their loans;
// what they have borrowed stays with its owners. False with a sentence when it could not save.
bool withdrawNeighbourItems(std::int64_t userId, std::string& refusal);

// A loan ended for want of anyone to confirm it.
struct EndedClaim {
    std::int64_t itemId = 0;
    std::int64_t owner = 0;
    std::int64_t borrower = 0;
};

// Ends every loan whose borrower says the item is back while its owner can never confirm it:
// `canConfirm(owner)` is false (nobody can log in as them). The borrower's word is all there
// is, so the loan ends as the owner's Mark returned ends it. The item of an owner who was
// removed (`wasRemoved(owner)`) then leaves their closet, as their items at home did at the
// removal; anyone else's stays at home. Empty when nothing was waiting or it could not save
// (then with a sentence in `refusal`).
std::vector<EndedClaim> endUnconfirmableClaims(const std::function<bool(std::int64_t)>& canConfirm,
                                               const std::function<bool(std::int64_t)>& wasRemoved,
                                               std::string& refusal);

}  // namespace host::neighbours
