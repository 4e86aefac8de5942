#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <CLI/CLI.hpp>

#include "host/web/OpenBrowser.h"
#include "host/web/RunOptions.h"
#include "tests/support/TempDir.h"

namespace {

TEST(OpenBrowserTest, OnlyADesktopWithADisplayOpensTheBrowser) {
    struct Case {
        const char* x11;
        const char* wayland;
        bool display;
    };
    const Case cases[] = {
        {nullptr, nullptr, false}, {"", "", false},         {":0", nullptr, true},
        {nullptr, "wayland-0", true}, {"", "wayland-0", true}, {":1", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host::web::hasDisplay(c.x11, c.wayland), c.display)
            << (c.x11 ? c.x11 : "(none)") << " / " << (c.wayland ? c.wayland : "(none)");
    }
}

TEST(OpenBrowserTest, NoBrowserIsAFlagOfTheRunOptions) {
    for (const bool given : {false, true}) {
        CLI::App app;
        host::web::RunOptions options;
        host::web::addRunOptions(app, options);
        std::vector<std::string> words = given ? std::vector<std::string>{"--no-browser"} : std::vector<std::string>{};
        std::vector<const char*> argv{"lendrobe"};
        for (auto& word : words) argv.push_back(word.c_str());
        app.parse(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(options.noBrowser, given);
    }
}

// xdg-open found on PATH gets the address as its one argument, and a slow one (a browser that
// keeps it running) does not hold the caller.
TEST(OpenBrowserTest, TheAddressGoesToXdgOpenWithoutWaitingForIt) {
    testsupport::TempDir dir("open-browser");
    const auto told = dir / "told.txt";
    const auto script = dir.write("xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$1\" \"$#\" > \"" + told.string() +
                                                  ".part\" && mv \"" + told.string() + ".part\" \"" + told.string() +
                                                  "\"\nexec sleep 2\n");
    ::chmod(script.c_str(), 0700);
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("PATH", (dir.path().string() + ":" + savedPath).c_str(), 1);
    std::string error;
    const std::string address = "http://127.0.0.1:8080/?token=ab&x=1";
    const bool opened = host::web::openInBrowser(address, error);
    ::setenv("PATH", savedPath.c_str(), 1);
    ASSERT_TRUE(opened) << error;

    // The opener runs on its own; wait (bounded) for what it was told.
    std::string seen;
    for (int i = 0; i < 200 && seen.empty(); ++i) {
        std::ifstream in(told);
        if (in) {
            std::ostringstream text;
            text << in.rdbuf();
            seen = text.str();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    EXPECT_EQ(seen, address + "|1");
    // The sleeping opener is left to end by itself (it belongs to init, not to this test).
}

}  // namespace
