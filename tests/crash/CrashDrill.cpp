// Crash drill: kills the saver (a real process borrowing and adding items through the app's
// own operations, which write through the document and image stores) with SIGKILL at random
// moments, and after every kill checks what is on disk:
//   - search.json reads back whole and is byte for byte the document before or after the step
//     that was under way (or after the last one finished, when none was), as a replay of the
//     same steps on a scratch copy writes it;
//   - the photo of every finished step is there, byte for byte; the photo of a step cut short
//     is absent or whole; every other photo file is one whole JPEG the saver writes.
// Temporary files a killed save leaves beside its target are counted and removed.
// Exit status 0 when every kill left sound files; the summary goes to standard output.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DrillSteps.h"
#include "model/store/DocumentStore.h"
#include "model/store/FileBytes.h"
#include "model/ImageRetriever.h"
#include "model/SyntheticDocument.h"
#include "model/UserCodec.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BackgroundThreads.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "shell/AppClasses.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
    std::string saver;
    std::string workDirectory;
    int kills = 20;
    std::uint64_t items = 100'000;
    std::uint64_t seed = 1;
};

// What one run of the saver said before it died.
struct SaverTrace {
    pid_t pid = -1;
    std::int64_t loaded = -1;
    std::int64_t lastSaving = -1;
    std::int64_t lastSaved = -1;
    bool died = false;  // it exited on its own (a failure) instead of being killed
    Clock::time_point started = Clock::now();
    double loadSeconds = 0;   // from start to "loaded"
    double savesSeconds = 0;  // from "loaded" to the last "saved"
};

void absorb(SaverTrace& trace, std::string& pending, const char* data, std::size_t size) {
    pending.append(data, size);
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        std::istringstream words(line);
        std::string word;
        std::int64_t number = -1;
        words >> word >> number;
        const double now = std::chrono::duration<double>(Clock::now() - trace.started).count();
        if (word == "loaded") {
            trace.loaded = number;
            trace.loadSeconds = now;
        }
        if (word == "saving") trace.lastSaving = number;
        if (word == "saved") {
            trace.lastSaved = number;
            trace.savesSeconds = now - trace.loadSeconds;
        }
    }
}

// Runs the saver, kills it `delay` after it started (or once it has finished `saves` saves,
// when that is not 0), and returns what it announced.
SaverTrace runAndKill(const Options& options, const fs::path& bundle, const fs::path& documents,
                      std::chrono::microseconds delay, std::int64_t saves = 0) {
    SaverTrace trace;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const std::string bundleArg = bundle.string();
    const std::string documentsArg = documents.string();
    char* argv[] = {const_cast<char*>(options.saver.c_str()), const_cast<char*>(bundleArg.c_str()),
                    const_cast<char*>(documentsArg.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, options.saver.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start " + options.saver + ": " + std::strerror(spawned));
    }
    std::string pending;
    char buffer[4096];
    const auto deadline = Clock::now() + delay;
    bool open = true;
    while (open && !(saves > 0 && trace.loaded >= 0 && trace.lastSaved - trace.loaded >= saves)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        pollfd poller{out[0], POLLIN, 0};
        if (::poll(&poller, 1, static_cast<int>(left.count())) > 0) {
            const ssize_t got = ::read(out[0], buffer, sizeof buffer);
            if (got > 0) absorb(trace, pending, buffer, static_cast<std::size_t>(got));
            else open = false;  // the saver ended by itself
        }
    }
    trace.pid = pid;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    trace.died = !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ssize_t got;
    while ((got = ::read(out[0], buffer, sizeof buffer)) > 0) absorb(trace, pending, buffer, std::size_t(got));
    ::close(out[0]);
    return trace;
}

// The temporary files killed saves left beside their targets, with the process that made
// each (its name says: ".<target>.tmp-<pid>-...").
std::vector<std::pair<fs::path, pid_t>> temporariesIn(const fs::path& directory) {
    std::vector<std::pair<fs::path, pid_t>> found;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        const auto at = name.find(".tmp-");
        if (at == std::string::npos) continue;
        found.emplace_back(entry.path(), static_cast<pid_t>(std::atol(name.c_str() + at + 5)));
    }
    return found;
}

