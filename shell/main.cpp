#include <CLI/CLI.hpp>

#include <cstdio>

#include "shell/cli/Commands.h"

int main(int argc, char** argv) {
    CLI::App app{"Lendrobe: lend and borrow clothes between neighbours."};
    app.set_version_flag("--version", std::string("lendrobe ") + LENDROBE_VERSION);
    app.require_subcommand(0, 1);

    int exitCode = 0;
    shell::cli::addCheckCommand(app, exitCode);
    shell::cli::addQueryCommand(app, exitCode);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    }
    if (app.get_subcommands().empty()) {
        // Until the browser host arrives, the app's face is a summary of the shipped document.
        const std::string document = std::string(LENDROBE_RESOURCES_DIR) + "/search.json";
        const char* args[] = {argv[0], "check", document.c_str()};
        CLI::App summary{"Lendrobe"};
        shell::cli::addCheckCommand(summary, exitCode);
        try {
            summary.parse(3, const_cast<char**>(args));
        } catch (const CLI::ParseError& error) {
            return summary.exit(error);
        }
    }
    return exitCode;
}
