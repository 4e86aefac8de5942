#pragma once

// The due lines of the closet's cells and of the borrowed item's detail screen. An item with a
// usable due date (model::daysUntilDue) shows the real time left; any other shows the fixed
// line it always had, which is also what a loan made today reads on the borrower's side.

#include <optional>
#include <string>
#include <string_view>

namespace closet {

inline constexpr std::string_view kNotBorrowedText = "Not borrowed";
// The fixed lines, shown when the item carries no due date.
inline constexpr std::string_view kBorrowingCellFixedDue = "Due in 10 days";
inline constexpr std::string_view kLendingCellFixedDue = "1 day left";
inline constexpr std::string_view kDetailFixedDaysLeft = "10 days left";

struct DueLine {
    std::string text;
    bool overdue = false;  // drawn in the due line's dark red

    bool operator==(const DueLine&) const = default;
};

// Once the borrower has said a lent item is back, the due lines say that instead: the time
// left means nothing while the item waits for its owner's word.
// The tiles' line is short (a half-width tile on a phone): the detail screens and the news name
// the people. Lending tab (the owner's tile): the detail it opens has the Confirm.
inline constexpr std::string_view kLendingCellClaimedText = "Confirm it's back";
// The borrowed item's detail screen, above the note that names whom it waits for.
inline constexpr std::string_view kDetailClaimedText = "Returned";
// Borrowing tab: the owner is yet to confirm it.
inline constexpr std::string_view kBorrowingCellClaimedText = "Returned \u2014 waiting";

// Borrowing tab: "Due in 7 days", "Due tomorrow", "Due today", "Overdue by 2 days".
DueLine borrowingCellDueLine(std::optional<int> daysLeft);
// Lending tab, for an item that is out: "7 days left", "1 day left", "0 days left", "Overdue".
std::string lendingCellDueText(std::optional<int> daysLeft);
// The borrowed item's detail screen: "7 days left", "Overdue by 2 days".
std::string detailDaysLeftText(std::optional<int> daysLeft);

}  // namespace closet
