#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/LoanDue.h"

namespace browse {

enum class BorrowOutcome {
    // The item is marked borrowed in its owner's closet with the day the loan began and its due
    // date (the chosen number of days from today), copied into the borrower's list in users() and currentUser(), and the document
    // is written.
    Borrowed,
    // No closet holds the item, it is already lent out, or it is in the current user's own
    // closet. Nothing changed, nothing written.
    NotAvailable,
    // users() has no entry for the current user, so there is nobody to record the loan
    // against. Nothing changed, nothing written.
    BorrowerUnknown,
    // The document could not be written (or its lock was not had in time); users() and
    // currentUser() are as they were before.
    SaveFailed,
    // Another app lent the item out (or its owner took it away) since this app last read the
    // document: the records are read again and the borrow refused. Nothing written.
    TakenMeanwhile,
    GoneMeanwhile,
};

inline constexpr std::string_view kBorrowedAlertTitle =
    "You borrowed an item! Go check out your closet.";
inline constexpr std::string_view kNotAvailableAlertTitle = "This item is not available to borrow.";
inline constexpr std::string_view kBorrowerUnknownAlertTitle =
    "Your profile could not be found, so the item cannot be borrowed.";
inline constexpr std::string_view kSaveFailedAlertTitle =
    "Your borrow could not be saved. Please try again.";

inline constexpr std::string_view kTakenMeanwhileAlertTitle = "Someone has just borrowed this.";
inline constexpr std::string_view kGoneMeanwhileAlertTitle = "Its owner has just taken this item away.";

// The title of the alert the detail screen shows after a borrow.
std::string_view alertTitleFor(BorrowOutcome outcome);

// Borrows the item with this item_id (the selected catalogue item's "item_id"; nothing when it
// has none) for currentUser(), prints the borrower's entry, "DIFF" and the owner's entry, and
// writes the document "search"."json". The loan lasts `days` days, held to
// model::kShortestLoanDays .. model::kLongestLoanDays.
BorrowOutcome borrowSelectedItem(std::optional<std::int64_t> selectedItemId, int days = model::kLoanDays);

}  // namespace browse
