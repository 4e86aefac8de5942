#pragma once

// One person's app in neighbours mode: `lendrobe --person <user_ID|guest> [--may-sign-up]
// --channel-fd N` with the usual run options. The host of neighbours mode starts one per
// person; nobody types these options (they are hidden from --help).
//
// Decisions:
// - It serves as the single-person app does (WebHost on loopback, its own per-launch token)
//   but prints no address: the host is the only one that talks to it, and learns the port and
//   token from the channel's first line. It refuses any address but loopback.
// - It takes no bundle lock (the host holds it for the whole run, for every person's app) and
//   never makes, copies or resets the bundle: the host has prepared it.
// - The signed-in user is the given id from the first screen on; a guest is nobody until they
//   sign up or log in through the channel (model/NeighbourLink.h).
// - It stops on SIGTERM or SIGINT, and when the host closes the channel; the channel's reader is
//   joined before it returns.

#include <filesystem>
#include <string>

#include <CLI/CLI.hpp>

#include "host/Device.h"
#include "host/web/RunOptions.h"

namespace host::web {

struct PersonOptions {
    std::string person;  // a user_ID, or "guest"; empty: not a person's app
    bool maySignUp = false;
    int channelDescriptor = -1;

    bool requested() const { return !person.empty() || maySignUp || channelDescriptor >= 0; }
};

// Adds the hidden options to the program's own command line.
void addPersonOptions(CLI::App& app, PersonOptions& options);

// Serves one person's app until it is told to stop. Returns the exit code; bad options get one
// line on standard error and 2.
int runAsPerson(const RunOptions& options, const PersonOptions& person, const Device::AppEntry& appEntry,
                const std::filesystem::path& webDirectory);

}  // namespace host::web
