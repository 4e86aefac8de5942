#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace model {

// One piece of clothing that somebody lends. Fields in the document's key order.
struct Item {
    std::int64_t item_id = 0;
    std::string name;
    std::int64_t owner = 0;  // the owner's user_ID
    bool borrowed = false;
    std::int64_t borrowed_by = 0;  // the borrower's user_ID; meaningful while borrowed
    std::string image;             // catalogue image name, or the file URL text of a saved photo
    std::string color;
    std::string size;
    double price = 0.0;  // per day
    std::string category;
    std::string distance;
    // The day a loan made in the app ends, as the document writes it ("2026-12-26"). Absent on
    // items at home and on loans from before due dates; kept as read, date or not, so a
    // document is written back as it came (see LoanDue.h for how screens read it).
    std::optional<std::string> due;
    // The day that loan began, written beside "due" by the same borrow; kept as read, as "due"
    // is. Loans from before it was written have none.
    std::optional<std::string> from = std::nullopt;  // a default, so records built without it are whole
    // What the owner says about the item (fabric, fit, condition, care). Absent on items that
    // have none, so a document without descriptions is written back as it came.
    std::optional<std::string> description = std::nullopt;
    // The item's further photos, after the one in `image`, as image references in the order the
    // owner put them. Absent on items that have one photo, so such documents stay as they came.
    std::optional<std::vector<std::string>> photos = std::nullopt;
    // The borrower has said the item is back with its owner, who has yet to confirm it (true).
    // Written on the owner's entry and the borrower's copy alike; only a lent-out item can carry
    // it, and it goes when the loan ends. Absent otherwise, so documents without it stay as
    // they came.
    std::optional<bool> return_claimed = std::nullopt;

    bool operator==(const Item&) const = default;
};

// One loan that has ended, as the people on both sides keep it: the item, whether this user
// lent it or borrowed it, the other person, the days it began and ended ("YYYY-MM-DD"), and
// the price per day it went for.
struct LoanRecord {
    std::int64_t item_id = 0;
    std::string name;
    std::string role;  // "lent" or "borrowed"
    std::int64_t other = 0;  // the other person's user_ID
    std::string from;
    std::string to;
    double price = 0.0;

    bool operator==(const LoanRecord&) const = default;
};

// A person, with the items they own (closet) and the items they have borrowed.
struct a_User {
    std::int64_t user_ID = 0;
    std::string profPic;
    std::string owner;  // display name
    std::string distance;
    std::vector<Item> borrowed;
    std::vector<Item> closet;
    // The item_id numbers of the items this user keeps a heart on, each once. Absent on users
    // who never saved one, so a document without saved lists is written back as it came.
    std::optional<std::vector<std::int64_t>> saved = std::nullopt;
    // The loans of this user that have ended, oldest first. Absent until one ends.
    std::optional<std::vector<LoanRecord>> history = std::nullopt;

    bool operator==(const a_User&) const = default;
};

// Declared beside the records; no field, reader or writer uses them.
enum class Sizes { XS, S, M, L, XL };
enum class Category { shirt, pants, skirt, shorts, dress, outerwear, none };
enum class Color { red, orange, yellow, green, blue, purple, white, black, grey, pink, navy, mixed, none };

// The distance text a record gets when the document gives none.
inline constexpr const char* kDefaultDistance = "1.2 mi";

}  // namespace model
