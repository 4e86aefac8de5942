#include "host/web/LaunchSteps.h"

#include <sys/stat.h>

#include <csignal>
#include <cstdio>

#include "host/web/RememberedBrowsers.h"

namespace host::web {
namespace {

namespace fs = std::filesystem;

// Locks an existing bundle folder for this run. Nothing, with the line to print, when another
// app holds it or it cannot be locked.
std::optional<BundleLock> lockBundle(const fs::path& bundle, std::string& refusal) {
    std::optional<BundleLock> lock;
    std::string detail;
    switch (BundleLock::take(bundle, lock, detail)) {
        case BundleLock::Outcome::taken: return lock;
        case BundleLock::Outcome::heldByAnother: refusal = alreadyRunningLine(bundle, detail); break;
        case BundleLock::Outcome::failed: refusal = detail; break;
    }
    return std::nullopt;
}

}  // namespace

void installStopSignals(void (*onStop)(int)) {
    struct sigaction action {};
    action.sa_handler = onStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

int refuseLaunch(const std::string& message, int exitCode) {
    std::fprintf(stderr, "lendrobe: %s\n", message.c_str());
    return exitCode;
}

bool prepareLaunch(const RunOptions& options, const fs::path& shippedBundle, bool absoluteFolders,
                   PreparedLaunch& launch, std::string& error) {
    launch.bundle = options.bundleDirectory;
    launch.documents = options.documentsDirectory;
    if (launch.bundle.empty() || launch.documents.empty()) {
        const auto data = defaultDataDirectory(error);
        if (!data) return false;
        if (launch.bundle.empty()) launch.bundle = *data / "Bundle";
        if (launch.documents.empty()) launch.documents = *data / "Documents";
    }
    if (absoluteFolders) {
        std::error_code notAbsolute;
        launch.bundle = fs::absolute(launch.bundle, notAbsolute);
        launch.documents = fs::absolute(launch.documents, notAbsolute);
    }
    std::error_code noFolder;
    if (fs::is_directory(launch.bundle, noFolder)) {
        launch.bundleLock = lockBundle(launch.bundle, error);
        if (!launch.bundleLock) return false;
    }
    ::umask(077);
    BundleOutcome prepared;
    if (!prepareBundle(shippedBundle, launch.bundle, options.reset, prepared, error)) return false;
    // A bundle made or put back just now is a new folder: that one is held for the run.
    if (prepared.what != BundlePreparation::used || !launch.bundleLock) {
        launch.bundleLock = lockBundle(launch.bundle, error);
        if (!launch.bundleLock) return false;
    }
    if (prepared.what == BundlePreparation::copied) {
        std::printf("Copied the sample bundle to %s\n", launch.bundle.c_str());
    }
    if (prepared.what == BundlePreparation::restored) {
        // The bundle put aside keeps everything a person put there, but not the browsers it let
        // in: a reset forgets them, wherever that folder goes later.
        if (!RememberedBrowsers::forgetAll(prepared.movedAside / kRememberedBrowsersFile, error)) return false;
        std::printf("Restored the sample bundle in %s\nThe previous bundle is in %s\n", launch.bundle.c_str(),
                    prepared.movedAside.c_str());
    }
    return prepareDocuments(launch.documents, error);
}

}  // namespace host::web
