/*
 * Adds the "check" subcommand, which reads a user document, decodes it and prints how much it
 * holds. Errors and warnings go to the error stream and the summary to standard output, so the
 * summary can be piped alone. Only a failed read or decode gives exit code 1; warnings leave it at
 * 0.
 */
#include <iostream>
#include <memory>
#include <string>

#include "model/store/FileBytes.h"
#include "model/OptionalKeyWarnings.h"
#include "model/UserCodec.h"
#include "platform/json/JsonValue.h"
#include "shell/cli/Commands.h"

namespace shell::cli {
namespace {

// Zero takes the plural: 0 gives "0 items", 1 gives "1 item".
std::string counted(std::size_t count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

int checkDocument(const std::string& document) {
    model::FileBytes file = model::readWholeFile(document, model::kMaxDocumentBytes);
    if (!file.ok()) {
        std::cerr << "lendrobe check: " << file.error << "\n";
        return 1;
    }
    model::DecodedUsers decoded = model::decodeUsers(file.bytes);
    if (!decoded.ok()) {
        std::cerr << "lendrobe check: " << document << ": " << decoded.error << "\n";
        return 1;
    }
    // The document reads; an optional key it holds with the wrong kind was left out, which a
    // person fixing the document by hand wants to know about.
    if (auto tree = platform::JsonValue::parse(file.bytes).value) {
        for (const std::string& warning : model::optionalKeyWarnings(*tree)) {
            std::cerr << "lendrobe check: " << document << ": warning: " << warning << "\n";
        }
    }
    // Totals over all users: two users with closets of 3 and 4 items give "2 users, 7 items".
    std::size_t items = 0, borrowed = 0;
    for (const auto& user : decoded.users) {
        items += user.closet.size();
        borrowed += user.borrowed.size();
    }
    std::cout << counted(decoded.users.size(), "user", "users") << ", "
              << counted(items, "item", "items") << ", "
              << counted(borrowed, "borrowed entry", "borrowed entries") << "\n";
    return 0;
}

}  // namespace

void addCheckCommand(CLI::App& app, int& exitCode) {
    auto* command = app.add_subcommand("check", "Read a user document and print its summary");
    // The option keeps a reference to this string and fills it during parsing, after this function
    // has returned. The callback's copy of the pointer keeps it alive until then; exitCode is held
    // by reference, so the caller's variable must last as long.
    auto document = std::make_shared<std::string>();
    command->add_option("DOCUMENT", *document, "the user document (JSON)")->required();
    command->callback([&exitCode, document] { exitCode = checkDocument(*document); });
}

}  // namespace shell::cli
