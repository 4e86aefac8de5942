#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "model/store/FileBytes.h"
#include "model/Today.h"
#include "model/UserCodec.h"
#include "platform/system/InParts.h"
#include "platform/json/JsonDom.h"
#include "platform/json/JsonReader.h"
#include "platform/json/JsonScan.h"
#include "platform/json/RepeatedKeys.h"

namespace model {
namespace {

using platform::JsonElement;
using Kind = JsonElement::Kind;

// One entry of a user's "history" when it is a whole record: every member present with its
// kind, a role of "lent" or "borrowed", two real days with "to" not before "from", and a
// finite price. Nothing otherwise.
std::optional<LoanRecord> readLoanRecord(JsonElement entry) {
    if (entry.kind() != Kind::Object) return std::nullopt;
    LoanRecord loan;
    auto text = [&](const char* key, std::string& out) {
        const std::optional<JsonElement> value = entry.member(key);
        if (!value || value->kind() != Kind::Text) return false;
        out.assign(value->asText());
        return true;
    };
    auto integer = [&](const char* key, std::int64_t& out) {
        const std::optional<JsonElement> value = entry.member(key);
        if (!value || value->kind() != Kind::Int64) return false;
        out = value->asInt64();
        return true;
    };
    const std::optional<JsonElement> price = entry.member("price");
    if (!price) return std::nullopt;
    const Kind priceKind = price->kind();
    if (priceKind == Kind::Double) {
        loan.price = price->asDouble();
    } else if (priceKind == Kind::Int64) {
        loan.price = static_cast<double>(price->asInt64());
    } else {
        return std::nullopt;
    }
    if (!integer("item_id", loan.item_id) || !text("name", loan.name) || !text("role", loan.role) ||
        !integer("other", loan.other) || !text("from", loan.from) || !text("to", loan.to)) {
        return std::nullopt;
    }
    if (loan.role != "lent" && loan.role != "borrowed") return std::nullopt;
    const std::optional<Date> from = parseIsoDate(loan.from);
    const std::optional<Date> to = parseIsoDate(loan.to);
    if (!from || !to || daysBetween(*from, *to) < 0 || !std::isfinite(loan.price)) return std::nullopt;
    return loan;
}

// Where the reader is, for error texts: "user 2, closet item 5".
struct Place {
    std::size_t user = 0;            // 1-based
    const char* list = nullptr;      // "borrowed" or "closet" while inside an item
    std::size_t item = 0;            // 1-based

    std::string text() const {
        std::string result = "user " + std::to_string(user);
        if (list) result += std::string(", ") + list + " item " + std::to_string(item);
        return result;
    }
};

const char* kindOf(Kind kind) {
    switch (kind) {
        case Kind::List: return "an array";
        case Kind::Object: return "an object";
        case Kind::Int64:
        case Kind::UInt64:
        case Kind::Double: return "a number";
        case Kind::Text: return "a string";
        case Kind::Boolean: return "a boolean";
        case Kind::Null: return "null";
    }
    return "an unknown value";
}

std::string placeText(const std::vector<platform::JsonPathStep>& path);

class Reader {
public:
    std::string error;
    // The key a refused object names twice, when that is the refusal.
    std::optional<std::string> repeatedKey;

    bool fail(const Place& place, std::string_view key, const std::string& problem) {
        error = place.text() + ", \"" + std::string(key) + "\": " + problem;
        return false;
    }
    bool wrongKind(const Place& place, std::string_view key, const char* expected, JsonElement value) {
        return fail(place, key, std::string("expected ") + expected + ", found " + kindOf(value.kind()));
    }

    bool readInteger(const Place& place, std::string_view key, JsonElement value, std::int64_t& out) {
        switch (value.kind()) {
            case Kind::Int64:
                out = value.asInt64();
                return true;
            case Kind::UInt64:
                return fail(place, key, std::to_string(value.asUInt64()) +
                                            " does not fit in a signed 64-bit integer");
            case Kind::Double: {
                // Whole numbers written as 12.0 or 1e2 are integers; -2^63 <= value < 2^63.
                double number = value.asDouble();
                if (std::trunc(number) != number) {
                    return fail(place, key, "expected an integer, found a fractional number");
                }
                if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) {
                    return fail(place, key, "number does not fit in a signed 64-bit integer");
                }
                out = static_cast<std::int64_t>(number);
                return true;
            }
            default:
                return wrongKind(place, key, "an integer", value);
        }
    }

