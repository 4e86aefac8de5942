/*
 * Runs driver processes against a document and checks what they leave behind. runChangeDrill
 * writes the same starting document twice, lets the random drivers compete over one copy, and only
 * after the last has ended replays their shared log on the other. The checks after that add to one
 * list of problems instead of stopping, so a single run reports all they find. ScriptedApp instead
 * keeps one driver alive behind two pipes, for callers that set the order of steps themselves.
 * Both start processes through spawn and reap them through waitFor.
 */
#include "ChangeDrill.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "model/store/DocumentLock.h"
#include "model/SyntheticDocument.h"
#include "model/UserCodec.h"

extern char** environ;

namespace drill {
namespace {

namespace fs = std::filesystem;

// Copies the caller's environment with the day replaced. The pointers returned lead into
// `storage`, so it must outlive them and must not change afterwards.
std::vector<char*> drillEnvironment(std::vector<std::string>& storage) {
    for (char** entry = environ; *entry; ++entry) {
        // 15 is the length of "LENDROBE_TODAY=". An inherited value is dropped so that the fixed
        // one added below is the sole entry of that name.
        if (std::strncmp(*entry, "LENDROBE_TODAY=", 15) != 0) storage.emplace_back(*entry);
    }
    storage.emplace_back(kDrillToday);
    std::vector<char*> pointers;
    // Pointers are taken only once storage has stopped growing: an earlier emplace_back could move
    // the strings and leave them dangling.
    for (std::string& entry : storage) pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts `arguments` with standard input from `input` and standard output into `output`
// (descriptors of the caller, -1 for /dev/null).
pid_t spawn(const std::vector<std::string>& arguments, int input, int output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) {
        // The copy made by dup2 does not carry close-on-exec, so the child keeps it while the
        // O_CLOEXEC original closes at exec.
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    std::vector<std::string> storage;
    std::vector<char*> environment = drillEnvironment(storage);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns the error number itself instead of setting errno, and takes argv[0] as a
    // path without searching PATH.
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(failed));
    return pid;
}

// Waits for `pid`; its exit status, or 128 + the signal that ended it.
int waitFor(pid_t pid) {
    int status = 0;
    // A signal handled during the wait interrupts waitpid without the child having ended, so the
    // wait starts again.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A driver that exits with 4 gives 4; one killed by signal 9 gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Reads the bytes unchanged, as the comparison of documents needs. A file that cannot be opened
// gives an empty string.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const fs::path& path, const std::string& text) {
    // The temporary stream is flushed and closed at the end of this statement, so a driver started
    // afterwards finds the whole text.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The two folders a driver is given as BUNDLE and DOCUMENTS. The document itself lies in the
// first; the second starts empty.
struct Bundle {
    fs::path bundle;
    fs::path documents;
};

Bundle makeBundle(const fs::path& folder, const std::string& document) {
    Bundle made{folder / "Bundle", folder / "Documents"};
    fs::create_directories(made.bundle);
    fs::create_directories(made.documents);
    writeText(made.bundle / "search.json", document);
    return made;
}

// The log's changes of loans, item by item, must alternate: a borrow made only of an item at
// home, a return made only of an item out.
void checkLoanOrder(const std::vector<std::string>& log, const std::vector<model::a_User>& start,
                    std::vector<std::string>& problems) {
    // An id not in the map reads as false, at home. That suits items added during the drill, since
    // a logged "add" carries no id.
    std::map<std::int64_t, bool> lent;
    for (const model::a_User& user : start) {
        for (const model::Item& item : user.closet) lent[item.item_id] = item.borrowed;
    }
    for (const std::string& line : log) {
        // Refused changes say nothing about where an item is, so they are passed over.
        if (!line.ends_with("=> made")) continue;
        std::istringstream words(line);
        std::string person, command;
        std::int64_t id = 0;
        // From "123 borrow 5 7 => made" this takes 123, borrow and 5. For "add" the third word is
        // no number, but no branch below uses the id then.
        words >> person >> command >> id;
        if (command == "borrow") {
            if (lent[id]) problems.push_back("lent twice: " + line);
            // Set even after a problem, so that borrow, borrow, return gives one problem and not a
            // second one for the return.
            lent[id] = true;
        } else if (command == "return") {
            if (!lent[id]) problems.push_back("returned while at home: " + line);
            lent[id] = false;
        } else if (command == "delete") {
            if (lent[id]) problems.push_back("deleted while lent: " + line);
            lent.erase(id);
        }
    }
}

}  // namespace

ScriptedApp::ScriptedApp(const fs::path& driver, const fs::path& bundle, const fs::path& documents,
                         std::int64_t person) {
    int toApp[2];
    int fromApp[2];
    // Without O_CLOEXEC a driver started later would inherit this one's write end, and closing
    // input_ would no longer end its input.
    if (::pipe2(toApp, O_CLOEXEC) != 0 || ::pipe2(fromApp, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = spawn({driver.string(), "script", bundle.string(), documents.string(), std::to_string(person)}, toApp[0],
                 fromApp[1]);
    ::close(toApp[0]);
    ::close(fromApp[1]);
    // With the child's own ends closed in this process, the end of the driver shows as end of file
    // on output_, and ask() returns instead of waiting.
    input_ = toApp[1];
    output_ = fromApp[0];
}

ScriptedApp::~ScriptedApp() {
    ::close(input_);
    ::close(output_);
    // Must follow the close of input_: the driver's loop ends at end of input, and until then this
    // would wait forever.
    waitFor(pid_);
}

// Relies on one answer line per command; a newline inside `command` would make two commands and
// shift each later answer by one. If the driver ends early, what was read so far is returned,
// perhaps nothing.
std::string ScriptedApp::ask(const std::string& command) {
    const std::string line = command + "\n";
    if (::write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "no answer";
    std::string answer;
    // Reading a byte at a time stops exactly at the newline, so no buffer has to be kept between
    // calls.
    char c = 0;
    while (::read(output_, &c, 1) == 1 && c != '\n') answer.push_back(c);
    return answer;
}

// Checks each loan from both sides: first from the closets to the borrowers' lists, then from
// those lists back to the closets. A text that does not decode gives that one problem alone.
std::vector<std::string> loanProblems(const std::string& document) {
    std::vector<std::string> problems;
    model::DecodedUsers decoded = model::decodeUsers(document);
    if (!decoded.ok()) return {"the document does not read: " + decoded.error};
    std::map<std::int64_t, const model::a_User*> byId;
    // The pointers stay valid because decoded.users is not changed after this.
    for (const model::a_User& user : decoded.users) byId[user.user_ID] = &user;
    std::set<std::int64_t> ids;
    for (const model::a_User& user : decoded.users) {
        for (const model::Item& item : user.closet) {
            // insert reports false in `second` when the id was already seen, in this closet or
            // another.
            if (!ids.insert(item.item_id).second) problems.push_back("item " + std::to_string(item.item_id) + " twice");
            if (!item.borrowed) continue;
            const auto borrower = byId.find(item.borrowed_by);
            // Stays 0 when the borrower is not in the document, so such a loan is reported as
            // listed 0 times.
            std::size_t copies = 0;
            if (borrower != byId.end()) {
                for (const model::Item& copy : borrower->second->borrowed) {
                    // The comparison adds 1 or 0. The owner must match too, so a copy with the
                    // right id but another owner does not count.
                    copies += copy.item_id == item.item_id && copy.owner == item.owner;
                }
            }
            if (copies != 1) {
                problems.push_back("item " + std::to_string(item.item_id) + " lent to " +
                                   std::to_string(item.borrowed_by) + " who lists it " + std::to_string(copies) +
                                   " times");
            }
        }
    }
    for (const model::a_User& user : decoded.users) {
        for (const model::Item& copy : user.borrowed) {
            // Stays false when the copy names an owner who is not in the document, which reports
            // the copy as well.
            bool lentToThem = false;
            const auto owner = byId.find(copy.owner);
            if (owner != byId.end()) {
                for (const model::Item& item : owner->second->closet) {
                    lentToThem = lentToThem || (item.item_id == copy.item_id && item.borrowed &&
                                                item.borrowed_by == user.user_ID);
                }
            }
            if (!lentToThem) {
                problems.push_back("user " + std::to_string(user.user_ID) + " holds item " +
                                   std::to_string(copy.item_id) + " that is not lent to them");
            }
        }
    }
    return problems;
}

DrillResult runChangeDrill(const fs::path& driver, const fs::path& folder, int people, std::uint64_t changesEach,
                           std::uint64_t seed) {
    DrillResult result;
    result.people = people;
    // For 6 people the sizes passed are 24 and 6; the same seed is used again below for the
    // drivers.
    const std::vector<model::a_User> start = model::makeSyntheticUsers(
        {static_cast<std::uint64_t>(people) * 4, static_cast<std::uint64_t>(people), seed});
    const std::optional<std::string> document = model::encodeUsers(start);
    if (!document) {
        result.problems.push_back("the made-up document does not encode");
        return result;
    }
    // Both bundles start from the same bytes, so a difference at the end can only come from the
    // changes.
    const Bundle shared = makeBundle(folder / "shared", *document);
    const Bundle oneAtATime = makeBundle(folder / "replay", *document);
    const fs::path log = folder / "granted.log";

    const auto started = std::chrono::steady_clock::now();
    std::vector<pid_t> drivers;
    std::vector<fs::path> outputs;
    try {
        for (int p = 0; p < people; ++p) {
            outputs.push_back(folder / ("driver-" + std::to_string(p) + ".out"));
            const int output = ::open(outputs.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            // Each driver gets its own seed: with seed 7 and 6 people, 7000 to 7005. They all
            // append to the same log.
            drivers.push_back(spawn({driver.string(), "random", shared.bundle.string(), shared.documents.string(),
                                     std::to_string(start[p].user_ID), std::to_string(seed * 1000 + p),
                                     std::to_string(changesEach), log.string()},
                                    -1, output));
            ::close(output);
            result.changesTried += changesEach;
        }
    } catch (...) {
        // A driver that could not be started: those already running make their changes and end;
        // none is left running behind the test.
        for (const pid_t running : drivers) waitFor(running);
        throw;
    }
    for (std::size_t p = 0; p < drivers.size(); ++p) {
        // Waiting in the order of starting is enough: a driver that ended sooner keeps its status
        // until its turn.
        if (const int status = waitFor(drivers[p]); status != 0) {
            result.problems.push_back("driver " + std::to_string(p) + " ended with status " + std::to_string(status));
        }
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::vector<std::string> granted;
    {
        // Read only now that each driver has ended, so no line can still be added.
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) granted.push_back(line);
    }
    result.changesLocked = granted.size();
    for (const std::string& line : granted) {
        if (line.ends_with("=> made")) {
            ++result.made;
        } else if (line.ends_with("=> refused")) {
            ++result.refused;
        } else {
            result.problems.push_back("not saved: " + line);
        }
    }
    // A count that cannot be read becomes 0, which shows up below as a mismatch as soon as one
    // change was made.
    result.changesCounted = model::documentChangesCounted(shared.bundle / "search.json").value_or(0);
    if (result.changesCounted != result.made) {
        result.problems.push_back(std::to_string(result.made) + " changes made but " +
                                  std::to_string(result.changesCounted) + " counted beside the document");
    }

    const fs::path replayOutput = folder / "replay.out";
    const int output = ::open(replayOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t replay =
        spawn({driver.string(), "replay", oneAtATime.bundle.string(), oneAtATime.documents.string(), log.string()}, -1,
              output);
    ::close(output);
    if (const int status = waitFor(replay); status != 0) {
        result.problems.push_back("the replay ended with status " + std::to_string(status));
    }
    std::istringstream replayed(readText(replayOutput));
    for (std::string line; std::getline(replayed, line);) {
        // The replay's closing "replayed N" line is not a problem and is left out.
        if (line.starts_with("differs: ")) result.problems.push_back(line);
    }

    result.finalDocument = readText(shared.bundle / "search.json");
    result.replayedDocument = readText(oneAtATime.bundle / "search.json");
    if (result.finalDocument != result.replayedDocument) {
        result.problems.push_back("the final document is not what the changes give one at a time");
    }
    // Looks at the whole course of the log, where an item lent twice and then returned would leave
    // no trace in the final document.
    checkLoanOrder(granted, start, result.problems);
    for (std::string& problem : loanProblems(result.finalDocument)) result.problems.push_back(std::move(problem));
    return result;
}

}  // namespace drill
