#pragma once

#include <CLI/CLI.hpp>

namespace shell::cli {

// Each subcommand registers itself on the program's command line; when it runs it stores
// the process exit code in `exitCode`.
void addCheckCommand(CLI::App& app, int& exitCode);
void addQueryCommand(CLI::App& app, int& exitCode);

}  // namespace shell::cli
