#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>

#include <atomic>
#include <csignal>
#include <optional>
#include <cstdio>
#include <cstdlib>

#include "host/Device.h"
#include "host/WebHost.h"
#include "host/web/BundleLock.h"
#include "host/web/DataLocations.h"
#include "host/web/HostNames.h"
#include "host/web/LaunchSteps.h"
#include "host/web/OpenBrowser.h"
#include "host/web/RememberedBrowsers.h"
#include "host/web/RunOptions.h"
#include "host/web/TerminalQr.h"
#include "model/store/DocumentStore.h"
#include "model/ImageRetriever.h"
#include "model/PhoneAddress.h"
#include "platform/foundation/Console.h"

namespace host::web {
namespace {

namespace fs = std::filesystem;

int fail(const std::string& message) { return refuseLaunch(message); }

std::atomic<WebHost*> runningHost{nullptr};
static_assert(std::atomic<WebHost*>::is_always_lock_free);

extern "C" void stopOnSignal(int) {
    if (WebHost* host = runningHost.load()) host->requestStop();
}

// The address a phone uses: the listening address, or for every interface, the first one
// that is not loopback.
std::string networkAddress(const std::string& listenAddress, const WebHost& host) {
    std::string name = urlHost(listenAddress);
    if (isWildcardAddress(listenAddress)) {
        for (const auto& candidate : allowedHostNames(listenAddress)) {
            if (!isLoopbackAddress(candidate)) {
                name = candidate;
                break;
            }
        }
    }
    return "http://" + name + ":" + std::to_string(host.port()) + "/?token=" + host.token();
}

// Each connection is a descriptor: the server's connection cap must fit under the process's
// limit, which is often 1024 by default while the hard limit is far above.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 65536);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int runInBrowser(const RunOptions& options, const Device::AppEntry& appEntry,
                 const fs::path& shippedBundle, const fs::path& webDirectory) {
    std::string error;
    const auto screen = parseScreenSize(options.screen, error);
    if (!screen) return fail("--screen: " + error);

    PreparedLaunch launch;
    if (!prepareLaunch(options, shippedBundle, false, launch, error)) return fail(error);
    const fs::path& bundle = launch.bundle;
    const fs::path& documents = launch.documents;
    if (options.forgetBrowsers) {
        if (!RememberedBrowsers::forgetAll(bundle / kRememberedBrowsersFile, error)) return fail(error);
        std::printf("Forgot the browsers remembered from earlier launches.\n");
    }

    Device device(bundle, documents, *screen, Device::Clock::real, appEntry);
    // Photos saved in earlier runs keep their numbers: a new one never replaces one of them.
    model::restoreImageCounter();
    if (auto booted = device.boot(); !booted) return fail("the app did not start: " + booted.error);

    WebHostOptions hostOptions;
    hostOptions.listenAddress = options.listenAddress;
    hostOptions.port = options.port;
    hostOptions.webDirectory = webDirectory;
    hostOptions.bundleDirectory = bundle;
    hostOptions.keepBrowsersIn = bundle;
    raiseDescriptorLimit();
    WebHost host(device, hostOptions);
    if (!host.start(error)) return fail(error);
    for (const auto& warning : host.warnings()) std::fprintf(stderr, "lendrobe: %s\n", warning.c_str());

    const bool onNetwork = !isLoopbackAddress(options.listenAddress);
    if (onNetwork) {
        std::fprintf(stderr,
                     "Warning: listening on %s: the app is reachable from the network, and its traffic is not "
                     "encrypted: anyone on that network can read what it sends, token included. Anyone who "
                     "has the address below can use it.\n",
                     options.listenAddress.c_str());
    }
    launch.bundleLock->recordAddress(host.startAddress());
    platform::flushConsole();
    std::printf("Open %s\n", host.startAddress().c_str());
    if (onNetwork) {
        const std::string phoneAddress = networkAddress(options.listenAddress, host);
        // The settings screen's Invite friends shows it too.
        model::phoneAddress() = phoneAddress;
        model::phoneAddressCode() = qrCodeImage(phoneAddress);
        std::printf("On a phone on the same network, open %s\nor point its camera at this code:\n%s",
                    phoneAddress.c_str(), terminalQrCode(phoneAddress).c_str());
    }
    std::printf("Press Ctrl-C to stop.\n");
    std::fflush(stdout);
    std::fflush(stderr);
    if (!options.noBrowser && hasDisplay(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))) {
        std::string openError;
        // The address is printed either way: a browser that does not open costs nothing more.
        if (!openInBrowser(host.startAddress(), openError)) {
            std::fprintf(stderr, "lendrobe: could not open a browser (%s)\n", openError.c_str());
        }
    }

    runningHost.store(&host);
    installStopSignals(stopOnSignal);
    host.run();
    runningHost.store(nullptr);
    // The spares kept for fast saves are scratch: none outlives the run.
    model::removeDocumentSpares();
    // The app's own lines come first, in order.
    platform::flushConsole();
    std::printf("Stopped.\n");
    std::fflush(stdout);
    return 0;
}

}  // namespace host::web
