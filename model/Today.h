#pragma once

// The calendar day the app lives in, and the ISO form ("2026-12-26") dates take in the user
// document.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace model {

using Date = std::chrono::year_month_day;

// The local date. The environment variable LENDROBE_TODAY=YYYY-MM-DD replaces it (tests and
// demonstrations); a value that is not such a date is reported once on standard error and the
// local date is used.
Date today();

// Reads exactly "YYYY-MM-DD" naming a real day (years 0001 to 9999); nothing for anything else.
std::optional<Date> parseIsoDate(std::string_view text);

// "YYYY-MM-DD", the form parseIsoDate reads.
std::string isoDateText(Date date);

// Whole days from `from` to `to`: negative when `to` is earlier.
int daysBetween(Date from, Date to);

}  // namespace model
