/*
 * Turns users into an indented JSON document by appending straight to one string, with no tree of
 * values in between. encodeUsers sums a size estimate, reserves once, then calls appendEncodedUser
 * for each user; that function writes the user's own fields and hands its two item lists to
 * appendItems and appendItem. The small append helpers hold no state: the growing string is all
 * they share, so the order of the calls is the order of the text. A user with a non-finite price
 * or with text that is not UTF-8 is refused, and one refusal fails the whole document.
 */
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "model/UserCodec.h"
#include "platform/json/JsonString.h"

namespace model {
namespace {

// The document's shape is fixed (array > user > list > item), so every key line is a constant
// with its indentation built in.
constexpr std::string_view kItemOpen = "\n      {";
constexpr std::string_view kItemClose = "\n      }";
// Four spaces put the bracket level with the user's keys. Item lists and the history both end with
// it.
constexpr std::string_view kListClose = "\n    ]";

void appendString(std::string& out, std::string_view text) {
    platform::appendJsonString(out, text, platform::JsonEscaping::Minimal);
}

void appendInteger(std::string& out, std::int64_t value) {
    char buffer[24];
    // The result's error code can go unread: the longest 64-bit value, -9223372036854775808, takes
    // 20 characters, so 24 are enough.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Shortest digits that read back to the same double; a whole value keeps a ".0" so every
// reader sees a fractional-kind number.
void appendDouble(std::string& out, double value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating null, so the length has to come from the end pointer.
    std::string_view digits(buffer, static_cast<std::size_t>(result.ptr - buffer));
    out.append(digits);
    // 3 comes out as "3" and becomes "3.0", while 2.5 and 1e+22 already hold a '.' or an 'e' and
    // stay as they are. An infinity or NaN would turn into text that is not JSON, such as "inf.0",
    // so allPricesFinite has to run before this.
    if (digits.find_first_of(".e") == std::string_view::npos) out.append(".0");
}

void appendItem(std::string& out, const Item& item) {
    out.append(kItemOpen);
    out.append("\n        \"item_id\": ");
    appendInteger(out, item.item_id);
    out.append(",\n        \"name\": ");
    appendString(out, item.name);
    out.append(",\n        \"owner\": ");
    appendInteger(out, item.owner);
    out.append(item.borrowed ? ",\n        \"borrowed\": true" : ",\n        \"borrowed\": false");
    out.append(",\n        \"borrowed_by\": ");
    appendInteger(out, item.borrowed_by);
    out.append(",\n        \"image\": ");
    appendString(out, item.image);
    out.append(",\n        \"color\": ");
    appendString(out, item.color);
    out.append(",\n        \"size\": ");
    appendString(out, item.size);
    out.append(",\n        \"price\": ");
    appendDouble(out, item.price);
    out.append(",\n        \"category\": ");
    appendString(out, item.category);
    out.append(",\n        \"distance\": ");
    appendString(out, item.distance);
    // Last and only when present: a document without due dates is written as before.
    if (item.due) {
        out.append(",\n        \"due\": ");
        appendString(out, *item.due);
    }
    // Absent and empty differ: without a value the key is left out, while an empty string or an
    // empty photo list still writes its key.
    if (item.from) {
        out.append(",\n        \"from\": ");
        appendString(out, *item.from);
    }
    if (item.description) {
        out.append(",\n        \"description\": ");
        appendString(out, *item.description);
    }
    if (item.photos) {
        out.append(",\n        \"photos\": [");
        for (std::size_t i = 0; i < item.photos->size(); ++i) {
            if (i > 0) out.append(", ");
            appendString(out, (*item.photos)[i]);
        }
        out.append("]");
    }
    // Three states reach the document: no key, true and false. The outer test asks whether there
    // is a value, the dereference below reads it.
    if (item.return_claimed) {
        out.append(*item.return_claimed ? ",\n        \"return_claimed\": true"
                                        : ",\n        \"return_claimed\": false");
    }
    out.append(kItemClose);
}

void appendItems(std::string& out, const std::vector<Item>& items) {
    // An empty list stays on one line as "[]"; the path below would put the closing bracket on a
    // line of its own.
    if (items.empty()) {
        out.append("[]");
        return;
    }
    out.push_back('[');
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The comma goes before every item but the first. The line break after it comes from
        // kItemOpen, so none is added here.
        if (i > 0) out.push_back(',');
        appendItem(out, items[i]);
    }
    out.append(kListClose);
}

std::size_t photosSize(const std::optional<std::vector<std::string>>& photos) {
    if (!photos) return 0;
    // 20 bytes for the key and brackets, then 8 a photo for quotes and separator: two photos of 10
    // bytes count as 20 + 18 + 18 = 56.
    std::size_t size = 20;
    for (const std::string& photo : *photos) size += photo.size() + 8;
    return size;
}

// JSON has no spelling for infinity or NaN. Every price that gets written has to be covered here,
// so a new double field needs its own check.
bool allPricesFinite(const a_User& user) {
    // The braces hold pointers, so the loop visits both lists without copying them.
    for (const auto* list : {&user.borrowed, &user.closet}) {
        for (const auto& item : *list) {
            if (!std::isfinite(item.price)) return false;
        }
    }
    if (user.history) {
        for (const LoanRecord& loan : *user.history) {
            if (!std::isfinite(loan.price)) return false;
        }
    }
    return true;
}

// Room for a user's text up front (escapes aside), so the buffer never moves while growing.
std::size_t estimatedSize(const a_User& user) {
    // Keys, indentation and punctuation take 256 bytes, the four numbers up to 70: an estimate
    // below the text makes the buffer move (a copy into fresh memory) part way through.
    constexpr std::size_t kItemFrame = 320;
    constexpr std::size_t kUserFrame = 120;
    std::size_t size = kUserFrame + user.profPic.size() + user.owner.size() + user.distance.size() +
                       (user.saved ? user.saved->size() * 21 + 16 : 0);
    if (user.history) {
        for (const LoanRecord& loan : *user.history) size += kItemFrame + loan.name.size() + loan.role.size();
    }
    for (const auto* list : {&user.borrowed, &user.closet}) {
        for (const auto& item : *list) {
            size += kItemFrame + item.name.size() + item.image.size() + item.color.size() + item.size.size() +
                    item.category.size() + item.distance.size() + (item.due ? item.due->size() + 20 : 0) +
                    (item.from ? item.from->size() + 20 : 0) +
                    (item.description ? item.description->size() + 30 : 0) + photosSize(item.photos) +
                    (item.return_claimed ? 32 : 0);
        }
    }
    return size;
}

}  // namespace

// Appends one user after whatever the string already holds. On false the string has its earlier
// contents again: the price check comes before the first append, and the UTF-8 check cuts back
// what was added.
bool appendEncodedUser(std::string& out, const a_User& user) {
    if (!allPricesFinite(user)) return false;
    // Marks where this user begins, both for the check at the end and for undoing the append.
    const std::size_t start = out.size();
    out.append(kUserOpen);
    out.append("\n    \"user_ID\": ");
    appendInteger(out, user.user_ID);
    out.append(",\n    \"profPic\": ");
    appendString(out, user.profPic);
    out.append(",\n    \"owner\": ");
    appendString(out, user.owner);
    out.append(",\n    \"distance\": ");
    appendString(out, user.distance);
    out.append(",\n    \"borrowed\": ");
    appendItems(out, user.borrowed);
    out.append(",\n    \"closet\": ");
    appendItems(out, user.closet);
    if (user.saved) {
        out.append(",\n    \"saved\": [");
        for (std::size_t i = 0; i < user.saved->size(); ++i) {
            if (i > 0) out.append(", ");
            appendInteger(out, (*user.saved)[i]);
        }
        out.push_back(']');
    }
    if (user.history) {
        out.append(",\n    \"history\": ");
        // With no loans the loop below never runs, so both brackets must be written here.
        // Otherwise the first pass opens the list and the last one closes it.
        if (user.history->empty()) out.append("[]");
        for (std::size_t i = 0; i < user.history->size(); ++i) {
            const LoanRecord& loan = (*user.history)[i];
            out.append(i == 0 ? "[" : ",");
            out.append(kItemOpen);
            out.append("\n        \"item_id\": ");
            appendInteger(out, loan.item_id);
            out.append(",\n        \"name\": ");
            appendString(out, loan.name);
            out.append(",\n        \"role\": ");
            appendString(out, loan.role);
            out.append(",\n        \"other\": ");
            appendInteger(out, loan.other);
            out.append(",\n        \"from\": ");
            appendString(out, loan.from);
            out.append(",\n        \"to\": ");
            appendString(out, loan.to);
            out.append(",\n        \"price\": ");
            appendDouble(out, loan.price);
            out.append(kItemClose);
            if (i + 1 == user.history->size()) out.append(kListClose);
        }
    }
    out.append(kUserClose);
    // A text that is not UTF-8 would make the document unreadable: refuse to produce it.
    if (!platform::isValidUtf8(std::string_view(out).substr(start))) {
        out.resize(start);
        return false;
    }
    return true;
}

// Makes the estimate reachable from outside, as estimatedSize itself is local to this source file.
std::size_t encodedSizeEstimate(const a_User& user) { return estimatedSize(user); }

// Gives the complete document or nothing: text already built for earlier users is dropped when a
// later one is refused.
std::optional<std::string> encodeUsers(const std::vector<a_User>& users) {
    if (users.empty()) return std::string(kEmptyDocument);
    std::string out;
    std::size_t size = kDocumentFrame;
    // This pass has to come before the first append, so that a single reservation covers all
    // users.
    for (const a_User& user : users) size += estimatedSize(user);
    out.reserve(size);
    out.append(kDocumentOpen);
    for (std::size_t i = 0; i < users.size(); ++i) {
        // Written between users only, so three users get two separators.
        if (i > 0) out.append(kUserSeparator);
        if (!appendEncodedUser(out, users[i])) return std::nullopt;
    }
    out.append(kDocumentClose);
    return out;
}

}  // namespace model
