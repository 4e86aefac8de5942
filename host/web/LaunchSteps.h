#pragma once

// What every way of running Lendrobe in the browser does before it serves: the stop signals,
// the refusal line, and the bundle and documents made ready and the bundle held for the run.

#include <filesystem>
#include <optional>
#include <string>

#include "host/web/BundleLock.h"
#include "host/web/DataLocations.h"
#include "host/web/RunOptions.h"

namespace host::web {

// SIGINT and SIGTERM call `onStop` (which must be safe in a signal handler); a browser that
// goes away mid-answer (SIGPIPE) must not end the program.
void installStopSignals(void (*onStop)(int));

// Prints "lendrobe: <message>" on the error stream and gives `exitCode`.
int refuseLaunch(const std::string& message, int exitCode = 1);

// The bundle and documents of a launch, ready, with the bundle held for as long as this lives.
struct PreparedLaunch {
    std::filesystem::path bundle;
    std::filesystem::path documents;
    std::optional<BundleLock> bundleLock;
};

// Finds the folders (the options' own, or the per-user ones; made absolute when
// `absoluteFolders`), holds the bundle before anything changes in it (another app on it would
// save over this one's changes), copies or puts back the sample bundle as the options say
// (printing the "Copied …" or "Restored …" lines; a bundle put aside forgets the browsers it
// let in), holds a bundle made just now, and makes the documents folder. What is written from
// here on is the person's alone (umask 077). False with the line to print.
bool prepareLaunch(const RunOptions& options, const std::filesystem::path& shippedBundle, bool absoluteFolders,
                   PreparedLaunch& launch, std::string& error);

}  // namespace host::web