// The document and the photo one step leaves.
struct StepFiles {
    std::string document;
    std::string photoName;  // empty for a borrow
    std::string photoBytes;
};

// Replays the saver's steps in this process on a scratch copy (the bundle and documents
// directories of the app's state point there), so the drill knows the exact files each step
// writes.
class StepReplay {
public:
    explicit StepReplay(const fs::path& scratch) : bundle_(scratch / "Bundle"), documents_(scratch / "Documents") {
        fs::create_directories(bundle_);
        fs::create_directories(documents_);
        platform::setConsoleSink([this](std::string_view line) {
            if (line == "oh no" || line == "array didn't work" || line.find("not saved") != std::string_view::npos) {
                failed_ = true;
            }
        });
    }

    // The photo counter a saver starting now restores from `documents`.
    static std::int64_t counterRestoredFrom(const fs::path& documents) {
        platform::NSFileManager::defaultManager().setDocumentsDirectory(documents);
        model::imageCounter() = 0;
        model::restoreImageCounter();
        return model::imageCounter();
    }

    // The files of the `count` steps after `document`, with the photo counter at `counter`, as
    // a saver with its photos in `saverDocuments` writes them (a saved photo's reference in the
    // document is its file URL).
    std::vector<StepFiles> stepsAfter(const std::string& document, std::int64_t counter, std::int64_t count,
                                      const fs::path& saverDocuments) {
        std::vector<StepFiles> steps;
        if (count <= 0) return steps;
        fs::remove_all(documents_);
        fs::create_directories(documents_);
        if (!platform::writeFileAtomically(bundle_ / "search.json", document)) {
            throw std::runtime_error("cannot write the replay's document");
        }
        platform::NSBundle::setMainBundleDirectory(bundle_);
        platform::NSFileManager::defaultManager().setDocumentsDirectory(documents_);
        shell::resetAppValues();
        failed_ = false;
        model::loadUserDocument();
        model::selectCurrentUser();
        model::imageCounter() = counter;
        for (std::int64_t i = 0; i < count; ++i) {
            std::set<fs::path> before;
            for (const auto& entry : fs::directory_iterator(documents_)) before.insert(entry.path());
            if (!crash::performNextStep() || failed_) throw std::runtime_error("the replay could not take a step");
            StepFiles files;
            files.document = model::readWholeFile(bundle_ / "search.json", model::kMaxDocumentBytes).bytes;
            replaceAll(files.document, documents_.string() + "/", saverDocuments.string() + "/");
            for (const auto& entry : fs::directory_iterator(documents_)) {
                if (before.contains(entry.path())) continue;
                files.photoName = entry.path().filename().string();
                files.photoBytes = model::readWholeFile(entry.path(), model::kMaxImageFileBytes).bytes;
            }
            steps.push_back(std::move(files));
        }
        return steps;
    }

private:
    static void replaceAll(std::string& text, const std::string& from, const std::string& to) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    }

    fs::path bundle_;
    fs::path documents_;
    bool failed_ = false;
};

// The starting document: synthetic users, with the signed-in user (the first) holding no
// loans, so a document's step count is what the steps did.
std::optional<std::string> startingDocument(const Options& options) {
    model::SyntheticOptions synthetic;
    synthetic.items = options.items;
    synthetic.seed = options.seed;
    std::vector<model::a_User> users = model::makeSyntheticUsers(synthetic);
    const std::int64_t me = users.front().user_ID;
    for (auto& user : users) {
        for (auto& item : user.closet) {
            if (item.borrowed && item.borrowed_by == me) {
                item.borrowed = false;
                item.borrowed_by = 0;
            }
        }
    }
    users.front().borrowed.clear();
    return model::encodeUsers(users);
}

}  // namespace

