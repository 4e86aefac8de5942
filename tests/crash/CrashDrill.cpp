// Crash drill: kills the saver (a real process saving through the document and image stores)
// with SIGKILL at random moments, and after every kill checks what is on disk:
//   - search.json reads back whole and equals exactly the version before or after the save
//     that was under way (or the last one finished, when none was);
//   - every photo file SavedImage<n> is absent or byte for byte one whole JPEG the saver
//     writes.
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
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CrashVersions.h"
#include "model/FileBytes.h"
#include "model/SyntheticDocument.h"
#include "model/UserCodec.h"
#include "platform/AtomicFile.h"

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
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    trace.died = !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ssize_t got;
    while ((got = ::read(out[0], buffer, sizeof buffer)) > 0) absorb(trace, pending, buffer, std::size_t(got));
    ::close(out[0]);
    return trace;
}

// Removes and counts the temporary files killed saves left beside their targets.
int sweepTemporaries(const fs::path& directory) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(directory)) {
        if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
            fs::remove(entry.path());
            ++count;
        }
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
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

    // The starting document, as the reader gives it back.
    model::SyntheticOptions synthetic;
    synthetic.items = options.items;
    synthetic.seed = options.seed;
    auto text = model::encodeUsers(model::makeSyntheticUsers(synthetic));
    if (!text || !platform::writeFileAtomically(bundle / "search.json", *text)) {
        std::cerr << "crash_drill: cannot write the starting document\n";
        return 1;
    }
    const std::vector<model::a_User> start = model::decodeUsers(*text).users;
    std::set<std::string> wholePhotos;
    for (int shade = 0; shade < crash::kPhotoShades; ++shade) wholePhotos.insert(crash::photoFileBytes(shade));

    // Calibrate: how long a load and a save take here, so the kills land across the load and
    // the first few saves.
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
        // Most kills land in the saves; some in the load, which writes nothing.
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

    int midSave = 0, duringLoad = 0, betweenSaves = 0, strayTemporaries = 0, failures = 0;
    std::int64_t onDisk = 0;
    for (int kill = 0; kill < options.kills && failures < 5; ++kill) {
        // The calibration run counts as the first kill: it died just after its third save.
        const auto delay = nextDelay();
        const SaverTrace trace = kill == 0 ? probe : runAndKill(options, bundle, documents, delay);
        if (kill > 0) learn(trace, delay);
        auto report = [&](const std::string& problem) {
            std::cout << "kill " << kill << ": " << problem << "\n";
            ++failures;
        };
        if (trace.died) report("the saver ended by itself");
        strayTemporaries += sweepTemporaries(bundle) + sweepTemporaries(documents);

        // Which versions the document may hold now.
        std::int64_t before = onDisk, after = onDisk;
        if (trace.loaded < 0) {
            ++duringLoad;
        } else if (trace.lastSaving > trace.lastSaved) {
            ++midSave;
            before = trace.lastSaving - 1;
            after = trace.lastSaving;
        } else {
            ++betweenSaves;
            before = after = std::max(trace.lastSaved, trace.loaded);
        }
        model::FileBytes file = model::readWholeFile(bundle / "search.json", model::kMaxDocumentBytes);
        model::DecodedUsers decoded = model::decodeUsers(file.bytes);
        if (!file.ok() || !decoded.ok()) {
            report("search.json does not read: " + file.error + decoded.error);
            continue;
        }
        const auto version = crash::versionOf(decoded.users);
        if (!version || (*version != before && *version != after)) {
            report("search.json holds version " + (version ? std::to_string(*version) : "?") + ", expected " +
                   std::to_string(before) + " or " + std::to_string(after));
            continue;
        }
        if (decoded.users != crash::documentAt(start, *version)) {
            report("search.json carries version " + std::to_string(*version) + " but not its content");
        }
        onDisk = *version;
        if ((kill + 1) % 50 == 0) {
            std::cout << "after " << kill + 1 << " kills: " << midSave << " mid-save, version " << onDisk << ", "
                      << failures << " unsound" << std::endl;
        }
        for (int slot = 0; slot < crash::kPhotoSlots; ++slot) {
            const fs::path photo = documents / ("SavedImage" + std::to_string(slot));
            if (!fs::exists(photo)) continue;
            model::FileBytes bytes = model::readWholeFile(photo, model::kMaxImageFileBytes);
            if (!bytes.ok() || !wholePhotos.contains(bytes.bytes)) {
                report(photo.filename().string() + " is not one whole photo (" + std::to_string(bytes.bytes.size()) +
                       " bytes)");
            }
        }
    }
    std::cout << "crash drill: " << options.kills << " kills of a saver over " << options.items
              << " items; " << midSave << " in the middle of a save, " << betweenSaves << " between saves, "
              << duringLoad << " while loading (load " << loadSeconds << " s, save " << saveSeconds
              << " s at the end); last version on disk " << onDisk << "; " << strayTemporaries
              << " temporary files left behind by killed saves; " << failures << " unsound outcomes\n";
    fs::remove_all(work);
    return failures == 0 ? 0 : 1;
}
