#include "model/OptionalKeyWarnings.h"

#include <string_view>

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
};

}  // namespace

std::vector<std::string> optionalKeyWarnings(const platform::JsonValue& document) {
    std::vector<std::string> warnings;
    if (document.kind() != Kind::List) return warnings;
    std::size_t userNumber = 0;
    for (const platform::JsonValue& user : document.members()) {
        ++userNumber;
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