int main(int argc, char** argv) {
    // Joins every thread the app started before main returns.
    platform::BackgroundThreadsStopper stopThreads;
    Options options;
    CLI::App app{"Kills the crash saver at random moments and checks the files after every kill."};
    app.add_option("--saver", options.saver, "the crash_saver program")->required()->check(CLI::ExistingFile);
    app.add_option("--work", options.workDirectory, "scratch directory (default: a new one under the temp dir)");
    app.add_option("--kills", options.kills, "number of kills (default 20)")->check(CLI::Range(1, 1'000'000));
    app.add_option("--items", options.items, "closet items in the document (default 100000)")
        ->check(CLI::Range(std::uint64_t{8}, std::uint64_t{5'000'000}));
    app.add_option("--seed", options.seed, "seed of the document and of the kill times (default 1)");
    CLI11_PARSE(app, argc, argv);

    const fs::path work = options.workDirectory.empty()
                              ? fs::temp_directory_path() / ("lendrobe-crash-" + std::to_string(::getpid()))
                              : fs::path(options.workDirectory);
    const fs::path bundle = work / "Bundle";
    const fs::path documents = work / "Documents";
    fs::remove_all(work);
    fs::create_directories(bundle);
    fs::create_directories(documents);

    const auto start = startingDocument(options);
    if (!start || !platform::writeFileAtomically(bundle / "search.json", *start)) {
        std::cerr << "crash_drill: cannot write the starting document\n";
        return 1;
    }
    std::set<std::string> wholePhotos;
    for (int shade = 0; shade < crash::kPhotoShades; ++shade) wholePhotos.insert(crash::photoFileBytes(shade));
    StepReplay replay(work / "Replay");
    std::string onDiskDocument = *start;
    std::int64_t onDisk = 0;  // steps in the document on disk

    // Calibrate: how long a load and a save take here, so the kills land across the load and
    // the first few saves.
    std::int64_t counter = StepReplay::counterRestoredFrom(documents);
    const SaverTrace probe = runAndKill(options, bundle, documents, std::chrono::minutes(5), 3);
    if (probe.died || probe.lastSaved < 3) {
        std::cerr << "crash_drill: the saver did not save three times in five minutes\n";
        return 1;
    }
    // The machine's speed changes while the drill runs (other work shares it), so the window
    // follows what the saver reports: the latest load and save times, smoothed.
    double loadSeconds = probe.loadSeconds;
    double saveSeconds = probe.savesSeconds / double(probe.lastSaved - probe.loaded);
    std::mt19937_64 random(options.seed);
    auto nextDelay = [&] {
        // Most kills land in the steps; some in the load, which writes nothing.
        std::uniform_real_distribution<double> seconds(0.8 * loadSeconds, loadSeconds + 3 * saveSeconds);
        return std::chrono::microseconds(static_cast<std::int64_t>(seconds(random) * 1e6));
    };
    auto learn = [&](const SaverTrace& trace, std::chrono::microseconds delay) {
        const double killedAt = std::chrono::duration<double>(delay).count();
        if (trace.loaded < 0) {
            loadSeconds = std::max(loadSeconds, killedAt);
            return;
        }
        loadSeconds = 0.7 * loadSeconds + 0.3 * trace.loadSeconds;
        if (trace.lastSaved > trace.loaded) {
            saveSeconds = 0.7 * saveSeconds + 0.3 * trace.savesSeconds / double(trace.lastSaved - trace.loaded);
        }
    };

    int midSave = 0, duringLoad = 0, betweenSaves = 0, failures = 0, photosChecked = 0;
    std::size_t mostTemporaries = 0;
    for (int kill = 0; kill < options.kills && failures < 5; ++kill) {
        // The calibration run counts as the first kill: it died just after its third step.
        if (kill > 0) counter = StepReplay::counterRestoredFrom(documents);
        const auto delay = nextDelay();
        const SaverTrace trace = kill == 0 ? probe : runAndKill(options, bundle, documents, delay);
        if (kill > 0) learn(trace, delay);
        auto report = [&](const std::string& problem) {
            std::cout << "kill " << kill << ": " << problem << "\n";
            ++failures;
        };
        if (trace.died) report("the saver ended by itself");
        if (trace.loaded >= 0 && trace.loaded != onDisk) {
            report("the saver loaded " + std::to_string(trace.loaded) + " steps, the disk held " + std::to_string(onDisk));
        }
        // A killed save leaves its temporary file; the next save of the same file removes it.
        // So once this run saved the document, no older run's temporary document may be left.
        const auto leftInBundle = temporariesIn(bundle);
        const std::size_t left = leftInBundle.size() + temporariesIn(documents).size();
        mostTemporaries = std::max(mostTemporaries, left);
        if (trace.loaded >= 0 && trace.lastSaved > trace.loaded) {
            for (const auto& [path, owner] : leftInBundle) {
                if (owner != trace.pid) report(path.filename().string() + " of a killed save outlived a later save");
            }
        }

        // How many steps the document may hold now, and whether a step was cut short.
        std::int64_t before = onDisk, after = onDisk;
        if (trace.loaded < 0) {
            ++duringLoad;
        } else if (trace.lastSaving > std::max(trace.lastSaved, trace.loaded)) {
            ++midSave;
            before = trace.lastSaving - 1;
            after = trace.lastSaving;
        } else {
            ++betweenSaves;
            before = after = std::max(trace.lastSaved, trace.loaded);
        }
        std::vector<StepFiles> steps;
        try {
            steps = replay.stepsAfter(onDiskDocument, counter, after - onDisk, documents);
        } catch (const std::exception& error) {
            report(error.what());
            break;
        }
        auto documentAt = [&](std::int64_t step) -> const std::string& {
            return step == onDisk ? onDiskDocument : steps[static_cast<std::size_t>(step - onDisk - 1)].document;
        };
        model::FileBytes file = model::readWholeFile(bundle / "search.json", model::kMaxDocumentBytes);
        model::DecodedUsers decoded = model::decodeUsers(file.bytes);
        if (!file.ok() || !decoded.ok()) {
            report("search.json does not read: " + file.error + decoded.error);
            continue;
        }
        std::int64_t found = -1;
        if (file.bytes == documentAt(after)) found = after;
        else if (file.bytes == documentAt(before)) found = before;
        if (found < 0) {
            if (std::getenv("CRASH_DRILL_DUMP")) {
                std::ofstream(work.parent_path() / "drill-disk.json") << file.bytes;
                std::ofstream(work.parent_path() / "drill-expected.json") << documentAt(after);
            }
            report("search.json holds " + std::to_string(crash::stepsIn(decoded.users, decoded.users.front().user_ID)) +
                   " steps but is neither the document after step " + std::to_string(before) + " nor after step " +
                   std::to_string(after));
            continue;
        }
        // Photos: a finished step's photo is there, byte for byte; a cut-short step's is absent or whole.
        for (std::int64_t step = onDisk + 1; step <= after; ++step) {
            const StepFiles& files = steps[static_cast<std::size_t>(step - onDisk - 1)];
            if (files.photoName.empty()) continue;
            ++photosChecked;
            const fs::path photo = documents / files.photoName;
            const bool present = fs::exists(photo);
            if (!present && step <= found) report("the photo of finished step " + std::to_string(step) + " is missing");
            if (present && model::readWholeFile(photo, model::kMaxImageFileBytes).bytes != files.photoBytes) {
                report(files.photoName + " is not the photo step " + std::to_string(step) + " saves");
            }
        }
        onDisk = found;
        onDiskDocument = std::move(file.bytes);
        for (const auto& entry : fs::directory_iterator(documents)) {
            if (entry.path().filename().string().find(".tmp-") != std::string::npos) continue;
            model::FileBytes bytes = model::readWholeFile(entry.path(), model::kMaxImageFileBytes);
            if (!bytes.ok() || !wholePhotos.contains(bytes.bytes)) {
                report(entry.path().filename().string() + " is not one whole photo (" +
                       std::to_string(bytes.bytes.size()) + " bytes)");
            }
        }
        if ((kill + 1) % 50 == 0) {
            std::cout << "after " << kill + 1 << " kills: " << midSave << " mid-step, " << onDisk << " steps on disk, "
                      << failures << " unsound" << std::endl;
        }
    }
    std::cout << "crash drill: " << options.kills << " kills of a saver over " << options.items
              << " items; " << midSave << " in the middle of a step, " << betweenSaves << " between steps, "
              << duringLoad << " while loading (load " << loadSeconds << " s, step " << saveSeconds
              << " s at the end); " << onDisk << " steps on disk (borrows and added items); " << photosChecked
              << " photos of steps checked; at most " << mostTemporaries
              << " temporary files of killed saves on disk at once, " << temporariesIn(bundle).size() + temporariesIn(documents).size()
              << " at the end; " << failures << " unsound outcomes\n";
    fs::remove_all(work);
    return failures == 0 ? 0 : 1;
}
