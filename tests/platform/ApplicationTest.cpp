/*
 * Starts an application through UIApplicationMain against a temporary main bundle and checks what
 * it leaves in the shared application. One test follows a successful start from storyboard to key
 * window, delegate and visible scene; the other gives it starts it must refuse and expects 1, a
 * console line and no key window. The bundle directory, screen bounds, shared application and
 * delegate call log belong to the whole process, so the fixture sets or clears them before a test
 * and puts them back after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "StoryboardFixtureClasses.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSBundle.h"
#include "platform/ui/UIApplication.h"
#include "platform/graphics/UIFont.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

// Created by its registered name, so a test has no instance before the start; the call log is
// static to be readable without one.
struct TestAppDelegate : UIResponder, UIApplicationDelegate {
    static inline std::vector<std::string> calls;
    std::shared_ptr<UIWindow> window_;
    bool applicationDidFinishLaunchingWithOptions(UIApplication* app, const UIApplicationLaunchOptions&) override {
        // The text tells whether a key window existed at launch. The test expects plain
        // "launched", so the window may become key only after this callback.
        calls.push_back(app->keyWindow() ? "launched (key window already)" : "launched");
        return true;
    }
    void applicationDidBecomeActive(UIApplication*) override { calls.push_back("active"); }
    std::shared_ptr<UIWindow> window() const override { return window_; }
    void setWindow(std::shared_ptr<UIWindow> window) override { window_ = std::move(window); }
};

class Application : public ::testing::Test {
protected:
    void SetUp() override {
        storyboard_test::registerFixtureClasses();
        FontCatalog::shared().load(fs::path(LENDROBE_RESOURCES_DIR) / "fonts");
        registerObject<TestAppDelegate>("TestAppDelegate");
        // The log outlives a single test, and entries from an earlier one would break the exact
        // comparison with launched, active.
        TestAppDelegate::calls.clear();
        bundleDir = std::make_unique<testsupport::TempDir>("application");
        bundle = bundleDir->path();
        // Must be read before the next line replaces it, as TearDown restores this path.
        previousBundle = NSBundle::mainBundle().bundlePath();
        NSBundle::setMainBundleDirectory(bundle);
    }
    void TearDown() override {
        UIApplication::sharedApplication().reset();
        NSBundle::setMainBundleDirectory(previousBundle);
        UIScreen::mainScreen().setBounds({0, 0, 375, 667});
        // Deleted last, when the main bundle no longer points into it.
        bundleDir.reset();
    }
    std::unique_ptr<testsupport::TempDir> bundleDir;
    fs::path bundle;
    fs::path previousBundle;
    std::vector<std::string> lines;
    // Declared after lines, so it is destroyed first and cannot append to a vector that is already
    // gone.
    ScopedConsoleSink sink{[this](std::string_view line) { lines.emplace_back(line); }};
};

TEST_F(Application, MainShowsTheInitialSceneInAKeyWindowTheSizeOfTheScreen) {
    fs::copy_file(fs::path(LENDROBE_SOURCE_DIR) / "tests/platform/fixtures/Test.storyboard.json",
                  bundle / "Main.storyboard.json");
    // Set before the start, because the window takes its size from the screen. It differs from the
    // 375 by 667 that TearDown restores, so a window of that fixed size would fail.
    UIScreen::mainScreen().setBounds({0, 0, 320, 568});
    ASSERT_EQ(UIApplicationMain(0, nullptr, nullptr, "TestAppDelegate"), 0) << (lines.empty() ? "" : lines[0]);
    UIApplication& app = UIApplication::sharedApplication();
    ASSERT_NE(app.keyWindow(), nullptr);
    EXPECT_EQ(app.keyWindow()->frame(), (CGRect{0, 0, 320, 568}));
    EXPECT_EQ(app.userInterfaceLayoutDirection(), UIUserInterfaceLayoutDirectionLeftToRight);
    auto* delegate = dynamic_cast<TestAppDelegate*>(app.delegate());
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(delegate->window().get(), app.keyWindow());
    EXPECT_EQ(TestAppDelegate::calls, (std::vector<std::string>{"launched", "active"}));
    auto* nav = dynamic_cast<UINavigationController*>(app.keyWindow()->rootViewController().get());
    ASSERT_NE(nav, nullptr);
    EXPECT_TRUE(nav->topViewController()->isAppeared());
    EXPECT_EQ(nav->topViewController()->view()->frame().width(), 320);
    EXPECT_TRUE(lines.empty());
}

TEST_F(Application, MainRefusesWhatItCannotStart) {
    struct Case {
        const char* principal;
        const char* delegate;
        bool withStoryboard;
    } cases[] = {
        {nullptr, "NoSuchDelegate", true},
        {"MyApplication", "TestAppDelegate", true},
        {nullptr, "TestAppDelegate", false},
        {nullptr, "UILabel", true},  // registered, but not an application delegate
    };
    for (const auto& c : cases) {
        // Removing first matters twice: copy_file fails on an existing target, and the third case
        // must not find the storyboard copied for the second.
        fs::remove(bundle / "Main.storyboard.json");
        if (c.withStoryboard) {
            fs::copy_file(fs::path(LENDROBE_SOURCE_DIR) / "tests/platform/fixtures/Test.storyboard.json",
                          bundle / "Main.storyboard.json");
        }
        // Each case has to print its own message, not pass on the one before.
        lines.clear();
        EXPECT_EQ(UIApplicationMain(0, nullptr, c.principal, c.delegate), 1) << c.delegate;
        EXPECT_FALSE(lines.empty()) << c.delegate;
        EXPECT_EQ(UIApplication::sharedApplication().keyWindow(), nullptr) << c.delegate;
    }
}

}  // namespace
