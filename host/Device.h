#pragma once

// Runs the app as a phone would: a bundle, a documents directory, a screen, a clock. Boots it
// through the app's entry (which hands control to UIApplicationMain with the app's own
// delegate), delivers a person's events and renders what the screen shows.
//
// Decisions:
// - One Device runs at a time in a process: the application, the main run loop, the screen and
//   the open drop-down list are process-wide. A Device takes them over when it is made and
//   leaves them empty when it goes.
// - Every event runs on the main run loop. Called on the main thread (the thread that made the
//   Device), it runs at once, then the queue is drained and the window laid out. Called from
//   another thread (an HTTP worker), it waits until the main thread, which must be running
//   runLoopOnce, has done the same.
// - An event for a view that is not on screen (unknown id, removed, hidden or inside a hidden
//   view, touches switched off) is refused with a clear error and changes nothing. While an
//   alert is up, only its actions can be chosen. A touch with a drop-down list open first
//   goes to the list's dismiss mode (see DropDown).
// - A failure inside the app during an event is printed as one console line and reported as
//   the event's error; the Device carries on.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "host/RenderTree.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UNUserNotificationCenter.h"

namespace platform {
class UIView;
class UIWindow;
}  // namespace platform

namespace host {

struct EventResult {
    bool ok = true;
    std::string error;  // why the event was refused or failed

    static EventResult success() { return {}; }
    static EventResult failure(std::string why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

class Device {
public:
    enum class Clock { manual, real };
    // The app's entry: registers its classes, then calls UIApplicationMain with its delegate's
    // class name and returns that call's status (0 once the app has started).
    using AppEntry = std::function<int()>;

    Device(std::filesystem::path bundleDirectory, std::filesystem::path documentsDirectory,
           platform::CGSize screenSize = {375, 667}, Clock clock = Clock::manual,
           AppEntry appEntry = {});
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Starts the app. Fails (with UIApplicationMain's console line as the reason) when the
    // delegate class or the storyboard is missing.
    EventResult boot();
    bool isRunning() const { return running_; }

    // --- A person's events ---------------------------------------------------------------
    EventResult tap(std::uint64_t viewId);
    EventResult tapCell(std::uint64_t listViewId, int row);
    EventResult typeText(std::uint64_t viewId, const std::string& text);
    EventResult endEditing(std::uint64_t viewId);
    // The keyboard's return key in a text field, its search key in a search bar.
    EventResult pressReturn(std::uint64_t viewId);
    EventResult selectSegment(std::uint64_t viewId, int index);
    EventResult chooseDropDownRow(int row);
    EventResult scroll(std::uint64_t viewId, platform::CGPoint contentOffset);
    // JPEG or PNG bytes picked in the open photo picker.
    EventResult pickPhoto(const std::string& bytes);
    // An image already decoded (off the main thread) picked in the open photo picker.
    EventResult pickImage(platform::UIImagePtr image);
    EventResult cancelPicker();
    // The device's word on notifications: the person's answer to the app's request, or what
    // the device already knows (see UNUserNotificationCenter). Never refused.
    EventResult answerNotificationPermission(platform::UNAuthorizationStatus status);
    EventResult tapAlertAction(std::size_t index);
    EventResult tapAlertAction(const std::string& title);
    // The back control of the frontmost navigation bar (its left item when it has one).
    EventResult tapBackButton();
    // A touch outside the open drop-down list that lands on nothing: the list closes (unless it
    // only closes by code) and the touch goes no further. Nothing open: nothing happens.
    EventResult closeDropDown();
    // The system's way back (a browser's Back): what the top of the screen offers to go back.
    // The open drop-down closes; else the alert or sheet takes its cancel action (one without
    // a cancel action stays); else the photo picker is cancelled; else the navigation bar's back
    // control is tapped. On a root screen nothing happens; none of these is a refusal.
    EventResult goBack();
    // Whether goBack would do something now.
    bool canGoBack() const;

    // --- Time --------------------------------------------------------------------------------
    // Manual clock: moves time on, firing due timers; returns how many fired.
    std::size_t advance(double seconds);
    // Main thread: runs what is queued and, on the real clock, due timers, waiting at most
    // maxWaitSeconds for something to do. Hosts call it in their loop.
    std::size_t runLoopOnce(double maxWaitSeconds);

    // --- What the screen shows ---------------------------------------------------------------
    RenderTree render();
    std::string renderJson();
    platform::CGSize screenSize() const { return screenSize_; }

    // Main thread only: the app's window and a view of it by id (null when not in the window).
    platform::UIWindow* window() const;
    platform::UIView* viewWithId(std::uint64_t viewId) const;

private:
    template <class Event>
    EventResult deliver(const char* name, Event&& event);
    void settle();
    // The view for a touch or text event: on screen and taking touches, or why not.
    EventResult findTouchable(std::uint64_t viewId, platform::UIView*& view) const;
    EventResult refuseWhileAlertIsUp() const;

    std::filesystem::path bundleDirectory_;
    std::filesystem::path documentsDirectory_;
    platform::CGSize screenSize_;
    AppEntry appEntry_;
    bool running_ = false;
};

// "UIButton 'categoryButton'" or "UILabel #42": how errors name a view.
std::string describeView(const platform::UIView& view);

}  // namespace host
