#pragma once

// Several people's apps changing one document at once, as real processes (change_driver), and
// the checks that nothing was lost: the final document must be, byte for byte, what the same
// changes give when made one at a time in the order the document's lock granted them; no item
// is lent twice; every change made is counted beside the document. Used by the tests at a small
// size and by the bench at a large one.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace drill {

// The environment every driver runs in: the app's day fixed, so that due dates and loan
// histories are the same in every run and in the replay.
inline constexpr const char* kDrillToday = "LENDROBE_TODAY=2026-12-16";

// A driver in script mode, fed one command at a time.
class ScriptedApp {
public:
    ScriptedApp(const std::filesystem::path& driver, const std::filesystem::path& bundle,
                const std::filesystem::path& documents, std::int64_t person);
    ~ScriptedApp();  // closes its input and waits for it
    ScriptedApp(const ScriptedApp&) = delete;
    ScriptedApp& operator=(const ScriptedApp&) = delete;

    // Sends one command and returns the one line the app answers ("made ...", "refused ...").
    std::string ask(const std::string& command);

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

struct DrillResult {
    int people = 0;
    std::uint64_t changesTried = 0;     // what the drivers set out to do
    std::uint64_t changesLocked = 0;    // of which took the lock (the log's lines)
    std::uint64_t made = 0;
    std::uint64_t refused = 0;
    std::uint64_t changesCounted = 0;   // the count kept beside the document
    double seconds = 0;                 // from the first driver's start to the last one's end
    std::string finalDocument;
    std::string replayedDocument;
    std::vector<std::string> problems;  // anything that is not as it must be; empty when sound
};

// Writes a made-up document of `people` people (four items each, some lent out) into a bundle
// under `folder`, runs one random driver per person, each making `changesEach` changes, then
// replays the log of granted changes in a fresh copy and checks the result.
DrillResult runChangeDrill(const std::filesystem::path& driver, const std::filesystem::path& folder, int people,
                           std::uint64_t changesEach, std::uint64_t seed);

// What is unsound in this document's loans: an item lent out that its borrower does not list
// exactly once, a borrowed copy of an item not lent to its holder, an item id in two closets.
std::vector<std::string> loanProblems(const std::string& document);

}  // namespace drill
