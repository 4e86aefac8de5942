/*
 * Binds the command line to RunOptions and checks values as they are parsed. addRunOptions gives
 * CLI11 references to the fields, so `options` must outlive the parsing. parseScreenSize serves as
 * the validator of --screen and also yields the size itself, so a text accepted on the command
 * line is read by the same rule when the app is launched.
 */
#include "host/web/RunOptions.h"

#include <charconv>

namespace host::web {
namespace {

constexpr int kMinScreenPoints = 100;
constexpr int kMaxScreenPoints = 4000;

// from_chars skips no spaces and takes no plus sign, and `end` must reach the end of the text, so
// "375px" and " 375" are refused. A number too large for int sets `problem`. "-5" does parse and
// is left to the caller's range check.
std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || problem != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<platform::CGSize> parseScreenSize(std::string_view text, std::string& error) {
    const auto separator = text.find('x');
    // The split is at the first lowercase x: "375x667" gives 375 and 667, while "375x667x2" leaves
    // "667x2" as the height, which is not a whole number.
    const auto width = separator == std::string_view::npos ? std::nullopt : wholeNumber(text.substr(0, separator));
    const auto height = separator == std::string_view::npos ? std::nullopt : wholeNumber(text.substr(separator + 1));
    if (!width || !height) {
        error = "the screen size is WIDTHxHEIGHT in whole points, e.g. 375x667";
        return std::nullopt;
    }
    // Both limits are allowed: 100x4000 passes, 99x667 does not. `error` is written only on
    // failure.
    for (int side : {*width, *height}) {
        if (side < kMinScreenPoints || side > kMaxScreenPoints) {
            error = "each side of the screen is " + std::to_string(kMinScreenPoints) + " to " +
                    std::to_string(kMaxScreenPoints) + " points";
            return std::nullopt;
        }
    }
    return platform::CGSize{static_cast<double>(*width), static_cast<double>(*height)};
}

void addRunOptions(CLI::App& app, RunOptions& options) {
    // capture_default_str copies the field's value into the help text at this moment, so defaults
    // must be in `options` before this call.
    app.add_option("--port", options.port, "Port to serve on (0: any free port; the address printed says which)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app.add_option("--listen", options.listenAddress,
                   "Address to listen on; anything but loopback makes the app reachable from the network")
        ->capture_default_str();
    app.add_option("--bundle", options.bundleDirectory,
                   "The app bundle to run on (default: the per-user copy of the shipped bundle)");
    app.add_option("--documents", options.documentsDirectory, "The documents directory (saved photos)");
    app.add_option("--screen", options.screen, "Screen size in points, WIDTHxHEIGHT")
        ->check(CLI::Validator(
            [](std::string& value) {
                std::string error;
                // CLI11 reads an empty string from a validator as success and any other as the
                // message to show. The parsed size is dropped here; the option keeps the text.
                return parseScreenSize(value, error) ? std::string() : error;
            },
            "WIDTHxHEIGHT"))
        ->capture_default_str();
    app.add_flag("--no-browser", options.noBrowser,
                 "Only print the address; without this, a desktop with a display opens it in its browser");
    app.add_flag("--neighbours", options.neighbours,
                 "Serve the people of a household or a building, each on their own phone with their own "
                 "app; prints an invitation link for the first of them");
    app.add_flag("--reset", options.reset,
                 "Restore the shipped sample bundle into the bundle directory first (this also forgets the "
                 "remembered browsers)");
    app.add_flag("--forget-browsers", options.forgetBrowsers,
                 "Forget every browser that opened an earlier launch's address: each must open the new "
                 "printed address again");
}

}  // namespace host::web
