#pragma once

// The command line of `lendrobe` with no subcommand: run the app in the browser.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

#include "host/Device.h"
#include "platform/graphics/Geometry.h"

namespace host::web {

struct RunOptions {
    int port = 8080;
    std::string listenAddress = "127.0.0.1";
    std::string bundleDirectory;     // empty: the per-user bundle
    std::string documentsDirectory;  // empty: the per-user documents
    std::string screen = "375x667";
    bool reset = false;
    bool forgetBrowsers = false;  // drop the browsers remembered from earlier launches first
    bool noBrowser = false;  // with a display, the printed address is opened unless this is set
    bool neighbours = false;  // serve many people, each with their own app (host/neighbours)
};

// Screens from 100 to 4000 points each way, written WIDTHxHEIGHT with whole numbers.
std::optional<platform::CGSize> parseScreenSize(std::string_view text, std::string& error);

// Adds the run options to the program's own command line (they apply when no subcommand is
// given).
void addRunOptions(CLI::App& app, RunOptions& options);

// Prepares the data, boots the app, serves it until SIGINT or SIGTERM. Returns the exit code.
// `appEntry` starts the app (see Device); `shippedBundle` is the bundle as shipped and
// `webDirectory` the browser client.
int runInBrowser(const RunOptions& options, const Device::AppEntry& appEntry,
                 const std::filesystem::path& shippedBundle, const std::filesystem::path& webDirectory);

}  // namespace host::web
