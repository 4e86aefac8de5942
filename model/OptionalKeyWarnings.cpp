/*
 * Walks a parsed document and gathers one text for each optional value that cannot be used,
 * changing nothing in the document. optionalKeyWarnings goes user by user: first "saved", then
 * "history", then the items of "borrowed" and "closet", so warnings come out in that order. The
 * helpers either append finished warnings themselves or return just the problem, which the caller
 * completes with the place and the consequence.
 */
#include "model/OptionalKeyWarnings.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "model/Today.h"

namespace model {
namespace {

using Kind = platform::JsonValue::Kind;

// The phrases carry their article because they are placed straight after "found" in the warnings.
const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::List: return "an array";
        case Kind::Object: return "an object";
        case Kind::Number: return "a number";
        case Kind::Text: return "a string";
        case Kind::Boolean: return "a boolean";
        case Kind::Null: return "null";
    }
    return "an unknown value";
}

// An optional item key and the one kind the app reads it as.
struct OptionalKey {
    std::string_view key;
    Kind kind;
    // Follows "expected" in the warning, so it may say more than kindName does: "true or false"
    // instead of "a boolean".
    const char* expected;
};

// A key added here is checked in both item lists with no other change, as long as a single kind is
// all it needs; "photos" has its own check because its entries matter too.
constexpr OptionalKey kOptionalItemKeys[] = {
    {"description", Kind::Text, "a string"},
    {"from", Kind::Text, "a string"},
    {"return_claimed", Kind::Boolean, "true or false"},
};

// A claim that the item is back, on an item that is not out: nobody has it to give back.
bool claimOnItemAtHome(const platform::JsonValue& item) {
    // The test is "not true" instead of "false", so an item without a usable "borrowed" value
    // counts as at home.
    return item["return_claimed"].kind() == Kind::Boolean && item["borrowed"].booleanValue() != true;
}

std::string userPlace(std::size_t userNumber) { return "user " + std::to_string(userNumber); }

// The user's "saved": a list of the item_id numbers of items in some closet, each once.
void addSavedWarnings(const platform::JsonValue& document, const platform::JsonValue& user, std::size_t userNumber,
                      std::vector<std::string>& warnings) {
    const platform::JsonValue saved = user["saved"];
    if (saved.isNull()) return;
    const std::string place = userPlace(userNumber) + ", \"saved\"";
    if (saved.kind() != Kind::List) {
        warnings.push_back(place + ": expected an array of item_id numbers, found " + kindName(saved.kind()) +
                           "; read as absent");
        // One warning covers the whole value; there are no entries to go through.
        return;
    }
    // Ids are gathered from the closets of all users, not just this one, since a saved item may
    // belong to anybody. The set is built again for each user who has a "saved" list.
    std::unordered_set<std::int64_t> items;
    for (const platform::JsonValue& owner : document.members()) {
        for (const platform::JsonValue& item : owner["closet"].members()) {
            if (auto id = item["item_id"].integerValue()) items.insert(*id);
        }
    }
    // An id enters this set before the closets are checked, so for [5, 5] with no item 5 the first
    // entry is told as held by no closet and the second as a repeat.
    std::unordered_set<std::int64_t> seen;
    std::size_t entryNumber = 0;
    for (const platform::JsonValue& entry : saved.members()) {
        // Counted before any check, so a faulty entry keeps its place and the numbers match
        // positions in the document, from 1.
        ++entryNumber;
        const std::string at = place + " entry " + std::to_string(entryNumber);
        const std::optional<double> number = entry.numberValue();
        const std::optional<std::int64_t> id = entry.integerValue();
        // Converting the integer back exposes a lost fraction: if 7.5 were read as 7, then 7.0
        // differs from 7.5 and the entry is told.
        if (!number || !id || static_cast<double>(*id) != *number) {
            warnings.push_back(at + ": expected a whole item_id number, found " +
                               (entry.kind() == Kind::Number ? std::string("a fraction") : kindName(entry.kind())) +
                               "; left out");
        } else if (!seen.insert(*id).second) {
            warnings.push_back(at + ": item " + std::to_string(*id) + " is saved already; read once");
        } else if (!items.contains(*id)) {
            warnings.push_back(at + ": no closet holds item " + std::to_string(*id) +
                               "; dropped at the next save");
        }
    }
}

