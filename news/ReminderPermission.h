#pragma once

// What the news screen's "Remind me" control says about the device's notifications. A control
// that cannot do what it offers says so in words, never by doing nothing.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/UNUserNotificationCenter.h"

namespace news {

inline constexpr std::string_view kRemindMeTitle = "Remind me";

// The control's title: "Remind me", "Asking…", "Reminders on", "Blocked", "Not available".
std::string remindButtonTitle(platform::UNAuthorizationStatus status, bool asking);

struct ReminderNotice {
    std::string title;
    std::string message;
};

// What the screen tells the person once the device has answered: why there will be no
// notifications, or what turning them on gives. Nothing when the person closed the question
// unanswered (the control is back as it was).
std::optional<ReminderNotice> reminderNotice(platform::UNAuthorizationStatus answer);

}  // namespace news
