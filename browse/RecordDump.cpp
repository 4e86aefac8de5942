/*
 * Turns a user and the items they hold into readable lines for the console. printUser drives it:
 * it prints the header line first, then passes each borrowed and closet item to describeItem.
 * Texts from the records go through quoted, which keeps control characters from breaking a line.
 */
#include "browse/RecordDump.h"

#include <cstdio>
#include <string_view>

#include "platform/foundation/Console.h"
#include "platform/foundation/NumberText.h"

namespace browse {
namespace {

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be
                // negative, count as below 0x20 and be escaped. As it is, accented letters pass
                // through unchanged.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    // Room to spare: an escape such as \x1b takes four characters and the closing
                    // null.
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

std::string quotedList(const std::vector<std::string>& texts) {
    std::string out = "[";
    // The separator goes before each text but the first, so an empty list gives [].
    for (std::size_t i = 0; i < texts.size(); ++i) out += (i > 0 ? ", " : "") + quoted(texts[i]);
    return out + "]";
}

}  // namespace

std::string describeItem(const model::Item& item) {
    // An optional member that is absent is left out entirely, while one that is present but empty
    // still shows, as in due: "". In the same way return_claimed: false differs from no claim
    // recorded.
    return "Item(item_id: " + std::to_string(item.item_id) + ", name: " + quoted(item.name) +
           ", owner: " + std::to_string(item.owner) +
           ", borrowed: " + (item.borrowed ? "true" : "false") +
           ", borrowed_by: " + std::to_string(item.borrowed_by) + ", image: " + quoted(item.image) +
           ", color: " + quoted(item.color) + ", size: " + quoted(item.size) +
           ", price: " + platform::formatDouble(item.price) + ", category: " + quoted(item.category) +
           ", distance: " + quoted(item.distance) + (item.due ? ", due: " + quoted(*item.due) : "") +
           (item.from ? ", from: " + quoted(*item.from) : "") +
           (item.description ? ", description: " + quoted(*item.description) : "") +
           (item.photos ? ", photos: " + quotedList(*item.photos) : "") +
           (item.return_claimed ? std::string(", return_claimed: ") + (*item.return_claimed ? "true" : "false") : "") +
           ")";
}

std::string describeUserHeader(const model::a_User& user) {
    // Gives only the sizes of the two lists; printUser writes out their items.
    return "a_User(user_ID: " + std::to_string(user.user_ID) + ", profPic: " + quoted(user.profPic) +
           ", owner: " + quoted(user.owner) + ", distance: " + quoted(user.distance) +
           ", borrowed: " + std::to_string(user.borrowed.size()) +
           " items, closet: " + std::to_string(user.closet.size()) + " items)";
}

void printUser(const model::a_User& user) {
    platform::print(describeUserHeader(user));
    for (std::size_t i = 0; i < user.borrowed.size(); ++i) {
        // The number is the item's position in its own list, from 0, so both lists start again at
        // [0].
        platform::print("  borrowed[" + std::to_string(i) + "] " + describeItem(user.borrowed[i]));
    }
    for (std::size_t i = 0; i < user.closet.size(); ++i) {
        platform::print("  closet[" + std::to_string(i) + "] " + describeItem(user.closet[i]));
    }
}

}  // namespace browse