    bool readDouble(const Place& place, std::string_view key, JsonElement value, double& out) {
        switch (value.kind()) {
            case Kind::Int64: out = double(value.asInt64()); return true;
            case Kind::UInt64: out = double(value.asUInt64()); return true;
            case Kind::Double: out = value.asDouble(); return true;
            default: return wrongKind(place, key, "a number", value);
        }
    }

    bool readString(const Place& place, std::string_view key, JsonElement value, std::string& out) {
        if (value.kind() != Kind::Text) return wrongKind(place, key, "a string", value);
        out.assign(value.asText());
        return true;
    }

    bool readBool(const Place& place, std::string_view key, JsonElement value, bool& out) {
        if (value.kind() != Kind::Boolean) return wrongKind(place, key, "true or false", value);
        out = value.asBoolean();
        return true;
    }

    // "due" and "from" are optional and only a text means anything; any other value is left out
    // like an unknown key, so an odd one never costs the whole document.
    static void readDue(const JsonElement* value, std::optional<std::string>& out) {
        if (value && value->kind() == Kind::Text) {
            out.emplace(value->asText());
        } else {
            out.reset();
        }
    }

    // "description" likewise: a text or nothing.
    static void readDescription(const JsonElement* value, std::optional<std::string>& out) { readDue(value, out); }

    // "photos" is a list of image references or nothing: a list holding anything but texts, or
    // a value that is not a list, reads as no further photos (lendrobe check says where).
    static void readPhotos(const JsonElement* value, std::optional<std::vector<std::string>>& out) {
        out.reset();
        if (!value || value->kind() != Kind::List) return;
        std::vector<std::string> photos;
        for (JsonElement entry : value->elements()) {
            if (entry.kind() != Kind::Text) return;
            photos.emplace_back(entry.asText());
        }
        out = std::move(photos);
    }

    // "return_claimed" is true or false or nothing; any other value reads as nothing.
    static void readReturnClaimed(const JsonElement* value, std::optional<bool>& out) {
        if (value && value->kind() == Kind::Boolean) {
            out = value->asBoolean();
        } else {
            out.reset();
        }
    }

    // Only a loan can be claimed back: on an item at home the claim means nothing and is left out
    // (lendrobe check says where).
    static void keepClaimOnLoansOnly(Item& item) {
        if (!item.borrowed) item.return_claimed.reset();
    }

    static void readDistance(const JsonElement* value, std::string& out) {
        if (value && value->kind() == Kind::Text) {
            out.assign(value->asText());
        } else {
            out = kDefaultDistance;
        }
    }

    // The keys of an item in the order they are read; the first missing or mistyped one is
    // the one reported.
    enum ItemKey { kName, kItemId, kOwner, kBorrowed, kBorrowedBy, kImage, kColor, kSize,
                   kPrice, kCategory, kItemDistance, kDue, kDescription, kFrom, kPhotos, kReturnClaimed,
                   kItemKeyCount };
    static constexpr std::array<std::string_view, kItemKeyCount> kItemKeys = {
        "name", "item_id", "owner", "borrowed", "borrowed_by", "image",
        "color", "size", "price", "category", "distance", "due", "description", "from", "photos", "return_claimed"};

    static int itemKeyIndex(std::string_view key) {
        switch (key.size()) {
            case 3:
                if (key == "due") return kDue;
                break;
            case 4:
                if (key == "from") return kFrom;
                if (key == "name") return kName;
                if (key == "size") return kSize;
                break;
            case 5:
                if (key == "owner") return kOwner;
                if (key == "image") return kImage;
                if (key == "color") return kColor;
                if (key == "price") return kPrice;
                break;
            case 7:
                if (key == "item_id") return kItemId;
                break;
            case 8:
                if (key == "borrowed") return kBorrowed;
                if (key == "category") return kCategory;
                if (key == "distance") return kItemDistance;
                break;
            case 6:
                if (key == "photos") return kPhotos;
                break;
            case 11:
                if (key == "borrowed_by") return kBorrowedBy;
                if (key == "description") return kDescription;
                break;
            case 14:
                if (key == "return_claimed") return kReturnClaimed;
                break;
        }
        return -1;
    }