// What is wrong with one "history" entry, or nothing when it is a whole loan record.
std::optional<std::string> loanRecordProblem(const platform::JsonValue& entry) {
    if (entry.kind() != Kind::Object) return std::string("expected an object, found ") + kindName(entry.kind());
    struct Member {
        const char* key;
        Kind kind;
        const char* expected;
    };
    static constexpr Member kMembers[] = {
        {"item_id", Kind::Number, "a whole number"}, {"name", Kind::Text, "a string"},
        {"role", Kind::Text, "\"lent\" or \"borrowed\""},  {"other", Kind::Number, "a whole number"},
        {"from", Kind::Text, "a date"},               {"to", Kind::Text, "a date"},
        {"price", Kind::Number, "a number"},
    };
    // This loop has to run before the checks below: once it has passed, "role", "from" and "to"
    // are known to be texts, which is what allows their textValue() to be dereferenced unchecked.
    for (const Member& member : kMembers) {
        const platform::JsonValue value = entry[member.key];
        // Tested ahead of the kind so that an absent member is called missing instead of "found
        // null".
        if (value.kind() == Kind::Null) return "\"" + std::string(member.key) + "\" is missing";
        if (value.kind() != member.kind) {
            return "\"" + std::string(member.key) + "\": expected " + member.expected + ", found " + kindName(value.kind());
        }
    }
    for (const char* key : {"item_id", "other"}) {
        const std::optional<double> number = entry[key].numberValue();
        const std::optional<std::int64_t> whole = entry[key].integerValue();
        if (!number || !whole || static_cast<double>(*whole) != *number) {
            return "\"" + std::string(key) + "\": expected a whole number, found a fraction";
        }
    }
    const std::string_view role = *entry["role"].textValue();
    // These two words match kLentRole and kBorrowedRole in model/LoanHistory.h and must change
    // together with them.
    if (role != "lent" && role != "borrowed") return "\"role\": expected \"lent\" or \"borrowed\", found \"" + std::string(role) + "\"";
    const std::optional<Date> from = parseIsoDate(*entry["from"].textValue());
    const std::optional<Date> to = parseIsoDate(*entry["to"].textValue());
    if (!from) return std::string("\"from\": expected a date written YYYY-MM-DD");
    if (!to) return std::string("\"to\": expected a date written YYYY-MM-DD");
    // Equal dates pass, as a loan may end on the day it began; from 19 Dec to 16 Dec gives -3 and
    // is refused.
    if (daysBetween(*from, *to) < 0) return std::string("\"to\" is before \"from\"");
    return std::nullopt;
}

// An item's "photos": a list of image references (texts) or nothing.
std::optional<std::string> photosProblem(const platform::JsonValue& photos) {
    if (photos.isNull()) return std::nullopt;
    if (photos.kind() != Kind::List) return std::string("found ") + kindName(photos.kind());
    for (const platform::JsonValue& entry : photos.members()) {
        if (entry.kind() != Kind::Text) return std::string("found an array holding ") + kindName(entry.kind());
    }
    return std::nullopt;
}

void addHistoryWarnings(const platform::JsonValue& user, std::size_t userNumber, std::vector<std::string>& warnings) {
    const platform::JsonValue history = user["history"];
    if (history.isNull()) return;
    const std::string place = userPlace(userNumber) + ", \"history\"";
    if (history.kind() != Kind::List) {
        warnings.push_back(place + ": expected an array of loans, found " + kindName(history.kind()) +
                           "; read as absent");
        return;
    }
    std::size_t entryNumber = 0;
    for (const platform::JsonValue& entry : history.members()) {
        ++entryNumber;
        // The entry number is already raised here, so whole records count towards it as well as
        // faulty ones.
        if (std::optional<std::string> problem = loanRecordProblem(entry)) {
            warnings.push_back(place + " entry " + std::to_string(entryNumber) + ": " + *problem +
                               "; left out, and gone at the next save");
        }
    }
}

}  // namespace

std::vector<std::string> optionalKeyWarnings(const platform::JsonValue& document) {
    std::vector<std::string> warnings;
    if (document.kind() != Kind::List) return warnings;
    std::size_t userNumber = 0;
    for (const platform::JsonValue& user : document.members()) {
        ++userNumber;
        addSavedWarnings(document, user, userNumber, warnings);
        addHistoryWarnings(user, userNumber, warnings);
        for (const char* list : {"borrowed", "closet"}) {
            // Starts again for each list, which is why the warnings name the list beside the
            // number.
            std::size_t itemNumber = 0;
            for (const platform::JsonValue& item : user[list].members()) {
                ++itemNumber;
                // Skipped after being counted, so the items behind it keep their true positions.
                if (item.kind() != Kind::Object) continue;
                for (const OptionalKey& optional : kOptionalItemKeys) {
                    const platform::JsonValue value = item[optional.key];
                    // A lookup gives null for a missing key too; a null member means "none" as well.
                    if (value.kind() == optional.kind || value.isNull()) continue;
                    warnings.push_back("user " + std::to_string(userNumber) + ", " + list + " item " +
                                       std::to_string(itemNumber) + ", \"" + std::string(optional.key) +
                                       "\": expected " + optional.expected + ", found " +
                                       kindName(value.kind()) + "; read as absent");
                }
                // Does not repeat the kind warning above: claimOnItemAtHome wants a Boolean, so a
                // "return_claimed" of another kind is told just once.
                if (claimOnItemAtHome(item)) {
                    warnings.push_back("user " + std::to_string(userNumber) + ", " + list + " item " +
                                       std::to_string(itemNumber) +
                                       ", \"return_claimed\": the item is not lent out; read as absent");
                }
                if (std::optional<std::string> problem = photosProblem(item["photos"])) {
                    warnings.push_back("user " + std::to_string(userNumber) + ", " + list + " item " +
                                       std::to_string(itemNumber) +
                                       ", \"photos\": expected an array of image references, " + *problem +
                                       "; read as absent");
                }
            }
        }
    }
    return warnings;
}

}  // namespace model
