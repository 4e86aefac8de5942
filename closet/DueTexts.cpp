/*
 * Turns a count of days left into the closet's due lines: no value gives the fixed line, a
 * negative count means overdue, and zero or more is time still left.
 */
#include "closet/DueTexts.h"

#include "model/LoanDue.h"

namespace closet {

DueLine borrowingCellDueLine(std::optional<int> daysLeft) {
    if (!daysLeft) return {std::string(kBorrowingCellFixedDue), false};
    const int days = *daysLeft;
    // The sign is flipped for the text, so -2 reads as two days overdue; of these branches only
    // this one sets the overdue flag.
    if (days < 0) return {"Overdue by " + model::daysText(-days), true};
    if (days == 0) return {"Due today", false};
    if (days == 1) return {"Due tomorrow", false};
    return {"Due in " + model::daysText(days), false};
}

std::string lendingCellDueText(std::optional<int> daysLeft) {
    if (!daysLeft) return std::string(kLendingCellFixedDue);
    if (*daysLeft < 0) return "Overdue";
    return model::daysText(*daysLeft) + " left";
}

std::string detailDaysLeftText(std::optional<int> daysLeft) {
    if (!daysLeft) return std::string(kDetailFixedDaysLeft);
    if (*daysLeft < 0) return "Overdue by " + model::daysText(-*daysLeft);
    return model::daysText(*daysLeft) + " left";
}

}  // namespace closet
