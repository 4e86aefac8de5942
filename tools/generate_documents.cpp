// Writes a synthetic user document, for benchmarks and trying the app on a big closet.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <string>

#include "model/SyntheticDocument.h"
#include "model/UserCodec.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BackgroundThreads.h"

// Turns command-line options into a generated user list, encodes it as one text and sends that to
// standard output or a file. The exit code is 1 when encoding or the reported write step fails, so
// a script can rely on it.
int main(int argc, char** argv) {
    // Joins every thread the app started before main returns.
    platform::BackgroundThreadsStopper stopThreads;
    CLI::App app{
        "Writes a synthetic user document: users with realistic names, closet items with\n"
        "categories, sizes XS..XL, colours, distances like \"0.8 mi\", prices with cents, and\n"
        "about one item in seven lent out to another user (copied into the borrower's list).\n"
        "The first user is the signed-in user 123. The same options give the same document."};
    model::SyntheticOptions options;
    std::string out = "-";
    app.add_option("--items", options.items, "closet items over all users (default 48)")
        ->check(CLI::Range(std::uint64_t{0}, std::uint64_t{5'000'000}));
    app.add_option("--users", options.users, "number of users, at least 1 (default 8)")
        ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1'000'000}));
    app.add_option("--seed", options.seed, "seed of the random choices (default 1)");
    app.add_option("--out", out, "file to write, replaced atomically; - for standard output (default)");
    // The macro returns from main by itself for --help or a rejected option, so nothing is
    // generated then.
    CLI11_PARSE(app, argc, argv);

    auto text = model::encodeUsers(model::makeSyntheticUsers(options));
    if (!text) {
        std::cerr << "generate_documents: the document could not be encoded\n";
        return 1;
    }
    text->push_back('\n');
    if (out == "-") {
        std::fwrite(text->data(), 1, text->size(), stdout);
        // Output is buffered, so the flush comes before the exit code is chosen.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::string error;
    // `error` receives the reason, which goes to standard error and so stays apart from any
    // document text.
    if (!platform::writeFileAtomically(out, *text, &error)) {
        std::cerr << "generate_documents: " << error << "\n";
        return 1;
    }
    return 0;
}
