#include <iostream>

#include "shell/cli/Commands.h"

namespace shell::cli {

// Placeholder until the document reader lands.
void addCheckCommand(CLI::App& app, int& exitCode) {
    auto* command = app.add_subcommand("check", "Read a user document and print its summary");
    auto document = std::make_shared<std::string>();
    command->add_option("DOCUMENT", *document, "the user document")->required();
    command->callback([&exitCode] {
        std::cerr << "lendrobe check: not available yet\n";
        exitCode = 2;
    });
}

}  // namespace shell::cli
