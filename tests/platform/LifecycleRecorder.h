/*
 * Lets tests check the order of view controller callbacks across several screens. Controllers made
 * by one ScreenFixture append to the same log, so calls to different screens appear in the order
 * in which they happened. A test builds its screens with make(), puts the first one up with
 * show(), acts, and then reads the log.
 */
#pragma once

// Test screens that write their lifecycle callbacks into one shared log.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

namespace lifecycle_test {

using Log = std::vector<std::string>;

class RecordingController : public platform::UIViewController {
public:
    RecordingController(std::string name, std::shared_ptr<Log> log) : name_(std::move(name)), log_(std::move(log)) {}

    void viewDidLoad() override { record("viewDidLoad"); }
    void viewWillAppear(bool) override { record("willAppear"); }
    void viewDidAppear(bool) override { record("didAppear"); }
    void viewWillDisappear(bool) override { record("willDisappear"); }
    void viewDidDisappear(bool) override { record("didDisappear"); }
    // A null parent means the controller is being removed, and the log marks that case with
    // "(nil)".
    void willMoveToParentViewController(platform::UIViewController* parent) override {
        record(parent ? "willMove" : "willMove(nil)");
    }
    void didMoveToParentViewController(platform::UIViewController* parent) override {
        record(parent ? "didMove" : "didMove(nil)");
    }
    std::string className() const override { return name_; }

private:
    // A controller named "A" logs "A.viewDidLoad".
    void record(const std::string& what) { log_->push_back(name_ + "." + what); }
    std::string name_;
    std::shared_ptr<Log> log_;
};

// A key, visible window for the duration of a test; the application is reset afterwards.
struct ScreenFixture {
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>(platform::CGRect{0, 0, 375, 667});

    std::shared_ptr<RecordingController> make(const std::string& name) {
        return std::make_shared<RecordingController>(name, log);
    }
    void show(std::shared_ptr<platform::UIViewController> root) {
        window->setRootViewController(std::move(root));
        window->makeKeyAndVisible();
        // Drops the entries from putting up the root, so the log starts with what the test does
        // next.
        log->clear();
    }
    // Runs before the members are destroyed, so window and log still exist during the reset.
    ~ScreenFixture() { platform::UIApplication::sharedApplication().reset(); }
};

}  // namespace lifecycle_test
