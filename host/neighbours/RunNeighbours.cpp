#include "host/neighbours/RunNeighbours.h"

#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>

#include "host/neighbours/Gateway.h"
#include "host/web/BundleLock.h"
#include "host/web/DataLocations.h"
#include "host/web/HostNames.h"
#include "host/web/TerminalQr.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSBundle.h"

namespace host::neighbours {
namespace {

namespace fs = std::filesystem;

std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void stopGatewayOnSignal(int) { stopRequested.store(true); }

void installStopSignals() {
    struct sigaction action {};
    action.sa_handler = stopGatewayOnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

int fail(const std::string& message) {
    std::fprintf(stderr, "lendrobe: %s\n", message.c_str());
    return 1;
}

std::optional<web::BundleLock> lockBundle(const fs::path& bundle, std::string& refusal) {
    std::optional<web::BundleLock> lock;
    std::string detail;
    switch (web::BundleLock::take(bundle, lock, detail)) {
        case web::BundleLock::Outcome::taken: return lock;
        case web::BundleLock::Outcome::heldByAnother: refusal = web::alreadyRunningLine(bundle, detail); break;
        case web::BundleLock::Outcome::failed: refusal = detail; break;
    }
    return std::nullopt;
}

// Where a phone reaches this computer: the listening address, or for every interface the first
// one that is not loopback.
std::string phoneHost(const std::string& listenAddress, int port) {
    std::string name = web::urlHost(listenAddress);
    if (web::isWildcardAddress(listenAddress)) {
        for (const auto& candidate : web::allowedHostNames(listenAddress)) {
            if (!web::isLoopbackAddress(candidate)) {
                name = candidate;
                break;
            }
        }
    }
    return name + ":" + std::to_string(port);
}

}  // namespace

int runNeighbours(const web::RunOptions& options, const fs::path& shippedBundle, const fs::path& appProgram) {
    std::string error;
    if (!web::parseScreenSize(options.screen, error)) return fail("--screen: " + error);
    fs::path bundle = options.bundleDirectory;
    fs::path documents = options.documentsDirectory;
    if (bundle.empty() || documents.empty()) {
        const auto data = web::defaultDataDirectory(error);
        if (!data) return fail(error);
        if (bundle.empty()) bundle = *data / "Bundle";
        if (documents.empty()) documents = *data / "Documents";
    }
    std::error_code absolute;
    bundle = fs::absolute(bundle, absolute);
    documents = fs::absolute(documents, absolute);
    // Every person's app runs on this bundle: nothing else may, for as long as the gateway runs.
    std::optional<web::BundleLock> bundleLock;
    std::error_code noFolder;
    if (fs::is_directory(bundle, noFolder)) {
        bundleLock = lockBundle(bundle, error);
        if (!bundleLock) return fail(error);
    }
    ::umask(077);
    web::BundleOutcome prepared;
    if (!web::prepareBundle(shippedBundle, bundle, options.reset, prepared, error)) return fail(error);
    if (prepared.what != web::BundlePreparation::used || !bundleLock) {
        bundleLock = lockBundle(bundle, error);
        if (!bundleLock) return fail(error);
    }
    if (prepared.what == web::BundlePreparation::copied) std::printf("Copied the sample bundle to %s\n", bundle.c_str());
    if (prepared.what == web::BundlePreparation::restored) {
        std::printf("Restored the sample bundle in %s\nThe previous bundle is in %s\n", bundle.c_str(),
                    prepared.movedAside.c_str());
    }
    if (!web::prepareDocuments(documents, error)) return fail(error);
    // The gateway's own changes to the document (a new neighbour, a removed one) go through the
    // store, which finds the document in the main bundle.
    platform::NSBundle::setMainBundleDirectory(bundle);

    auto accounts = Accounts::open(bundle / kAccountsFileName, PasswordCost::interactive(), error);
    if (!accounts) return fail(error);

    GatewayOptions gatewayOptions;
    gatewayOptions.listenAddress = options.listenAddress;
    gatewayOptions.port = options.port;
    gatewayOptions.bundle = bundle;
    gatewayOptions.documents = documents;
    gatewayOptions.screen = options.screen;
    gatewayOptions.appProgram = appProgram;
    Gateway gateway(gatewayOptions, std::move(*accounts));
    if (!gateway.start(error)) return fail(error);

    const bool onNetwork = !web::isLoopbackAddress(options.listenAddress);
    if (onNetwork) {
        gateway.setPhoneHost(phoneHost(options.listenAddress, gateway.port()));
        std::fprintf(stderr,
                     "Warning: listening on %s: Lendrobe is reachable from the network, and its traffic is not "
                     "encrypted: anyone on that network can read what it sends. Only people with an invitation "
                     "or an account get in.\n",
                     options.listenAddress.c_str());
    }
    bundleLock->recordAddress(gateway.startAddress());
    const std::string invitation = gateway.newInvitationLink();
    platform::flushConsole();
    std::printf("Open %s\n", gateway.startAddress().c_str());
    std::printf("Invite: %s\n", invitation.c_str());
    if (onNetwork) {
        std::printf("A neighbour's phone on the same network can open the invitation, or point its camera at "
                    "this code:\n%s",
                    web::terminalQrCode(invitation).c_str());
    }
    std::printf("Press Ctrl-C to stop.\n");
    std::fflush(stdout);
    std::fflush(stderr);

    installStopSignals();
    while (!stopRequested.load()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    gateway.stop();
    platform::flushConsole();
    std::printf("Stopped.\n");
    std::fflush(stdout);
    return 0;
}

}  // namespace host::neighbours
