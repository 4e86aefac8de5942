/*
 * Converts between dates and their YYYY-MM-DD text, counts the days between two dates, and decides
 * which day is today. The LENDROBE_TODAY environment variable sets the day when it holds a date
 * the parser accepts; otherwise the local clock does.
 */
#include "model/Today.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace model {
namespace {

Date localDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0.
    return Date{std::chrono::year{local.tm_year + 1900},
                std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Checks nothing itself: the caller must pass digits only, few enough to fit an int.
int digitsValue(std::string_view text) {
    int value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

std::optional<Date> parseIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (!isDigit(text[i])) return std::nullopt;
    }
    const int year = digitsValue(text.substr(0, 4));
    // Chrono counts year 0 as valid, so ok() below would let it through.
    if (year == 0) return std::nullopt;
    const Date date{std::chrono::year{year},
                    std::chrono::month{static_cast<unsigned>(digitsValue(text.substr(5, 2)))},
                    std::chrono::day{static_cast<unsigned>(digitsValue(text.substr(8, 2)))}};
    // Catches well-formed text that names no real day, such as "2026-02-30".
    if (!date.ok()) return std::nullopt;
    return date;
}

std::string isoDateText(Date date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

int daysBetween(Date from, Date to) {
    // Negative when `to` is the earlier day; 2026-12-26 to 2027-01-05 gives 10.
    return static_cast<int>((std::chrono::sys_days{to} - std::chrono::sys_days{from}).count());
}

// Read on every call, so a test can move the day between two screens.
Date today() {
    const char* override = std::getenv("LENDROBE_TODAY");
    if (!override || !*override) return localDate();
    if (auto date = parseIsoDate(override)) return *date;
    static std::once_flag warned;
    // The variable is read on each call, so without the flag a bad value would repeat the warning
    // every time.
    std::call_once(warned, [override] {
        std::fprintf(stderr, "LENDROBE_TODAY=\"%s\" is not a date written YYYY-MM-DD; using the local date.\n",
                     override);
    });
    return localDate();
}

}  // namespace model
