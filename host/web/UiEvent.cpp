/*
 * Turns the JSON body of a browser event into a UiEvent, or into a message saying why it was
 * refused. parseUiEvent first checks the outer shape, then looks the type name up in a table, and
 * finally reads the members that this kind needs. The checks report through one optional problem,
 * and a UiEvent is handed out only when that is empty, so a half-filled one never leaves the
 * parser. Members a kind does not use are ignored and their fields keep their defaults.
 */
#include "host/web/UiEvent.h"

#include <array>
#include <limits>
#include <optional>
#include <utility>

#include "host/PageProtocol.h"
#include "platform/json/JsonValue.h"

namespace host::web {
namespace {

using platform::JsonValue;

struct KindName {
    std::string_view name;
    UiEvent::Kind kind;
};

// The names on the left are what the client sends, and some differ from the enumerator, such as
// "return" for pressReturn. A new kind needs an entry here, or its events are refused as unknown,
// and a case in the switch of parseUiEvent, or its members go unread.
constexpr std::array<KindName, 15> kKinds{{
    {"tap", UiEvent::Kind::tap},
    {"tapCell", UiEvent::Kind::tapCell},
    {"typeText", UiEvent::Kind::typeText},
    {"endEditing", UiEvent::Kind::endEditing},
    {"return", UiEvent::Kind::pressReturn},
    {"segment", UiEvent::Kind::selectSegment},
    {"dropDownRow", UiEvent::Kind::chooseDropDownRow},
    {"scroll", UiEvent::Kind::scroll},
    {"alertAction", UiEvent::Kind::alertAction},
    {"back", UiEvent::Kind::back},
    {"goBack", UiEvent::Kind::goBack},
    {"closeDropDown", UiEvent::Kind::closeDropDown},
    {"cancelPicker", UiEvent::Kind::cancelPicker},
    {"samplePhoto", UiEvent::Kind::samplePhoto},
    {"notificationPermission", UiEvent::Kind::notificationPermission},
}};

struct PermissionName {
    std::string_view name;
    platform::UNAuthorizationStatus status;
};

// The browser's own words (Notification.permission), and ours for a browser without them.
constexpr std::array<PermissionName, 4> kPermissions{{
    {"granted", platform::UNAuthorizationStatus::authorized},
    {"denied", platform::UNAuthorizationStatus::denied},
    {"default", platform::UNAuthorizationStatus::notDetermined},
    {"unsupported", platform::UNAuthorizationStatus::unsupported},
}};

// Offsets beyond this are no scroll a person makes; they also keep doubles exact.
constexpr std::int64_t kMaxScrollOffset = 1'000'000'000;

// Passing a string selects the error alternative of the variant, so ok() is false for the result.
UiEventParse refused(std::string why) { return UiEventParse{std::move(why)}; }

// A member that must be a whole JSON number (no text, no boolean, no fraction).
std::optional<std::int64_t> wholeNumber(const JsonValue& object, std::string_view key) {
    const JsonValue value = object[key];
    // The kind is checked before the value is converted, so a text such as "42" is refused and not
    // read as a number.
    if (value.kind() != JsonValue::Kind::Number) return std::nullopt;
    const auto integer = value.integerValue();
    if (!integer) return std::nullopt;
    // integerValue truncates fractions; a fraction is not a view id or a row.
    if (!(value == JsonValue::parse(std::to_string(*integer)).value.value())) return std::nullopt;
    return integer;
}

}  // namespace

UiEventParse parseUiEvent(std::string_view body) {
    const auto parsed = JsonValue::parse(body);
    if (!parsed.value) return refused("The event is not valid JSON: " + parsed.error);
    const JsonValue& event = *parsed.value;
    if (event.kind() != JsonValue::Kind::Object) return refused("The event must be a JSON object.");
    const auto typeName = event["type"].textValue();
    if (!typeName) return refused("The event has no \"type\" text.");

    UiEvent result;
    // Needed because result.kind starts as tap: without the flag an unknown type would pass as a
    // tap.
    bool known = false;
    for (const auto& entry : kKinds) {
        if (entry.name == *typeName) {
            result.kind = entry.kind;
            known = true;
        }
    }
    if (!known) return refused("Unknown event type \"" + std::string(*typeName) + "\".");

    // Stores the view id and returns nothing on success, or returns the message on failure. Zero
    // is refused, since it is the value UiEvent::view has when no view was given.
    auto needView = [&]() -> std::optional<std::string> {
        const auto view = wholeNumber(event, "view");
        if (!view || *view <= 0) return "The event needs \"view\": a positive whole number.";
        result.view = static_cast<std::uint64_t>(*view);
        return std::nullopt;
    };
    // The upper bound is checked before the cast to int, so 2147483647 is accepted and 2147483648
    // is refused instead of wrapping to another row.
    auto needIndex = [&](std::string_view key, int& target) -> std::optional<std::string> {
        const auto number = wholeNumber(event, key);
        if (!number || *number < 0 || *number > std::numeric_limits<int>::max()) {
            return "The event needs \"" + std::string(key) + "\": a whole number from 0.";
        }
        target = static_cast<int>(*number);
        return std::nullopt;
    };

    std::optional<std::string> problem;
    switch (result.kind) {
        case UiEvent::Kind::tap:
        case UiEvent::Kind::endEditing:
        case UiEvent::Kind::pressReturn:
            problem = needView();
            break;
        case UiEvent::Kind::tapCell:
            problem = needView();
            // The second member is read only when the first was good, so the message names the
            // first problem found.
            if (!problem) problem = needIndex("row", result.row);
            break;
        case UiEvent::Kind::selectSegment:
            problem = needView();
            if (!problem) problem = needIndex("index", result.index);
            break;
        case UiEvent::Kind::chooseDropDownRow:
            problem = needIndex("row", result.row);
            break;
        case UiEvent::Kind::alertAction:
            problem = needIndex("index", result.index);
            break;
        case UiEvent::Kind::typeText: {
            problem = needView();
            if (problem) break;
            const auto text = event["text"].textValue();
            if (!text) {
                // A text that is too long is refused whole, never shortened. An empty text is
                // accepted here, unlike the photo name below.
                problem = "The event needs \"text\": a text.";
            } else if (page::textLength(*text) > page::kTextLengthLimit) {
                problem = "The text is longer than " + std::to_string(page::kTextLengthLimit) + " characters.";
            } else {
                result.text = std::string(*text);
            }
            break;
        }
        case UiEvent::Kind::scroll: {
            problem = needView();
            if (problem) break;
            // Offsets may be negative and may have fractions, so wholeNumber is not used: 480.7 is
            // stored as 480, and -20 is kept. The inner break leaves only this loop; a value
            // already stored in x does no harm, because the problem causes the whole event to be
            // refused.
            for (auto [key, target] : {std::pair{"x", &result.x}, std::pair{"y", &result.y}}) {
                const JsonValue value = event[key];
                const auto number = value.integerValue();
                if (value.kind() != JsonValue::Kind::Number || !number || *number < -kMaxScrollOffset ||
                    *number > kMaxScrollOffset) {
                    problem = std::string("The scroll event needs \"") + key + "\": a number of points.";
                    break;
                }
                *target = static_cast<double>(*number);
            }
            break;
        }
        case UiEvent::Kind::samplePhoto: {
            const auto name = event["name"].textValue();
            if (!name || name->empty()) {
                problem = "The event needs \"name\": the sample photo's name.";
            } else {
                result.text = std::string(*name);
            }
            break;
        }
        case UiEvent::Kind::notificationPermission: {
            const auto state = event["state"].textValue();
            // The refusal is set in advance and withdrawn only by a matching name, so a missing
            // state, a state that is not text and an unknown word all end with the same message.
            problem = "The event needs \"state\": granted, denied, default or unsupported.";
            for (const auto& entry : kPermissions) {
                if (state && entry.name == *state) {
                    result.permission = entry.status;
                    problem.reset();
                }
            }
            break;
        }
        // These kinds are complete with their type alone.
        case UiEvent::Kind::back:
        case UiEvent::Kind::goBack:
        case UiEvent::Kind::closeDropDown:
        case UiEvent::Kind::cancelPicker:
            break;
    }
    if (problem) return refused(*problem);
    return UiEventParse{std::move(result)};
}

}  // namespace host::web
