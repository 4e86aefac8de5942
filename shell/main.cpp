/*
 * Parses the command line and picks what the process does: a subcommand, the neighbours gateway, a
 * single person's app or the app served to a browser. Subcommands do their work inside app.parse
 * through callbacks and leave their result in exitCode, whereas the other modes start after
 * parsing and return their own code.
 */
#include <CLI/CLI.hpp>

#include <cstdio>

#include "host/neighbours/RunNeighbours.h"
#include "host/web/PersonMode.h"
#include "host/web/RunOptions.h"
#include "platform/foundation/BackgroundThreads.h"
#include "platform/system/ProcessHeap.h"
#include "shell/AppMain.h"
#include "shell/cli/Commands.h"

int main(int argc, char** argv) {
    // Joins every thread the app started before main returns.
    platform::BackgroundThreadsStopper stopThreads;
#if !defined(LENDROBE_JEMALLOC)
    platform::keepFreedHeapForReuse();
#endif
    CLI::App app{"Lendrobe: lend and borrow clothes between neighbours.\n"
                 "With no subcommand, runs the app and serves it to a web browser."};
    app.set_version_flag("--version", std::string("lendrobe ") + LENDROBE_VERSION);
    // Zero or one subcommand is accepted; with zero, the run modes below apply.
    app.require_subcommand(0, 1);

    int exitCode = 0;
    shell::cli::addCheckCommand(app, exitCode);
    shell::cli::addQueryCommand(app, exitCode);
    host::web::RunOptions runOptions;
    host::web::addRunOptions(app, runOptions);
    host::web::PersonOptions personOptions;
    host::web::addPersonOptions(app, personOptions);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help and version requests arrive here as exceptions too; exit prints the fitting text
        // and returns 0 for those.
        return app.exit(error);
    }
    if (runOptions.neighbours && personOptions.requested()) {
        std::fprintf(stderr, "lendrobe: --neighbours starts the gateway; --person is for the apps it starts itself\n");
        return 2;
    }
    if (app.get_subcommands().empty() && runOptions.neighbours) {
        return host::neighbours::runNeighbours(runOptions, LENDROBE_RESOURCES_DIR, "/proc/self/exe");
    }
    if (app.get_subcommands().empty()) {
        const auto appEntry = [argc, argv] { return shell::appMain(argc, argv); };
        if (personOptions.requested()) {
            return host::web::runAsPerson(runOptions, personOptions, appEntry, LENDROBE_WEB_DIR);
        }
        return host::web::runInBrowser(runOptions, appEntry, LENDROBE_RESOURCES_DIR, LENDROBE_WEB_DIR);
    }
    // Reached only when a subcommand was given, and its callback has already set the code.
    return exitCode;
}
