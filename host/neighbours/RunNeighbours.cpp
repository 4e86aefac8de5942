/*
 * Runs the gateway from launch to shutdown: it checks the options, prepares and locks the bundle,
 * opens the accounts, starts the gateway, prints the addresses and then waits for a stop signal.
 * The order matters, because the store needs the main bundle directory, and the printed and
 * recorded addresses are asked for only once the gateway has started. A step that fails before
 * serving ends the run through fail() with its reason. The signal handler and the waiting loop
 * share nothing but stopRequested.
 */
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
#include "host/web/LaunchSteps.h"
#include "host/web/TerminalQr.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSBundle.h"

namespace host::neighbours {
namespace {

namespace fs = std::filesystem;

std::atomic<bool> stopRequested{false};
// A signal handler may touch an atomic only if it is lock-free; with a hidden lock, the handler
// could wait for the very thread it interrupted.
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void stopGatewayOnSignal(int) { stopRequested.store(true); }

int fail(const std::string& message) { return web::refuseLaunch(message); }

// Where a phone reaches this computer: the listening address, or for every interface the first
// one that is not loopback.
std::string phoneHost(const std::string& listenAddress, int port) {
    std::string name = web::urlHost(listenAddress);
    if (web::isWildcardAddress(listenAddress)) {
        // When no candidate is other than loopback, `name` keeps the listening address itself.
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
    // Parsed here only to refuse a bad value before the bundle is touched; the gateway gets the
    // text of the option, not the parsed size.
    if (!web::parseScreenSize(options.screen, error)) return fail("--screen: " + error);
    // Every person's app runs on this bundle: nothing else may, for as long as the gateway runs.
    web::PreparedLaunch launch;
    // `launch` is declared before the gateway and so destroyed after it, which keeps the bundle
    // locked until the gateway is gone. The two references below point into it.
    if (!web::prepareLaunch(options, shippedBundle, true, launch, error)) return fail(error);
    const fs::path& bundle = launch.bundle;
    const fs::path& documents = launch.documents;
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
    // From here on, a second launch on this bundle can tell where this one is running.
    launch.bundleLock->recordAddress(gateway.startAddress());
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
    // When stdout is a pipe or a file it is fully buffered, and without this flush the addresses
    // could stay unseen while the loop below waits.
    std::fflush(stdout);
    std::fflush(stderr);

    // The handler only sets the flag; the loop looks at it every 100 ms, and the real shutdown
    // runs on this thread, where locking and printing are allowed.
    web::installStopSignals(stopGatewayOnSignal);
    while (!stopRequested.load()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    gateway.stop();
    platform::flushConsole();
    std::printf("Stopped.\n");
    std::fflush(stdout);
    return 0;
}

}  // namespace host::neighbours