    enum UserKey { kUserId, kProfPic, kUserOwner, kUserBorrowed, kCloset, kUserDistance,
                   kSaved, kHistory, kUserKeyCount };
    static constexpr std::array<std::string_view, kUserKeyCount> kUserKeys = {
        "user_ID", "profPic", "owner", "borrowed", "closet", "distance", "saved", "history"};

    // "history" is optional: a list keeps the entries that are whole loan records (see
    // readLoanRecord); any other entry, and a "history" that is not a list, is left out
    // (lendrobe check says where and why).
    static void readHistory(const JsonElement* value, std::optional<std::vector<LoanRecord>>& out) {
        out.reset();
        if (!value || value->kind() != Kind::List) return;
        std::vector<LoanRecord> loans;
        for (JsonElement entry : value->elements()) {
            if (std::optional<LoanRecord> loan = readLoanRecord(entry)) loans.push_back(std::move(*loan));
        }
        out = std::move(loans);
    }

    // "saved" is optional: a list keeps its whole numbers, each once, in order; anything else
    // in it, and a "saved" that is not a list, is left out (lendrobe check says where).
    static void readSaved(const JsonElement* value, std::optional<std::vector<std::int64_t>>& out) {
        out.reset();
        if (!value || value->kind() != Kind::List) return;
        std::vector<std::int64_t> ids;
        for (JsonElement entry : value->elements()) {
            std::int64_t id = 0;
            if (entry.kind() == Kind::Int64) {
                id = entry.asInt64();
            } else if (entry.kind() == Kind::Double) {
                const double number = entry.asDouble();
                if (!(number >= -9.2e18 && number <= 9.2e18) || number != static_cast<double>(static_cast<std::int64_t>(number))) {
                    continue;
                }
                id = static_cast<std::int64_t>(number);
            } else {
                continue;
            }
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        }
        out = std::move(ids);
    }

    static int userKeyIndex(std::string_view key) {
        for (int i = 0; i < kUserKeyCount; ++i) {
            if (key == kUserKeys[i]) return i;
        }
        return -1;
    }

    // Collects the first value of each known key of an object; later repeats are ignored.
    template <std::size_t N, typename IndexOf>
    static std::array<JsonElement, N> collect(JsonElement object,
                                          std::array<bool, N>& present, IndexOf indexOf) {
        std::array<JsonElement, N> values{};
        present.fill(false);
        for (const platform::JsonField field : object.fields()) {
            int index = indexOf(field.key);
            if (index >= 0 && !present[index]) {
                present[index] = true;
                values[index] = field.value;
            }
        }
        return values;
    }

