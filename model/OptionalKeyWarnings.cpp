#include "model/OptionalKeyWarnings.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace model {
namespace {

using Kind = platform::JsonValue::Kind;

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
    const char* expected;
};

constexpr OptionalKey kOptionalItemKeys[] = {
    {"description", Kind::Text, "a string"},
    {"from", Kind::Text, "a string"},
};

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
        return;
    }
    std::unordered_set<std::int64_t> items;
    for (const platform::JsonValue& owner : document.members()) {
        for (const platform::JsonValue& item : owner["closet"].members()) {
            if (auto id = item["item_id"].integerValue()) items.insert(*id);
        }
    }
    std::unordered_set<std::int64_t> seen;
    std::size_t entryNumber = 0;
    for (const platform::JsonValue& entry : saved.members()) {
        ++entryNumber;
        const std::string at = place + " entry " + std::to_string(entryNumber);
        const std::optional<double> number = entry.numberValue();
        const std::optional<std::int64_t> id = entry.integerValue();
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

}  // namespace

std::vector<std::string> optionalKeyWarnings(const platform::JsonValue& document) {
    std::vector<std::string> warnings;
    if (document.kind() != Kind::List) return warnings;
    std::size_t userNumber = 0;
    for (const platform::JsonValue& user : document.members()) {
        ++userNumber;
        addSavedWarnings(document, user, userNumber, warnings);
        for (const char* list : {"borrowed", "closet"}) {
            std::size_t itemNumber = 0;
            for (const platform::JsonValue& item : user[list].members()) {
                ++itemNumber;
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
            }
        }
    }
    return warnings;
}

}  // namespace model
