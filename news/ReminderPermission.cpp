/*
 * Turns the device's notification permission into words: one switch picks the control's title, the
 * other the notice shown after an answer, and a status without a text of its own leaves the plain
 * title and no notice.
 */
#include "news/ReminderPermission.h"

namespace news {

using platform::UNAuthorizationStatus;

std::string remindButtonTitle(UNAuthorizationStatus status, bool asking) {
    // Tested before the status, so an open question hides it: denied while asking gives "Asking…",
    // not "Blocked".
    if (asking) return "Asking…";
    switch (status) {
        case UNAuthorizationStatus::authorized: return "Reminders on";
        case UNAuthorizationStatus::denied: return "Blocked";
        case UNAuthorizationStatus::unsupported: return "Not available";
        case UNAuthorizationStatus::notDetermined: break;
    }
    return std::string(kRemindMeTitle);
}

std::optional<ReminderNotice> reminderNotice(UNAuthorizationStatus answer) {
    switch (answer) {
        case UNAuthorizationStatus::authorized:
            return ReminderNotice{"Reminders are on",
                                  "Once a day, each loan that is due within two days or overdue gets a "
                                  "notification."};
        case UNAuthorizationStatus::denied:
            // The message quotes the title remindButtonTitle gives for denied, so the two texts
            // have to change together.
            return ReminderNotice{"Notifications are blocked",
                                  "Notifications from Lendrobe are turned off for this site. Allow them in the "
                                  "site's settings, then tap Blocked again."};
        case UNAuthorizationStatus::unsupported:
            return ReminderNotice{"No notifications here",
                                  "This browser cannot show notifications on this address. The News tab still "
                                  "counts the loans that are due."};
        case UNAuthorizationStatus::notDetermined: break;
    }
    return std::nullopt;
}

}  // namespace news
