/*
 * Tracks the permission status and at most one open request. An answer closes the request and runs
 * its completion before the change handler hears of a new status.
 */
#include "platform/ui/UNUserNotificationCenter.h"

namespace platform {

UNUserNotificationCenter& UNUserNotificationCenter::current() {
    static UNUserNotificationCenter center;
    return center;
}

void UNUserNotificationCenter::requestAuthorization(Completion completion) {
    asking_ = true;
    completion_ = std::move(completion);
}

void UNUserNotificationCenter::answerAuthorization(UNAuthorizationStatus status) {
    const bool changed = status != status_;
    status_ = status;
    if (asking_) {
        asking_ = false;
        // Taken out first: the completion may ask again.
        Completion completion = std::move(completion_);
        completion_ = nullptr;
        if (completion) completion(status);
    }
    // Answering notDetermined while the status is already notDetermined runs the completion but
    // not this handler.
    if (changed && changeHandler_) changeHandler_();
}

void UNUserNotificationCenter::reset() { *this = UNUserNotificationCenter(); }

}  // namespace platform