    // The common case in one pass over the item's fields: every key present once with its
    // kind, read straight into the item. Anything else (a key missing, a wrong kind, a number
    // that is not a plain integer) returns false and the careful reading below takes over; it
    // reads the same values and names the fault.
    static bool readWellFormedItem(JsonElement object, Item& item) {
        unsigned seen = 0;
        for (const platform::JsonField field : object.fields()) {
            const int key = itemKeyIndex(field.key);
            if (key < 0 || (seen & (1u << key))) continue;
            seen |= 1u << key;
            const JsonElement value = field.value;
            const Kind type = value.kind();
            switch (key) {
                case kItemId:
                case kOwner:
                case kBorrowedBy: {
                    if (type != Kind::Int64) return false;
                    const std::int64_t number = value.asInt64();
                    (key == kItemId ? item.item_id : key == kOwner ? item.owner : item.borrowed_by) = number;
                    break;
                }
                case kBorrowed:
                    if (type != Kind::Boolean) return false;
                    item.borrowed = value.asBoolean();
                    break;
                case kPrice:
                    if (type == Kind::Double) item.price = value.asDouble();
                    else if (type == Kind::Int64) item.price = double(value.asInt64());
                    else return false;
                    break;
                case kItemDistance:
                    readDistance(&value, item.distance);
                    break;
                case kDue:
                    readDue(&value, item.due);
                    break;
                case kDescription:
                    readDescription(&value, item.description);
                    break;
                case kFrom:
                    readDue(&value, item.from);
                    break;
                case kPhotos:
                    readPhotos(&value, item.photos);
                    break;
                case kReturnClaimed:
                    readReturnClaimed(&value, item.return_claimed);
                    break;
                default: {
                    if (type != Kind::Text) return false;
                    const std::string_view text = value.asText();
                    switch (key) {
                        case kName: item.name.assign(text); break;
                        case kImage: item.image.assign(text); break;
                        case kColor: item.color.assign(text); break;
                        case kSize: item.size.assign(text); break;
                        default: item.category.assign(text); break;
                    }
                }
            }
        }
        constexpr unsigned kRequired = ((1u << kItemKeyCount) - 1) & ~(1u << kItemDistance) & ~(1u << kDue) &
                                   ~(1u << kDescription) & ~(1u << kFrom) & ~(1u << kPhotos) &
                                   ~(1u << kReturnClaimed);
        if ((seen & kRequired) != kRequired) return false;
        if (!(seen & (1u << kItemDistance))) item.distance = kDefaultDistance;
        keepClaimOnLoansOnly(item);
        return true;
    }

    bool readItem(const Place& place, JsonElement value, Item& item) {
        if (value.kind() != Kind::Object) {
            error = place.text() + ": expected an object, found " + kindOf(value.kind());
            return false;
        }
        if (readWellFormedItem(value, item)) return true;
        std::array<bool, kItemKeyCount> present;
        auto values = collect(value, present, itemKeyIndex);
        auto need = [&](int key) { return present[key] || fail(place, kItemKeys[key], "key not found"); };
        auto text = [&](int key, std::string& out) {
            return need(key) && readString(place, kItemKeys[key], values[key], out);
        };
        auto integer = [&](int key, std::int64_t& out) {
            return need(key) && readInteger(place, kItemKeys[key], values[key], out);
        };
        return text(kName, item.name) && integer(kItemId, item.item_id) &&
               integer(kOwner, item.owner) &&
               need(kBorrowed) && readBool(place, kItemKeys[kBorrowed], values[kBorrowed], item.borrowed) &&
               integer(kBorrowedBy, item.borrowed_by) && text(kImage, item.image) &&
               text(kColor, item.color) && text(kSize, item.size) &&
               need(kPrice) && readDouble(place, kItemKeys[kPrice], values[kPrice], item.price) &&
               text(kCategory, item.category) &&
               (readDistance(present[kItemDistance] ? &values[kItemDistance] : nullptr,
                             item.distance),
                readDue(present[kDue] ? &values[kDue] : nullptr, item.due),
                readDescription(present[kDescription] ? &values[kDescription] : nullptr, item.description),
                readDue(present[kFrom] ? &values[kFrom] : nullptr, item.from),
                readPhotos(present[kPhotos] ? &values[kPhotos] : nullptr, item.photos),
                readReturnClaimed(present[kReturnClaimed] ? &values[kReturnClaimed] : nullptr, item.return_claimed),
                keepClaimOnLoansOnly(item),
                true);
    }

    bool readItems(Place place, const char* list, JsonElement value, std::vector<Item>& items) {
        if (value.kind() != Kind::List) {
            return wrongKind(place, list, "an array of items", value);
        }
        items.reserve(value.elementCount());
        place.list = list;
        for (JsonElement entry : value.elements()) {
            ++place.item;
            if (!readItem(place, entry, items.emplace_back())) return false;
        }
        return true;
    }

