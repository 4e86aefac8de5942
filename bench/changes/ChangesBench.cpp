// Many people's apps changing one document at once, at full size: 10,000 random changes
// (borrows, returns, new, edited and deleted items) from 50 processes, each through the app's
// own operations and the document's lock. It runs the tests' drill (tests/changes/ChangeDrill)
// and prints its figures; the exit status is 1 when the final document is not what the same
// changes give one at a time in the order the lock granted them, or any loan is unsound.
//
//   changes_bench [--people 50] [--changes 10000] [--seed 1] [--keep FOLDER]
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <string>

#include "ChangeDrill.h"
#include "platform/foundation/BackgroundThreads.h"

int main(int argc, char** argv) {
    platform::BackgroundThreadsStopper stopThreads;
    int people = 50;
    std::uint64_t changes = 10'000;
    std::uint64_t seed = 1;
    std::string keep;
    CLI::App app("Many people's apps changing one document at once");
    app.add_option("--people", people, "apps at once")->check(CLI::Range(1, 500));
    app.add_option("--changes", changes, "changes in all")->check(CLI::Range(1, 1'000'000));
    app.add_option("--seed", seed, "the random choices' seed");
    app.add_option("--keep", keep, "an empty folder to work in and leave behind");
    CLI11_PARSE(app, argc, argv);

    namespace fs = std::filesystem;
    const fs::path driver = fs::path(LENDROBE_CHANGE_DRIVER);
    fs::path folder = keep;
    if (folder.empty()) {
        std::string pattern = (fs::temp_directory_path() / "lendrobe-changes-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            return 2;
        }
        folder = pattern;
    }
    fs::create_directories(folder);
    const std::uint64_t each = (changes + people - 1) / people;
    const drill::DrillResult result = drill::runChangeDrill(driver, folder, people, each, seed);
    std::printf("people %d, changes tried %llu, took the lock %llu (made %llu, refused %llu), counted %llu\n",
                result.people, static_cast<unsigned long long>(result.changesTried),
                static_cast<unsigned long long>(result.changesLocked), static_cast<unsigned long long>(result.made),
                static_cast<unsigned long long>(result.refused),
                static_cast<unsigned long long>(result.changesCounted));
    std::printf("%.2f s, %.0f changes a second, document %zu bytes\n", result.seconds,
                static_cast<double>(result.changesLocked) / result.seconds, result.finalDocument.size());
    std::printf("final document %s the changes made one at a time\n",
                result.finalDocument == result.replayedDocument ? "equals" : "DIFFERS FROM");
    for (const std::string& problem : result.problems) std::printf("problem: %s\n", problem.c_str());
    if (keep.empty()) fs::remove_all(folder);
    return result.problems.empty() ? 0 : 1;
}
