#pragma once

// The whole app on a headless Device: the shipped bundle copied to a temporary directory, a
// manual clock, the console captured, and the app-wide values put back between tests.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "browse/BrowseState.h"
#include "closet/AddItemState.h"
#include "host/HeadlessDriver.h"
#include "model/AppState.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICollectionView.h"
#include "platform/graphics/UIColor.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "shell/AppClasses.h"
#include "shell/AppMain.h"
#include "shell/MainViewController.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace shelltest {

namespace fs = std::filesystem;
using json = nlohmann::json;

using testsupport::readText;
using testsupport::writeText;

// The shipped bundle as the app reads it (the sample photos are not part of it).
inline void copyShippedBundle(const fs::path& into) {
    const fs::path shipped = LENDROBE_RESOURCES_DIR;
    fs::create_directories(into);
    for (const char* file : {"Main.storyboard.json", "search.json", "test2.json"}) {
        fs::copy_file(shipped / file, into / file, fs::copy_options::overwrite_existing);
    }
    for (const char* folder : {"Assets", "fonts"}) {
        fs::copy(shipped / folder, into / folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
}

class ShellAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::make_unique<testsupport::TempDir>("ui");
        copyShippedBundle(bundle());
        fs::create_directories(documents());
        shell::resetAppValues();
    }

    void TearDown() override {
        driver_.reset();
        shell::resetAppValues();
        root_.reset();
    }

    fs::path bundle() const { return *root_ / "Bundle"; }
    fs::path documents() const { return *root_ / "Documents"; }
    fs::path documentFile() const { return bundle() / "search.json"; }
    json document() const { return json::parse(readText(documentFile())); }

    // Boots the app on a screen of that size; the start screen is showing afterwards.
    // `beforeLaunch` runs once the device is made (its bundle and documents are the app's) and
    // before the app launches, as a person's app of neighbours mode is told who it serves.
    void boot(platform::CGSize screen = {375, 667}, const std::function<void()>& beforeLaunch = {}) {
        host::HeadlessDriver::Options options;
        options.bundleDirectory = bundle();
        options.documentsDirectory = documents();
        options.screenSize = screen;
        options.appEntry = [] { return shell::appMain(0, nullptr); };
        driver_.reset();  // one Device at a time: the old one leaves the process-wide app first
        driver_ = std::make_unique<host::HeadlessDriver>(std::move(options));
        if (beforeLaunch) beforeLaunch();
        const host::EventResult booted = driver_->boot();
        ASSERT_TRUE(booted.ok) << booted.error;
    }

    host::HeadlessDriver& app() { return *driver_; }

    // The onboarding road into the tabs: "Continue", the alert's "OK", "Continue with Facebook".
    void openTabs() {
        expectOk(app().tapText("Continue"));
        expectOk(app().tapAlertAction("OK"));
        expectOk(app().tapText("Continue with Facebook"));
        ASSERT_NE(tabs(), nullptr) << "the tab container is not on screen";
    }

    // What a person sees: the topmost presented screen, or the top of its navigation stack.
    platform::UIViewController* visibleScreen() {
        platform::UIWindow* window = app().device().window();
        if (!window) return nullptr;
        platform::UIViewController* top = window->topmostPresentedViewController();
        if (!top) top = window->rootViewController().get();
        if (auto* nav = dynamic_cast<platform::UINavigationController*>(top)) return nav->topViewController();
        return top;
    }
    std::string visibleScreenClass() {
        platform::UIViewController* screen = visibleScreen();
        return screen ? screen->runtimeClassName() : std::string("(none)");
    }

    shell::MainViewController* tabs() {
        return dynamic_cast<shell::MainViewController*>(app().screen("MainViewController"));
    }
    // The navigation controller presented above the tabs, or null.
    platform::UINavigationController* navigation() {
        platform::UIWindow* window = app().device().window();
        if (!window) return nullptr;
        return dynamic_cast<platform::UINavigationController*>(window->topmostPresentedViewController());
    }

    void pressTab(int index) {
        shell::MainViewController* main = tabs();
        ASSERT_NE(main, nullptr);
        ASSERT_LT(static_cast<std::size_t>(index), main->buttons.size());
        expectOk(app().device().tap(main->buttons[static_cast<std::size_t>(index)]->viewId()));
    }

    // The rendered cells of a list view, ordered by row.
    std::vector<platform::RenderNode> renderedCells(const std::string& reuseIdentifier) {
        std::vector<platform::RenderNode> cells;
        collectCells(app().render().window, reuseIdentifier, cells);
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.row < b.row; });
        return cells;
    }

    // A rendered view by outlet name inside a node (a cell).
    static const platform::RenderNode* part(const platform::RenderNode& node, const std::string& outlet) {
        return host::findNode(node, [&](const platform::RenderNode& n) { return n.outlet == outlet; });
    }

    // The id of the first shown control that sends that action.
    std::uint64_t controlWithAction(const std::string& action) {
        const auto tree = app().render();  // findNode points into it: keep it past this line
        const platform::RenderNode* node = host::findNode(tree.window, [&](const platform::RenderNode& n) {
            return n.action == action && !n.hidden;
        });
        return node ? node->id : 0;
    }

    bool printedInOrder(const std::vector<std::string>& expected) {
        const std::vector<std::string> lines = app().consoleLines();
        auto at = lines.begin();
        for (const auto& line : expected) {
            at = std::find(at, lines.end(), line);
            if (at == lines.end()) return false;
            ++at;
        }
        return true;
    }

    static void expectOk(const host::EventResult& result) { EXPECT_TRUE(result.ok) << result.error; }

private:
    static void collectCells(const platform::RenderNode& node, const std::string& reuseIdentifier,
                             std::vector<platform::RenderNode>& cells) {
        if (node.reuseIdentifier == reuseIdentifier && !node.hidden) {
            cells.push_back(node);
            return;
        }
        for (const auto& child : node.children) collectCells(child, reuseIdentifier, cells);
    }

    std::unique_ptr<testsupport::TempDir> root_;
    std::unique_ptr<host::HeadlessDriver> driver_;
};

// The user entry of the document with that user_ID, or null.
inline const json* userEntry(const json& document, std::int64_t userId) {
    for (const auto& user : document) {
        if (user.value("user_ID", std::int64_t{-1}) == userId) return &user;
    }
    return nullptr;
}

// The closet item of the document whose image is that catalogue name, or null.
inline const json* closetItemWithImage(const json& document, const std::string& image) {
    for (const auto& user : document) {
        const auto closet = user.find("closet");
        if (closet == user.end()) continue;
        for (const auto& item : *closet) {
            if (item.value("image", std::string()) == image) return &item;
        }
    }
    return nullptr;
}

}  // namespace shelltest