    bool readUser(const Place& place, JsonElement value, a_User& user) {
        if (value.kind() != Kind::Object) {
            error = place.text() + ": expected an object, found " + kindOf(value.kind());
            return false;
        }
        // Before anything of the user is read: a document that means two things is read no further.
        if (auto repeated = platform::firstRepeatedKey(value)) {
            platform::JsonPathStep userStep;
            userStep.isIndex = true;
            userStep.index = place.user - 1;
            repeated->path.insert(repeated->path.begin(), userStep);
            error = placeText(repeated->path) + ": the key \"" + repeated->key + "\" appears twice";
            repeatedKey = std::move(repeated->key);
            return false;
        }
        std::array<bool, kUserKeyCount> present;
        auto values = collect(value, present, userKeyIndex);
        // Keys are looked up in reading order: a fault in the user's own keys comes before any
        // fault inside its lists.
        auto need = [&](int key) { return present[key] || fail(place, kUserKeys[key], "key not found"); };
        return need(kUserId) && readInteger(place, kUserKeys[kUserId], values[kUserId], user.user_ID) &&
               need(kProfPic) && readString(place, kUserKeys[kProfPic], values[kProfPic], user.profPic) &&
               need(kUserOwner) && readString(place, kUserKeys[kUserOwner], values[kUserOwner], user.owner) &&
               need(kUserBorrowed) && readItems(place, "borrowed", values[kUserBorrowed], user.borrowed) &&
               need(kCloset) && readItems(place, "closet", values[kCloset], user.closet) &&
               (readDistance(present[kUserDistance] ? &values[kUserDistance] : nullptr, user.distance),
                readSaved(present[kSaved] ? &values[kSaved] : nullptr, user.saved),
                readHistory(present[kHistory] ? &values[kHistory] : nullptr, user.history), true);
    }
};

// Names a place the way the reader's own errors do ("user 2, closet item 5, \"price\"") from
// the steps into the document; steps below an item's key, or outside the document's shape,
// add nothing.
std::string placeText(const std::vector<platform::JsonPathStep>& path) {
    if (path.empty() || !path[0].isIndex) return {};
    std::string text = "user " + std::to_string(path[0].index + 1);
    if (path.size() < 2 || path[1].isIndex) return text;
    const std::string& key = path[1].key;
    if (path.size() >= 3 && path[2].isIndex && (key == "closet" || key == "borrowed")) {
        text += ", " + key + " item " + std::to_string(path[2].index + 1);
        if (path.size() >= 4 && !path[3].isIndex) text += ", \"" + path[3].key + "\"";
        return text;
    }
    return text + ", \"" + key + "\"";
}

// Why the fast reader refused the bytes, said so that it points: the user, item and key of an
// integer too large for 64 bits, and the line and column of anything else.
std::string refusalText(std::string_view bytes, const char* readerReason, std::size_t maxDepth) {
    const platform::JsonScan scan = platform::scanJson(bytes, maxDepth);
    const auto& big = scan.firstBigInteger;
    if (big && (!scan.fault || big->offset < scan.fault->offset)) {
        std::string place = placeText(big->path);
        std::string problem = big->problem.substr(0, big->problem.find(' ')) +
                              " does not fit in a signed 64-bit integer";
        return (place.empty() ? big->lineAndColumn() : place) + ": " + problem;
    }
    std::string text = "not a valid JSON document: ";
    if (!scan.fault) return text + readerReason;
    text += scan.fault->lineAndColumn();
    std::string place = placeText(scan.fault->path);
    if (!place.empty()) text += " (" + place + ")";
    return text + ": " + scan.fault->problem;
}

// One reader and one padded input buffer per thread keep their memory between reads (the
// reader reads a little past the end of its input); a huge document's buffers are let go.
struct ThreadBuffers {
    platform::JsonReader reader;
    std::vector<char> padded;
};
ThreadBuffers& threadBuffers() {
    thread_local ThreadBuffers buffers;
    return buffers;
}
constexpr std::size_t kKeepBuffersUpTo = 64u << 20;
// A shorter document is read user by user on the calling thread alone.
constexpr std::size_t kBytesWorthParts = 1u << 20;

// `repeatedKey` (when given) receives the key of a refusal for a key named twice.
void readDocument(JsonElement root, DecodedUsers& result, std::optional<std::string>* repeatedKey = nullptr) {
    if (root.kind() != Kind::List) {
        result.error = std::string("top level: expected an array of users, found ") + kindOf(root.kind());
        return;
    }
    Reader reader;
    result.users.reserve(root.elementCount());
    Place place;
    for (JsonElement entry : root.elements()) {
        ++place.user;
        if (!reader.readUser(place, entry, result.users.emplace_back())) {
            result.error = std::move(reader.error);
            if (repeatedKey) *repeatedKey = std::move(reader.repeatedKey);
            return;
        }
    }
}

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Where the next user's object as encodeUsers lays it out ends in `list`, from `from` on: a
// line of "  }" followed by the separator (a text holds no line break of its own). npos when
// no other user follows.
std::size_t nextUserEnd(std::string_view list, std::size_t from) {
    for (std::size_t at = list.find(kUserClose, from); at != std::string_view::npos;
         at = list.find(kUserClose, at + 1)) {
        if (list.substr(at + kUserClose.size()).starts_with(kUserSeparator)) return at + kUserClose.size();
    }
    return std::string_view::npos;
}

// Reads the pieces of `list` (a document's text inside its brackets, followed by
// kJsonPadding readable bytes) that start in [from, to), a user each, into `users`, and
// where each starts into `starts`. The list is split where a user's object seems to end: its
// pieces start at 0 and after each such end's separator, whichever part of the list is read.
// False when a piece is not exactly one JSON value or not a user.
bool readPiecesStartingIn(std::string_view list, std::size_t from, std::size_t to, std::vector<a_User>& users,
                          std::vector<std::size_t>& starts) {
    // Inside the list a piece is one level down: the whole reading's depth limit, less one.
    thread_local platform::JsonReader reader;
    if (!reader.limitDepthTo(platform::JsonReader::kDefaultMaxDepth - 1)) return false;
    // A huge piece's working memory is let go, however the reading ends.
    struct LetGoOfAHugeParser {
        ~LetGoOfAHugeParser() {
            if (reader.capacity() > kKeepBuffersUpTo) reader = platform::JsonReader();
        }
    } letGo;
    // The first piece that starts at `from` or later.
    constexpr std::size_t kEndToStart = kUserClose.size() + kUserSeparator.size();
    std::size_t start = 0;
    if (from > 0) {
        const std::size_t split = nextUserEnd(list, from > kEndToStart ? from - kEndToStart : 0);
        if (split == std::string_view::npos) return true;
        start = split + kUserSeparator.size();
    }
    Reader userReader;
    Place place;
    while (start < to) {
        const std::size_t split = nextUserEnd(list, start);
        const std::size_t end = split == std::string_view::npos ? list.size() : split;
        const platform::JsonReading piece = reader.readPadded(list.data() + start, end - start);
        if (!piece.ok()) return false;
        ++place.user;
        if (!userReader.readUser(place, piece.root(), users.emplace_back())) return false;
        starts.push_back(start);
        if (split == std::string_view::npos) break;
        start = split + kUserSeparator.size();
    }
    return true;
}

// Reads the users of `text` (followed by kJsonPadding readable bytes) one at a time, split
// where a user's object seems to end: each piece must then be exactly one JSON value, or the
// split was not between two users. A list whose every piece is one value is exactly the list
// of those values, so the users and their order are those a reading of the whole gives, found
// without the parsed tree of the whole document (its tape and texts take as much memory as
// the users themselves). The list is read in parts of about equal length, on as many threads
// as the machine has cores. Nothing when the text is not laid out so, or holds any fault: the
// whole reading then says which. `userStarts` (when given) receives where each user's piece
// starts in `text`.
std::optional<DecodedUsers> decodeInPieces(std::string_view text, std::vector<std::size_t>* userStarts) {
    std::size_t at = 0;
    while (at < text.size() && isSpace(text[at])) ++at;
    std::size_t end = text.size();
    while (end > at && isSpace(text[end - 1])) --end;
    if (end - at < 2 || text[at] != '[' || text[end - 1] != ']') return std::nullopt;
    const std::string_view list = text.substr(at + 1, end - at - 2);
    DecodedUsers result;
    if (std::all_of(list.begin(), list.end(), isSpace)) return result;
    // Another layout (minified, say) is read whole at once rather than tried as one piece.
    if (!list.starts_with(kUserOpen)) return std::nullopt;
    const std::size_t parts = list.size() >= kBytesWorthParts ? platform::partsForThisMachine() : 1;
    std::vector<std::vector<a_User>> read(parts);
    std::vector<std::vector<std::size_t>> starts(parts);
    std::vector<std::uint8_t> ok(parts, 0);
    platform::runInParts(parts, [&](std::size_t k) {
        const std::size_t from = list.size() / parts * k;
        const std::size_t to = k + 1 == parts ? list.size() : list.size() / parts * (k + 1);
        ok[k] = readPiecesStartingIn(list, from, to, read[k], starts[k]);
    });
    if (std::find(ok.begin(), ok.end(), 0) != ok.end()) return std::nullopt;
    std::size_t count = 0;
    for (const std::vector<a_User>& partUsers : read) count += partUsers.size();
    result.users = std::move(read[0]);
    result.users.reserve(count);
    for (std::size_t k = 1; k < parts; ++k) {
        std::move(read[k].begin(), read[k].end(), std::back_inserter(result.users));
        std::vector<a_User>().swap(read[k]);
    }
    if (userStarts) {
        userStarts->clear();
        userStarts->reserve(count);
        for (const std::vector<std::size_t>& partStarts : starts) {
            for (std::size_t start : partStarts) userStarts->push_back(at + 1 + start);
        }
    }
    return result;
}

}  // namespace

