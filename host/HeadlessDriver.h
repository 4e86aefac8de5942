#pragma once

// A Device for tests: finds views by outlet name (optionally within a screen class), by class
// and by text; acts on them; keeps the console lines; moves the manual clock.
//
// Decisions:
// - Searches walk the window's view tree depth first (a view before its subviews) and return
//   the first match; a text search prefers views a person can see.
// - Acting on a view that is not found is refused with an error naming what was looked for;
//   acting on a found view goes through the Device's events (so hidden views are refused).
// - The driver captures the console for its lifetime (optionally echoing it) and puts the
//   previous sink back when it goes.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/Device.h"
#include "platform/foundation/Console.h"

namespace platform {
class UIView;
class UIViewController;
}  // namespace platform

namespace host {

class HeadlessDriver {
public:
    struct Options {
        std::filesystem::path bundleDirectory;
        std::filesystem::path documentsDirectory;
        platform::CGSize screenSize{375, 667};
        Device::AppEntry appEntry;
        bool echoConsole = false;
    };

    explicit HeadlessDriver(Options options);
    ~HeadlessDriver();
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    Device& device() { return *device_; }
    EventResult boot() { return device_->boot(); }

    // --- Finding ------------------------------------------------------------------------------
    platform::UIView* findByOutlet(std::string_view outlet, std::string_view screenClass = {}) const;
    std::vector<platform::UIView*> findAllByClass(std::string_view className) const;
    platform::UIView* findByText(std::string_view text) const;
    template <class T>
    T* outlet(std::string_view name, std::string_view screenClass = {}) const {
        return dynamic_cast<T*>(findByOutlet(name, screenClass));
    }
    // The screen of that class whose view is in the window, or null.
    platform::UIViewController* screen(std::string_view className) const;
    // The text a view shows (a label's text, a button's title, a field's text).
    static std::string textOf(const platform::UIView& view);

    // --- Acting ------------------------------------------------------------------------------
    EventResult tap(std::string_view outlet, std::string_view screenClass = {});
    EventResult tapText(std::string_view text);
    EventResult tapCell(std::string_view listOutlet, int row, std::string_view screenClass = {});
    EventResult typeText(std::string_view outlet, const std::string& text,
                         std::string_view screenClass = {});
    EventResult endEditing(std::string_view outlet, std::string_view screenClass = {});
    EventResult pressReturn(std::string_view outlet, std::string_view screenClass = {});
    EventResult selectSegment(std::string_view outlet, int index, std::string_view screenClass = {});
    EventResult scroll(std::string_view outlet, platform::CGPoint offset,
                       std::string_view screenClass = {});
    EventResult chooseDropDownRow(int row) { return device_->chooseDropDownRow(row); }
    EventResult tapAlertAction(const std::string& title) { return device_->tapAlertAction(title); }
    EventResult tapBackButton() { return device_->tapBackButton(); }
    // What a page would say once it asked the person (or already knew).
    EventResult answerNotificationPermission(platform::UNAuthorizationStatus status) {
        return device_->answerNotificationPermission(status);
    }
    std::size_t advance(double seconds) { return device_->advance(seconds); }

    // --- Reading -----------------------------------------------------------------------------
    RenderTree render() { return device_->render(); }
    std::vector<std::string> consoleLines() const;
    void clearConsole();
    bool printed(std::string_view line) const;

private:
    template <class Act>
    EventResult onOutlet(std::string_view outlet, std::string_view screenClass, Act&& act);

    mutable std::mutex consoleMutex_;
    std::vector<std::string> console_;
    std::unique_ptr<platform::ScopedConsoleSink> sink_;
    std::unique_ptr<Device> device_;
};

}  // namespace host
