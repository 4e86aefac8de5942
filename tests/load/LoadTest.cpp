// Load test of the web host: many clients send UI events to one real lendrobe process for a
// fixed time, each choosing what to do from the screen its last answer showed. Then:
//   - no unexpected answer (anything but 200 and the app's 409 refusals), no dropped
//     connection, no timeout, no answer that is not JSON;
//   - the process is alive at the end and exits with code 0 on SIGINT;
//   - its resident memory after the warm-up stays within the warm-up peak + 64 MiB;
//   - a second, fresh process given the same events one at a time, in the order the first one
//     applied them (each answer's "sequence"), answers each the same way (ok or refused) and
//     ends with the same search.json and the same saved photos.
// One summary line goes to standard output; exit status 0 only when every check passed.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "AppProcess.h"
#include "AppSession.h"
#include "EventChooser.h"
#include "RssWatch.h"
#include "SameFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using loadtest::AppAnswer;
using loadtest::AppProcess;
using loadtest::AppSession;

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kRssSlack = 64 * kMiB;
#if defined(__SANITIZE_ADDRESS__)
// Built with AddressSanitizer (so is the app under test then): freed memory waits in a
// quarantine of up to 256 MiB before it is reused, so resident memory grows by design and the
// bound says nothing.
constexpr bool kMemoryBoundApplies = false;
#else
constexpr bool kMemoryBoundApplies = true;
#endif
constexpr auto kLongestWarmUp = 10s;
constexpr auto kStopPatience = 20s;
constexpr std::size_t kProblemsShown = 5;
// Marks a work directory as this program's, so its old runs may be cleared.
constexpr char kWorkMarker[] = ".lendrobe-load-work";

struct Options {
    std::string lendrobe;
    std::string work;
    std::string shippedBundle = LENDROBE_RESOURCES_DIR;
    int clients = 50;
    int seconds = 60;
    std::optional<std::uint64_t> seed;
};

// One event the app answered: what was sent, the order it was applied in, and whether the app
// did it or refused it.
struct EventRecord {
    std::uint64_t sequence = 0;
    std::string event;
    bool ok = false;
};

struct Tally {
    std::uint64_t requests = 0;
    std::uint64_t ok = 0;
    std::uint64_t refused = 0;
    std::uint64_t unexpected = 0;
    std::uint64_t events = 0;
    std::vector<EventRecord> records;
    std::vector<std::string> problems;

    void count(const AppAnswer& answer) {
        ++requests;
        switch (answer.kind) {
            case AppAnswer::Kind::ok: ++ok; break;
            case AppAnswer::Kind::refused: ++refused; break;
            case AppAnswer::Kind::unexpected:
                ++unexpected;
                if (problems.size() < kProblemsShown) problems.push_back(answer.message);
                break;
        }
    }
    void add(Tally&& other) {
        requests += other.requests;
        ok += other.ok;
        refused += other.refused;
        unexpected += other.unexpected;
        events += other.events;
        records.insert(records.end(), std::make_move_iterator(other.records.begin()),
                       std::make_move_iterator(other.records.end()));
        for (auto& problem : other.problems) {
            if (problems.size() < kProblemsShown) problems.push_back(std::move(problem));
        }
    }
};

// Each client's own seed, from the run's seed and the client's number.
std::uint64_t clientSeed(std::uint64_t seed, int client) {
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(client + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// One person: reads the screen, does something on it, reads the answer's screen, and so on.
void runClient(int port, const std::string& token, std::uint64_t seed, Clock::time_point deadline, Tally& tally) {
    AppSession session(port, token);
    loadtest::EventChooser chooser(seed);
    nlohmann::json screen;
    while (Clock::now() < deadline) {
        if (screen.is_null()) {
            AppAnswer answer = session.fetchRender();
            tally.count(answer);
            if (answer.kind != AppAnswer::Kind::ok) {
                std::this_thread::sleep_for(100ms);
                continue;
            }
            screen = std::move(answer.render);
        }
        std::vector<nlohmann::json> gesture;
        try {
            gesture = chooser.next(screen);
        } catch (const nlohmann::json::exception& error) {
            AppAnswer unreadable;
            unreadable.message = std::string("a screen the app sent could not be read: ") + error.what();
            tally.count(unreadable);
            screen = nullptr;
            continue;
        }
        for (const auto& event : gesture) {
            std::string body = event.dump();
            AppAnswer answer = session.sendEvent(body);
            tally.count(answer);
            ++tally.events;
            if (answer.kind != AppAnswer::Kind::unexpected) {
                tally.records.push_back({answer.sequence, std::move(body), answer.kind == AppAnswer::Kind::ok});
            }
            screen = std::move(answer.render);  // null after an unexpected answer: read it again
            if (screen.is_null() || Clock::now() >= deadline) break;
        }
    }
}

std::string mebibytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / kMiB);
    return text;
}

