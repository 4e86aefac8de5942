#pragma once

#include <cstdint>
#include <string_view>

namespace model {

enum class ClaimOutcome {
    // The borrower's copies and the owner's entry say the item is back, waiting for the owner
    // to confirm; currentUser() is reselected and the document written.
    Claimed,
    // The current user has no borrowed copy of this item, or its owner no longer lends it to
    // them (they took it back meanwhile). Nothing changed.
    NotBorrowed,
    // The document could not be written; users() and currentUser() are as they were before.
    SaveFailed,
};

inline constexpr std::string_view kNotBorrowedAlertTitle = "This item is no longer lent to you.";
inline constexpr std::string_view kClaimSaveFailedAlertTitle =
    "Your return could not be saved. Please try again.";

// The borrower says the item with this id is back with its owner: the claim is written on
// every borrowed copy of the current user with that id and on the owner's entry that lends it
// to them, from the document as it is now (another person's app may have changed it). The
// loan itself goes on until the owner confirms (markReturned), which also ends the claim.
ClaimOutcome claimReturned(std::int64_t itemId);

}  // namespace model
