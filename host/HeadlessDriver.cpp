/*
 * Drives a Device on a manual clock by outlet names and shown text instead of view ids, and
 * records what the app prints. A lookup walks the window's tree depth first, carrying along the
 * class of the nearest owning controller, and the id of the view it finds goes to the matching
 * Device event, which decides whether that view can be touched. Lookups are repeated on each call
 * and nothing found is cached. Console lines collect in console_, which is read and written under
 * consoleMutex_.
 */
#include "host/HeadlessDriver.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

namespace host {
namespace {

using platform::UIView;

// Visits the window's views depth first with the class of the screen each belongs to; stops
// when `visit` returns true.
template <class Visit>
bool walk(UIView& view, std::string_view screenClass, const Visit& visit) {
    // screenClass is a string_view, so the name it points to must live in this frame until the
    // recursion below is done. The nearest controller wins: views inside a child controller's view
    // are reported under the child's class.
    std::string ownClass;
    if (auto* controller = view.owningViewController()) {
        ownClass = controller->runtimeClassName();
        screenClass = ownClass;
    }
    // A parent is visited before its children, and a controller's root view already counts as part
    // of that controller's screen.
    if (visit(view, screenClass)) return true;
    // Copy: a visit never changes the tree, but a list may lay out while its cells are read.
    const auto subviews = view.subviews();
    for (const auto& child : subviews) {
        if (walk(*child, screenClass, visit)) return true;
    }
    return false;
}

// For outlet "saveButton" and class "EditScreen" this reads "no view with outlet 'saveButton' in
// EditScreen on screen"; with an empty class the middle part is left out.
std::string notFound(std::string_view outlet, std::string_view screenClass) {
    std::string message = "no view with outlet '" + std::string(outlet) + "'";
    if (!screenClass.empty()) message += " in " + std::string(screenClass);
    return message + " on screen";
}

}  // namespace

HeadlessDriver::HeadlessDriver(Options options) {
    const bool echo = options.echoConsole;
    // Installed before the Device is made, so that lines from its constructor, such as a rejected
    // screen size, are recorded as well.
    sink_ = std::make_unique<platform::ScopedConsoleSink>([this, echo](std::string_view line) {
        {
            // The lock covers the append alone and is released before the echo, so slow output
            // does not hold up readers.
            std::lock_guard lock(consoleMutex_);
            console_.emplace_back(line);
        }
        if (echo) std::fprintf(stderr, "[console] %.*s\n", int(line.size()), line.data());
    });
    device_ = std::make_unique<Device>(std::move(options.bundleDirectory),
                                       std::move(options.documentsDirectory), options.screenSize,
                                       Device::Clock::manual, std::move(options.appEntry));
}

HeadlessDriver::~HeadlessDriver() {
    device_.reset();  // the app's last lines still reach this driver
    sink_.reset();
}

// Returns the first match in tree order, hidden views included; the Device's event then explains
// why such a view can't be used. When several screens share an outlet name, screenClass picks
// between them, and an empty one matches any screen.
UIView* HeadlessDriver::findByOutlet(std::string_view outlet, std::string_view screenClass) const {
    platform::UIWindow* window = device_->window();
    if (!window) return nullptr;
    UIView* found = nullptr;
    walk(*window, {}, [&](UIView& view, std::string_view inScreen) {
        if (view.outletName() != outlet) return false;
        if (!screenClass.empty() && inScreen != screenClass) return false;
        found = &view;
        return true;
    });
    return found;
}

std::vector<UIView*> HeadlessDriver::findAllByClass(std::string_view className) const {
    std::vector<UIView*> views;
    if (platform::UIWindow* window = device_->window()) {
        walk(*window, {}, [&](UIView& view, std::string_view) {
            // Compares the exact class name, so subclasses are not found. Returning false
            // throughout keeps the walk going over the whole tree.
            if (view.runtimeClassName() == className) views.push_back(&view);
            return false;
        });
    }
    return views;
}

// Prefers a view that is visible: if the first "Save" is hidden and the second is shown, the
// second is returned. With no visible match the first hidden one is, so tapText gets the Device's
// "is not visible" error and not "no view".
UIView* HeadlessDriver::findByText(std::string_view text) const {
    platform::UIWindow* window = device_->window();
    if (!window) return nullptr;
    UIView* shown = nullptr;
    UIView* any = nullptr;
    walk(*window, {}, [&](UIView& view, std::string_view) {
        if (textOf(view) != text) return false;
        if (!any) any = &view;
        if (view.isShownOnScreen()) {
            shown = &view;
            return true;
        }
        return false;
    });
    return shown ? shown : any;
}

// Finds controllers through their views, so one whose view is not in the window gives null. Of
// several with the same class, the first in tree order is returned.
platform::UIViewController* HeadlessDriver::screen(std::string_view className) const {
    platform::UIWindow* window = device_->window();
    if (!window) return nullptr;
    platform::UIViewController* found = nullptr;
    walk(*window, {}, [&](UIView& view, std::string_view) {
        auto* controller = view.owningViewController();
        if (!controller || controller->runtimeClassName() != className) return false;
        found = controller;
        return true;
    });
    return found;
}

// Reads the text from the view's render node, so a search compares the same text that rendering
// puts there.
std::string HeadlessDriver::textOf(const UIView& view) {
    platform::RenderNode node;
    view.fillRenderNode(node);
    return node.text;
}

template <class Act>
EventResult HeadlessDriver::onOutlet(std::string_view outlet, std::string_view screenClass,
                                     Act&& act) {
    UIView* view = findByOutlet(outlet, screenClass);
    if (!view) return EventResult::failure(notFound(outlet, screenClass));
    // Passes the id and not the pointer: the Device looks the view up again inside the event, so a
    // view removed in between is refused and not dereferenced.
    return act(view->viewId());
}

EventResult HeadlessDriver::tap(std::string_view outlet, std::string_view screenClass) {
    return onOutlet(outlet, screenClass, [this](std::uint64_t id) { return device_->tap(id); });
}

// The text may belong to a label inside a button or cell; Device::tap climbs from there to the
// ancestor that handles the touch.
EventResult HeadlessDriver::tapText(std::string_view text) {
    UIView* view = findByText(text);
    if (!view) return EventResult::failure("no view showing \"" + std::string(text) + "\"");
    return device_->tap(view->viewId());
}

EventResult HeadlessDriver::tapCell(std::string_view listOutlet, int row,
                                    std::string_view screenClass) {
    return onOutlet(listOutlet, screenClass,
                    [this, row](std::uint64_t id) { return device_->tapCell(id, row); });
}

EventResult HeadlessDriver::typeText(std::string_view outlet, const std::string& text,
                                     std::string_view screenClass) {
    return onOutlet(outlet, screenClass,
                    [this, &text](std::uint64_t id) { return device_->typeText(id, text); });
}

EventResult HeadlessDriver::endEditing(std::string_view outlet, std::string_view screenClass) {
    return onOutlet(outlet, screenClass,
                    [this](std::uint64_t id) { return device_->endEditing(id); });
}

EventResult HeadlessDriver::pressReturn(std::string_view outlet, std::string_view screenClass) {
    return onOutlet(outlet, screenClass,
                    [this](std::uint64_t id) { return device_->pressReturn(id); });
}

EventResult HeadlessDriver::selectSegment(std::string_view outlet, int index,
                                          std::string_view screenClass) {
    return onOutlet(outlet, screenClass,
                    [this, index](std::uint64_t id) { return device_->selectSegment(id, index); });
}

EventResult HeadlessDriver::scroll(std::string_view outlet, platform::CGPoint offset,
                                   std::string_view screenClass) {
    return onOutlet(outlet, screenClass,
                    [this, offset](std::uint64_t id) { return device_->scroll(id, offset); });
}

std::vector<std::string> HeadlessDriver::consoleLines() const {
    std::lock_guard lock(consoleMutex_);
    // Hands out a copy made under the lock, so lines printed later do not change what the caller
    // holds.
    return console_;
}

void HeadlessDriver::clearConsole() {
    std::lock_guard lock(consoleMutex_);
    console_.clear();
}

// Matches a whole line exactly: "failed" does not match the recorded line "boot failed".
bool HeadlessDriver::printed(std::string_view line) const {
    std::lock_guard lock(consoleMutex_);
    return std::find(console_.begin(), console_.end(), line) != console_.end();
}

}  // namespace host
