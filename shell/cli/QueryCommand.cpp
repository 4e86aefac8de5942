#include <iostream>

#include "shell/cli/Commands.h"

namespace shell::cli {

// Placeholder until the query engine lands.
void addQueryCommand(CLI::App& app, int& exitCode) {
    auto* command = app.add_subcommand("query", "List the items the browse screen would show");
    auto document = std::make_shared<std::string>();
    command->add_option("DOCUMENT", *document, "the user document")->required();
    command->callback([&exitCode] {
        std::cerr << "lendrobe query: not available yet\n";
        exitCode = 2;
    });
}

}  // namespace shell::cli
