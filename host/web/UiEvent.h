#pragma once

// A person's event as the browser client sends it: a small JSON object, e.g.
//   {"type":"tap","view":42}
//   {"type":"tapCell","view":17,"row":3}
//   {"type":"typeText","view":42,"text":"denim"}
//   {"type":"endEditing","view":42}        {"type":"return","view":42}
//   {"type":"segment","view":42,"index":1}
//   {"type":"dropDownRow","row":2}
//   {"type":"scroll","view":17,"x":0,"y":480}
//   {"type":"alertAction","index":0}
//   {"type":"back"}   {"type":"goBack"}   {"type":"closeDropDown"}   {"type":"cancelPicker"}   {"type":"samplePhoto","name":"jeans-on-bed.jpg"}
//   {"type":"notificationPermission","state":"granted"}  (the browser's word: granted, denied,
//   default, or unsupported when it has no notifications)
// A typed text is at most page::kTextLengthLimit long, as the page's fields count it; the
// fields hold no more, so what a person typed always arrives whole.
// Anything else (not JSON, unknown type, a missing or mistyped member, a number out of range)
// is refused with a message that names the problem.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/ui/UNUserNotificationCenter.h"

namespace host::web {

struct UiEvent {
    enum class Kind {
        tap, tapCell, typeText, endEditing, pressReturn, selectSegment, chooseDropDownRow,
        scroll, alertAction, back, goBack, closeDropDown, cancelPicker, samplePhoto, notificationPermission
    };
    Kind kind = Kind::tap;
    std::uint64_t view = 0;
    int row = 0;     // tapCell, dropDownRow
    int index = 0;   // segment, alertAction
    std::string text;  // typeText; samplePhoto: the photo's name
    double x = 0;    // scroll: the content offset asked for
    double y = 0;
    platform::UNAuthorizationStatus permission = platform::UNAuthorizationStatus::notDetermined;
};

struct UiEventParse {
    std::variant<UiEvent, std::string> result;  // the event, or why it was refused
    bool ok() const { return std::holds_alternative<UiEvent>(result); }
    const UiEvent& event() const { return std::get<UiEvent>(result); }
    const std::string& error() const { return std::get<std::string>(result); }
};

UiEventParse parseUiEvent(std::string_view body);

}  // namespace host::web