DecodedUsers decodeUsers(const std::string& bytes, std::vector<std::size_t>* userStarts) {
    if (userStarts) userStarts->clear();
    static_assert(platform::kJsonPadding <= kReadSlackBytes);
    DecodedUsers result;
    auto& buffers = threadBuffers();
    const char* input = bytes.data();
    if (bytes.capacity() - bytes.size() < platform::kJsonPadding) {
        if (buffers.padded.size() < bytes.size() + platform::kJsonPadding) {
            buffers.padded.resize(bytes.size() + platform::kJsonPadding);
        }
        std::copy(bytes.begin(), bytes.end(), buffers.padded.begin());
        input = buffers.padded.data();
    }
    // A byte-order mark some editors put first is not part of the JSON.
    const std::size_t skipped = bytes.size() - platform::withoutByteOrderMark(bytes).size();
    if (skipped == 0) {
        if (std::optional<DecodedUsers> pieces = decodeInPieces(std::string_view(input, bytes.size()), userStarts)) {
            if (buffers.padded.size() > kKeepBuffersUpTo) buffers = ThreadBuffers();
            return std::move(*pieces);
        }
    }
    // The reader's large buffers on huge pages, instead of filled in 4 KiB pages by the reading.
    buffers.reader.prepareFor(bytes.size() - skipped);
    const platform::JsonReading whole = buffers.reader.readPadded(input + skipped, bytes.size() - skipped);
    if (!whole.ok()) {
        result.error = refusalText(std::string_view(bytes).substr(skipped), whole.reason(),
                                   buffers.reader.maxDepth());
    } else {
        std::optional<std::string> repeatedKey;
        readDocument(whole.root(), result, &repeatedKey);
        if (repeatedKey) {
            const auto place = platform::repeatedKeyLineAndColumn(std::string_view(bytes).substr(skipped), *repeatedKey);
            if (place) result.error += " (" + *place + ")";
        }
    }
    if (!result.ok()) result.users.clear();
    // The reader sized itself for the document whether or not it was copied first.
    if (buffers.padded.size() > kKeepBuffersUpTo || buffers.reader.capacity() > kKeepBuffersUpTo) {
        buffers = ThreadBuffers();
    }
    return result;
}

DecodedUsers decodeUsers(const platform::JsonValue& document) {
    DecodedUsers result;
    readDocument(platform::elementOf(document), result);
    if (!result.ok()) result.users.clear();
    return result;
}

}  // namespace model
