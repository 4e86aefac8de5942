#include <atomic>
#include <csignal>
#include <cstdio>

#include "host/Device.h"
#include "host/WebHost.h"
#include "host/web/DataLocations.h"
#include "host/web/HostNames.h"
#include "host/web/RunOptions.h"
#include "model/ImageRetriever.h"
#include "platform/Console.h"

namespace host::web {
namespace {

namespace fs = std::filesystem;

std::atomic<WebHost*> runningHost{nullptr};
static_assert(std::atomic<WebHost*>::is_always_lock_free);

extern "C" void stopOnSignal(int) {
    if (WebHost* host = runningHost.load()) host->requestStop();
}

void installStopSignals() {
    struct sigaction action {};
    action.sa_handler = stopOnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A browser that goes away mid-answer must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
}

int fail(const std::string& message) {
    std::fprintf(stderr, "lendrobe: %s\n", message.c_str());
    return 1;
}

}  // namespace

int runInBrowser(const RunOptions& options, const std::function<void()>& registerClasses,
                 const fs::path& shippedBundle, const fs::path& webDirectory) {
    std::string error;
    const auto screen = parseScreenSize(options.screen, error);
    if (!screen) return fail("--screen: " + error);

    fs::path bundle = options.bundleDirectory;
    fs::path documents = options.documentsDirectory;
    if (bundle.empty() || documents.empty()) {
        const auto data = defaultDataDirectory(error);
        if (!data) return fail(error);
        if (bundle.empty()) bundle = *data / "Bundle";
        if (documents.empty()) documents = *data / "Documents";
    }
    BundlePreparation prepared = BundlePreparation::used;
    if (!prepareBundle(shippedBundle, bundle, options.reset, prepared, error)) return fail(error);
    if (prepared == BundlePreparation::copied) std::printf("Copied the sample bundle to %s\n", bundle.c_str());
    if (prepared == BundlePreparation::restored) std::printf("Restored the sample bundle in %s\n", bundle.c_str());
    if (!prepareDocuments(documents, error)) return fail(error);

    Device device(bundle, documents, *screen, Device::Clock::real, registerClasses);
    // Photos saved in earlier runs keep their numbers: a new one never replaces one of them.
    model::restoreImageCounter();
    if (auto booted = device.boot(); !booted) return fail("the app did not start: " + booted.error);

    WebHostOptions hostOptions;
    hostOptions.listenAddress = options.listenAddress;
    hostOptions.port = options.port;
    hostOptions.webDirectory = webDirectory;
    hostOptions.bundleDirectory = bundle;
    WebHost host(device, hostOptions);
    if (!host.start(error)) return fail(error);

    if (!isLoopbackAddress(options.listenAddress)) {
        std::fprintf(stderr,
                     "Warning: listening on %s: the app is reachable from the network. Anyone who has the "
                     "address below, token included, can use it.\n",
                     options.listenAddress.c_str());
    }
    platform::flushConsole();
    std::printf("Open %s\n", host.startAddress().c_str());
    std::printf("Press Ctrl-C to stop.\n");
    std::fflush(stdout);
    std::fflush(stderr);

    runningHost.store(&host);
    installStopSignals();
    host.run();
    runningHost.store(nullptr);
    // The app's own lines come first, in order.
    platform::flushConsole();
    std::printf("Stopped.\n");
    std::fflush(stdout);
    return 0;
}

}  // namespace host::web
