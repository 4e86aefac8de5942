#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/Records.h"

namespace model {

enum class ReturnOutcome {
    // The loan is over: the owner's item is at home again (not borrowed, borrowed_by 0, no due
    // date, no claim that it is back), the borrower's copies are gone, currentUser() is reselected, the document written.
    Returned,
    // The current user's closet holds no lent-out item with this id. Nothing changed.
    NotLent,
    // The document could not be written; users() and currentUser() are as they were before.
    SaveFailed,
};

inline constexpr std::string_view kNotLentAlertTitle = "This item is not lent out.";
inline constexpr std::string_view kReturnSaveFailedAlertTitle =
    "The return could not be saved. Please try again.";

// Ends the loan of the current user's item with this id, as its owner: every entry of the
// current user that lends it takes it back, and every copy of it (same id and owner) leaves
// the borrower's borrowed list. A borrower who is no longer in the document changes nothing
// on the owner's side: the loan still ends.
ReturnOutcome markReturned(std::int64_t itemId);

// The same end of a loan on `users` alone, for the owner `ownerId` whoever runs it: nothing is
// selected or saved. False when that owner lends no item with this id.
bool endLoanIn(std::vector<model::a_User>& users, std::int64_t ownerId, std::int64_t itemId);

}  // namespace model