// A fresh run directory: a copy of the starting bundle and an empty documents directory.
bool prepareRun(const fs::path& start, const fs::path& run, std::string& error) {
    std::error_code failure;
    fs::remove_all(run, failure);
    fs::create_directories(run / "Documents", failure);
    if (!failure) fs::copy(start, run / "Bundle", fs::copy_options::recursive, failure);
    if (failure) error = "cannot prepare " + run.string() + ": " + failure.message();
    return !failure;
}

bool prepareWork(const Options& options, const fs::path& work, std::string& error) {
    std::error_code failure;
    if (fs::exists(work, failure) && !fs::is_empty(work, failure) && !fs::exists(work / kWorkMarker, failure)) {
        error = "the work directory " + work.string() + " holds files this program did not make; give an empty one";
        return false;
    }
    fs::create_directories(work, failure);
    std::ofstream(work / kWorkMarker) << "lendrobe load test runs\n";
    const fs::path shipped(options.shippedBundle);
    if (!fs::is_regular_file(shipped / "search.json", failure)) {
        error = shipped.string() + " is not a lendrobe bundle (it has no search.json)";
        return false;
    }
    fs::remove_all(work / "start", failure);
    fs::copy(shipped, work / "start", fs::copy_options::recursive, failure);
    if (failure) error = "cannot copy the sample bundle into " + work.string() + ": " + failure.message();
    return !failure;
}

struct ReplayResult {
    std::uint64_t replayed = 0;
    std::vector<std::string> problems;
};

