#pragma once

// The app's local notifications, in the shape of the phone's notification center: the app asks
// for permission and says which notifications it wants shown; the device that shows the app
// asks the person and shows them.
//
// Decisions:
// - Asking is the device's job, and it asks only because the app called requestAuthorization
//   (a person's tap on a control that says it asks). The answer comes back through
//   answerAuthorization, on the main thread, and the app's completion runs there.
// - The device may also tell what it already knows (the person allowed or blocked them on an
//   earlier visit) without being asked: the app's permission handler hears every change.
// - The app gives the whole list it wants shown now (replacing the last one); each has a stable
//   identifier, so the device can show each one at most once a day however often the list is
//   given again. Keeping count of what was shown is the device's: it lives where it is shown.
// - Process-wide, like the application: the Device empties it when it is made and when it goes.

#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class UNAuthorizationStatus {
    notDetermined,  // nobody has asked yet, or the person closed the question unanswered
    authorized,
    denied,
    unsupported,  // the device cannot show notifications at all
};

struct UNNotificationRequest {
    std::string identifier;
    std::string title;
    std::string body;
    bool operator==(const UNNotificationRequest&) const = default;
};

class UNUserNotificationCenter {
public:
    using Completion = std::function<void(UNAuthorizationStatus)>;

    static UNUserNotificationCenter& current();

    // --- The app ---------------------------------------------------------------------------
    UNAuthorizationStatus authorizationStatus() const { return status_; }
    // Asks the device to ask the person. `completion` runs once, with the answer; a second
    // request while one is open replaces its completion (the person tapped twice).
    void requestAuthorization(Completion completion);
    // Runs on every change of the status, answered or told.
    void setAuthorizationChangeHandler(std::function<void()> handler) { changeHandler_ = std::move(handler); }
    // The notifications the app wants shown now, in order.
    void setPendingNotifications(std::vector<UNNotificationRequest> requests) { pending_ = std::move(requests); }

    // --- The device ------------------------------------------------------------------------
    // True while a request waits for the person's answer.
    bool isAskingForAuthorization() const { return asking_; }
    const std::vector<UNNotificationRequest>& pendingNotifications() const { return pending_; }
    // The person's answer (notDetermined: they closed the question unanswered), or what the
    // device knows. Ends an open request: its completion runs.
    void answerAuthorization(UNAuthorizationStatus status);

    // Forgets everything: a new app starts from nothing.
    void reset();

private:
    UNAuthorizationStatus status_ = UNAuthorizationStatus::notDetermined;
    bool asking_ = false;
    Completion completion_;
    std::function<void()> changeHandler_;
    std::vector<UNNotificationRequest> pending_;
};

}  // namespace platform
