/*
 * Checks the options of one person's app, starts the app and its loopback server, and serves until
 * a stop request. The order carries the design: the channel object exists before the device boots,
 * because the screens reach the host through it; the web server starts next, because the channel's
 * first line tells its port and token; the channel's reader starts last. Signals and a vanished
 * host both end the run through one global pointer to the running server. Each way out after the
 * mode is set also resets it.
 */
#include "host/web/PersonMode.h"

#include <sys/stat.h>

#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

#include "host/WebHost.h"
#include "host/web/DataLocations.h"
#include "host/web/HostNames.h"
#include "host/web/LaunchSteps.h"
#include "host/web/PersonChannel.h"
#include "model/AppState.h"
#include "model/NeighbourLink.h"
#include "platform/foundation/Console.h"

namespace host::web {
namespace {

namespace fs = std::filesystem;

// Null whenever no server is ready to be stopped. The signal handler and the channel's callback
// can only reach the server through it, since neither can be handed the local object in
// runAsPerson.
std::atomic<WebHost*> runningPerson{nullptr};

extern "C" void stopPersonOnSignal(int) {
    if (WebHost* host = runningPerson.load()) host->requestStop();
}

int refuse(const std::string& message) { return refuseLaunch(message, 2); }

// The whole text must be the number: "42" gives 42, while "42x" stops early, "" has no digits and
// a value beyond 64 bits is out of range, so these give nothing.
std::optional<std::int64_t> userIdFrom(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || problem != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// fstat fails for a number that is not open, so a closed descriptor and an ordinary file are both
// turned down here, before the channel takes the descriptor over.
bool isSocket(int descriptor) {
    struct stat status {};
    return descriptor >= 0 && ::fstat(descriptor, &status) == 0 && S_ISSOCK(status.st_mode);
}

// Why these options make no person's app, or nothing when they do.
std::optional<std::string> problemWith(const RunOptions& options, const PersonOptions& person) {
    // Reached when only the other two options were given, as PersonOptions::requested() is true
    // for either of them alone.
    if (person.person.empty()) return "--may-sign-up and --channel-fd go with --person";
    if (person.person != "guest" && !userIdFrom(person.person)) {
        return "--person is a user_ID (a whole number) or guest, not \"" + person.person + "\"";
    }
    if (person.maySignUp && person.person != "guest") return "--may-sign-up is for a guest only";
    if (person.channelDescriptor < 0) return "--person needs --channel-fd, the host's end of the channel";
    if (!isSocket(person.channelDescriptor)) {
        return "--channel-fd " + std::to_string(person.channelDescriptor) + " is not an open socket";
    }
    if (!isLoopbackAddress(options.listenAddress)) {
        return "a person's app serves loopback alone, not " + options.listenAddress;
    }
    if (options.reset) return "--reset is the host's to do, not a person's app's";
    return std::nullopt;
}

}  // namespace

void addPersonOptions(CLI::App& app, PersonOptions& options) {
    // An empty group hides them from --help: only the host of neighbours mode uses them.
    app.add_option("--person", options.person, "The person this app serves: a user_ID, or guest")->group("");
    app.add_flag("--may-sign-up", options.maySignUp, "The guest came with a valid invitation")->group("");
    app.add_option("--channel-fd", options.channelDescriptor, "The host's channel, an open socket")->group("");
}

int runAsPerson(const RunOptions& options, const PersonOptions& person, const Device::AppEntry& appEntry,
                const fs::path& webDirectory) {
    if (const auto problem = problemWith(options, person)) return refuse(*problem);
    std::string error;
    const auto screen = parseScreenSize(options.screen, error);
    if (!screen) return refuse("--screen: " + error);

    fs::path bundle = options.bundleDirectory;
    fs::path documents = options.documentsDirectory;
    if (bundle.empty() || documents.empty()) {
        const auto data = defaultDataDirectory(error);
        if (!data) return refuse(error);
        if (bundle.empty()) bundle = *data / "Bundle";
        if (documents.empty()) documents = *data / "Documents";
    }
    std::error_code noFolder;
    if (!fs::is_directory(bundle, noFolder)) return refuse("no bundle at " + bundle.string());
    ::umask(077);
    if (!prepareDocuments(documents, error)) return refuse(error);

    // The callback looks the server up when it runs instead of capturing it: the server is built
    // further down, and the pointer is null again once serving is over.
    auto channel = std::make_shared<PersonChannel>(person.channelDescriptor, [] {
        if (WebHost* host = runningPerson.load()) host->requestStop();
    });
    Device device(bundle, documents, *screen, Device::Clock::real, appEntry);
    if (person.person == "guest") {
        model::startAsGuest(channel, person.maySignUp);
    } else {
        model::neighboursMode() = model::NeighboursMode{channel, false, false};
        // The dereference relies on problemWith having refused any person that is neither guest
        // nor a whole number.
        model::signInAs(*userIdFrom(person.person));
    }
    if (auto booted = device.boot(); !booted) {
        model::neighboursMode().reset();
        return refuse("the app did not start: " + booted.error);
    }

    WebHostOptions hostOptions;
    hostOptions.listenAddress = options.listenAddress;
    hostOptions.port = options.port;
    hostOptions.webDirectory = webDirectory;
    hostOptions.bundleDirectory = bundle;
    WebHost host(device, hostOptions);
    if (!host.start(error)) {
        model::neighboursMode().reset();
        return refuse(error);
    }
    // Set before the reader starts: a host already gone stops this app at once.
    runningPerson.store(&host);
    installStopSignals(stopPersonOnSignal);
    // The reader runs before the ready line goes out, and a failed start skips that line. The port
    // and token are asked of the started server, not of the options.
    if (!channel->start(error) || !channel->sendReady(host.port(), host.token(), error)) {
        runningPerson.store(nullptr);
        channel->stop();
        model::neighboursMode().reset();
        return refuse(error);
    }
    host.run();
    // Cleared before the reader is joined, so a later callback finds null. One that already holds
    // the pointer ends within stop(), while the server still exists.
    runningPerson.store(nullptr);
    channel->stop();
    // The screens' link goes with the channel: nothing asks a stopped reader.
    model::neighboursMode().reset();
    platform::flushConsole();
    return 0;
}

}  // namespace host::web