// Sends the events one at a time, in order, to a fresh process on `run`; stops it after.
ReplayResult replay(const Options& options, const fs::path& run, const std::vector<EventRecord>& records) {
    ReplayResult result;
    std::string error;
    auto app = AppProcess::start(options.lendrobe, run / "Bundle", run / "Documents", run / "lendrobe", error);
    if (!app) {
        result.problems.push_back("replay: " + error);
        return result;
    }
    AppSession session(app->port(), app->token());
    if (AppAnswer first = session.fetchRender(); first.kind != AppAnswer::Kind::ok) {
        result.problems.push_back("replay: " + first.message);
    }
    std::uint64_t differing = 0;
    for (const auto& record : records) {
        const AppAnswer answer = session.sendEvent(record.event);
        ++result.replayed;
        std::string problem;
        if (answer.kind == AppAnswer::Kind::unexpected) {
            problem = answer.message;
        } else if ((answer.kind == AppAnswer::Kind::ok) != record.ok) {
            problem = "event " + std::to_string(record.sequence) + " " + record.event + " was " +
                      (record.ok ? "done" : "refused") + " under load but " +
                      (record.ok ? "refused (" + answer.message + ")" : std::string("done")) + " in the replay";
        } else if (answer.sequence != record.sequence) {
            problem = "event " + std::to_string(record.sequence) + " was applied as number " +
                      std::to_string(answer.sequence) + " in the replay";
        }
        if (!problem.empty() && ++differing <= kProblemsShown) result.problems.push_back("replay: " + problem);
    }
    if (differing > kProblemsShown) {
        result.problems.push_back("replay: " + std::to_string(differing) + " events answered differently in all");
    }
    if (auto why = app->stop(kStopPatience); !why.empty()) result.problems.push_back("replay: " + why);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App cli{"Load test: many clients send UI events to one lendrobe process, then a replay checks the result."};
    cli.add_option("--lendrobe", options.lendrobe, "The lendrobe program")->required()->check(CLI::ExistingFile);
    cli.add_option("--clients", options.clients, "Clients sending events at the same time")
        ->check(CLI::Range(1, 500))
        ->capture_default_str();
    cli.add_option("--seconds", options.seconds, "How long the clients send events")
        ->check(CLI::Range(1, 3600))
        ->capture_default_str();
    cli.add_option("--seed", options.seed, "Seed of the clients' choices (default: a new one, printed)");
    cli.add_option("--work", options.work,
                   "Directory for the bundles, documents and logs (default: a temporary one, removed after a pass)");
    cli.add_option("--shipped-bundle", options.shippedBundle, "The bundle every run starts from")
        ->check(CLI::ExistingDirectory)
        ->capture_default_str();
    CLI11_PARSE(cli, argc, argv);

    const std::uint64_t seed = options.seed ? *options.seed : std::random_device{}();
    const bool ownWork = options.work.empty();
    const fs::path work = ownWork ? fs::temp_directory_path() / ("lendrobe-load-" + std::to_string(::getpid()))
                                  : fs::absolute(options.work);
    std::string error;
    if (!prepareWork(options, work, error) || !prepareRun(work / "start", work / "load", error) ||
        !prepareRun(work / "start", work / "replay", error)) {
        std::cerr << "load_test: " << error << "\n";
        return 2;
    }
    std::cout << "load_test: " << options.clients << " clients for " << options.seconds << " s, seed " << seed
              << " (repeat the choices with --seed " << seed << "), work directory " << work.string() << std::endl;

    std::vector<std::string> failures;
    auto app = AppProcess::start(options.lendrobe, work / "load/Bundle", work / "load/Documents",
                                 work / "load/lendrobe", error);
    if (!app) {
        std::cerr << "load_test: " << error << "\n";
        return 1;
    }

    const auto warmUp = std::min<std::chrono::milliseconds>(kLongestWarmUp, std::chrono::milliseconds(options.seconds * 1000) / 5);
    loadtest::RssWatch rss(app->pid(), warmUp);
    const auto started = Clock::now();
    const auto deadline = started + std::chrono::seconds(options.seconds);
    std::vector<Tally> tallies(static_cast<std::size_t>(options.clients));
    std::vector<std::thread> clients;
    for (int i = 0; i < options.clients; ++i) {
        clients.emplace_back(runClient, app->port(), app->token(), clientSeed(seed, i), deadline,
                             std::ref(tallies[static_cast<std::size_t>(i)]));
    }
    for (auto& client : clients) client.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    rss.stop();

    Tally total;
    std::uint64_t fewest = UINT64_MAX;
    std::uint64_t most = 0;
    for (auto& tally : tallies) {
        fewest = std::min(fewest, tally.events);
        most = std::max(most, tally.events);
        total.add(std::move(tally));
    }
    std::cout << "load_test: events sent per client: fewest " << fewest << ", most " << most << std::endl;
    for (const auto& problem : total.problems) failures.push_back("unexpected answer: " + problem);
    if (total.unexpected > total.problems.size()) {
        failures.push_back(std::to_string(total.unexpected) + " unexpected answers in all");
    }

    if (!app->isRunning()) failures.push_back("lendrobe " + app->howItEnded() + " during the load");
    if (auto why = app->stop(kStopPatience); !why.empty()) failures.push_back(why);

    const loadtest::RssFigures memory = rss.figures();
    const std::uint64_t bound = memory.warmUpPeak + kRssSlack;
    if (memory.warmUpPeak == 0) failures.push_back("no memory sample was taken during the warm-up");
    if (!kMemoryBoundApplies) {
        std::cout << "load_test: memory bound not checked: built with AddressSanitizer\n";
    } else if (memory.laterPeak > bound) {
        failures.push_back("resident memory grew to " + mebibytes(memory.laterPeak) + ", beyond the bound " +
                           mebibytes(bound));
    }

    // Every applied event answered once, numbered 1, 2, 3, ...: the replay order is complete.
    std::sort(total.records.begin(), total.records.end(),
              [](const EventRecord& a, const EventRecord& b) { return a.sequence < b.sequence; });
    for (std::size_t i = 0; i < total.records.size(); ++i) {
        if (total.records[i].sequence != i + 1) {
            failures.push_back("the answered events' numbers are not 1.." + std::to_string(total.records.size()) +
                               ": position " + std::to_string(i + 1) + " holds number " +
                               std::to_string(total.records[i].sequence));
            break;
        }
    }

    {
        // The applied events in order, one a line, for a look after a failed replay.
        std::ofstream log(work / "load/events.txt");
        for (const auto& record : total.records) {
            log << record.sequence << (record.ok ? " ok " : " refused ") << record.event << "\n";
        }
    }
    const ReplayResult replayed = replay(options, work / "replay", total.records);
    failures.insert(failures.end(), replayed.problems.begin(), replayed.problems.end());
    std::vector<std::string> differences;
    if (auto difference = loadtest::fileDifference(work / "load/Bundle/search.json", work / "replay/Bundle/search.json")) {
        differences.push_back(*difference);
    }
    if (auto difference = loadtest::treeDifference(work / "load/Documents", work / "replay/Documents")) {
        differences.push_back(*difference);
    }
    for (const auto& difference : differences) failures.push_back("documents differ: " + difference);

    for (const auto& failure : failures) std::cout << "FAIL " << failure << "\n";
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.1f", elapsed > 0 ? static_cast<double>(total.events) / elapsed : 0.0);
    std::cout << "load_test: requests " << total.requests << ", answered ok " << total.ok << ", refused (409) "
              << total.refused << ", unexpected failures " << total.unexpected << ", " << rate
              << " events/s; RSS warm-up peak " << mebibytes(memory.warmUpPeak) << " / final "
              << mebibytes(memory.last) << " / bound " << mebibytes(bound) << "; replayed " << replayed.replayed
              << " events, documents identical " << (differences.empty() ? "yes" : "no") << "; "
              << (failures.empty() ? "PASS" : "FAIL") << std::endl;

    if (failures.empty() && ownWork) {
        std::error_code ignored;
        fs::remove_all(work, ignored);
    }
    return failures.empty() ? 0 : 1;
}
