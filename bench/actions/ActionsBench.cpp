// Times what a person does, over the HTTP API of the real app, on generated documents of
// growing size: the first closet screen after start, tab switches, search, sort, scroll,
// opening an item, borrowing it and the alert's "Ok". Wall time per action (median, 99th
// percentile, worst), answers that were not the screen (a 503 after the host's patience ran
// out), bytes printed on the console and the process's peak resident memory. JSON on
// standard output (or --out); a table on standard error as it goes.
//
//   actions_bench --lendrobe build/lendrobe --generator build/tools/generate_documents
//                 --sizes 1000,10000,100000 --out actions.json
#include <CLI/CLI.hpp>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "AppSession.h"
#include "AppUnderTest.h"
#include "ScreenFinder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using loadtest::AppAnswer;
using loadtest::AppSession;
using actionsbench::AppUnderTest;
using actionsbench::findNode;
using Clock = std::chrono::steady_clock;

struct Options {
    fs::path lendrobe;
    fs::path generator;
    fs::path resources = LENDROBE_RESOURCES_DIR;
    fs::path work;
    std::vector<std::uint64_t> sizes{1000, 10000, 100000};
    int rounds = 20;       // session rounds at sizes up to 100k
    int starts = 5;        // first-screen starts at sizes up to 100k
    int bigRounds = 3;     // above 100k items
    int bigStarts = 1;
    std::string out;
};

struct Timings {
    std::vector<double> ms;
    int failed = 0;
    std::string lastFailure;
};

struct SizeResult {
    std::uint64_t items = 0;
    std::uint64_t documentBytes = 0;
    std::map<std::string, Timings> actions;
    std::uint64_t peakSessionBytes = 0;
    std::uint64_t peakFirstScreenBytes = 0;
    std::uint64_t consoleBytesPerClosetVisit = 0;
    std::map<std::string, int> borrowAlerts;  // by title
};

class Failure : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double rank = p * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(std::floor(rank));
    const auto high = static_cast<std::size_t>(std::ceil(rank));
    return values[low] + (values[high] - values[low]) * (rank - static_cast<double>(low));
}

// One event, timed; the answer's screen becomes the current one.
class Person {
public:
    Person(AppUnderTest& app, SizeResult& result) : session_(app.port(), app.token()), result_(result) {
        AppAnswer first = session_.fetchRender();
        if (first.kind != AppAnswer::Kind::ok) throw Failure("first render: " + first.message);
        screen_ = std::move(first.render);
    }

    const json& screen() const { return screen_; }

    // Sends the event; with a name, its time is recorded under it. Throws when the app did not
    // answer with a screen, unless `mayFail`.
    // Returns the time the answer took, in milliseconds.
    double act(const json& event, const std::string& name = {}, bool mayFail = false) {
        const auto started = Clock::now();
        AppAnswer answer = session_.sendEvent(event.dump());
        lastWasBusy_ = answer.kind == AppAnswer::Kind::unexpected;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        if (answer.kind == AppAnswer::Kind::unexpected) {
            // A step that is not timed still counts its refusals, under its own name.
            const std::string counted = name.empty() ? "(steps between)" : name;
            ++result_.actions[counted].failed;
            result_.actions[counted].lastFailure = answer.message;
            // Only a 503 (the app is busy; the event is still applied) lets the person go on.
            if (!mayFail && answer.message.find("status 503") == std::string::npos) throw Failure(answer.message);
            // The app may still be at work: wait for the screen it settles on.
            refetch();
            return ms;
        }
        if (!name.empty()) result_.actions[name].ms.push_back(ms);
        if (!answer.render.is_null()) screen_ = std::move(answer.render);
        return ms;
    }

    // Waits (up to two minutes: a slow app answers 503 and goes on working) for a shown node,
    // as a person waits for a screen to come.
    std::uint64_t node(std::string_view key, std::string_view value, int index = -1) {
        for (int attempt = 0; attempt < 2400; ++attempt) {
            if (auto id = findNode(screen_, key, value, index)) return *id;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            AppAnswer again = session_.fetchRender();
            if (again.kind == AppAnswer::Kind::ok) screen_ = std::move(again.render);
        }
        // Say what the screen was instead, so a stuck run can be told from a slow one.
        std::string seen = screen_.dump();
        if (seen.size() > 600) seen = seen.substr(0, 600) + "...";
        throw Failure("no shown node with " + std::string(key) + " \"" + std::string(value) + "\"; the screen: " + seen);
    }

    // Whether the last event was not answered with a screen (the app was busy).
    bool lastWasBusy() const { return lastWasBusy_; }

    // Waits (up to two minutes) for an alert on the screen; false when none came.
    bool waitForAlert() {
        for (int attempt = 0; attempt < 2400 && !actionsbench::hasAlert(screen_); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            AppAnswer again = session_.fetchRender();
            if (again.kind == AppAnswer::Kind::ok) screen_ = std::move(again.render);
        }
        return actionsbench::hasAlert(screen_);
    }

private:
    void refetch() {
        for (int attempt = 0; attempt < 600; ++attempt) {
            AppAnswer again = session_.fetchRender();
            if (again.kind == AppAnswer::Kind::ok) {
                screen_ = std::move(again.render);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        throw Failure("the app stopped answering");
    }

    AppSession session_;
    bool lastWasBusy_ = false;
    SizeResult& result_;
    json screen_;
};

json tap(std::uint64_t view) { return {{"type", "tap"}, {"view", view}}; }

void reachCloset(Person& person, const std::string& timedAs) {
    person.act(tap(person.node("action", "continueButton")));
    const auto ok = actionsbench::alertActionIndex(person.screen(), "OK");
    if (!ok) throw Failure("no contacts alert with \"OK\" after \"Continue\"");
    person.act({{"type", "alertAction"}, {"index", *ok}});
    person.act(tap(person.node("action", "clickedFB")), timedAs, true);
}

void tapTab(Person& person, int index, const std::string& name) {
    person.act(tap(person.node("outlet", "buttons", index)), name, true);
}

void browseRound(Person& person, int round, SizeResult& result) {
    const std::uint64_t list = person.node("outlet", "myCollectionView");
    const std::uint64_t field = person.node("outlet", "searchFieldText");
    person.act({{"type", "typeText"}, {"view", field}, {"text", round % 2 ? "red shirt" : "dress"}});
    person.act({{"type", "return"}, {"view", field}}, "search", true);
    person.act({{"type", "typeText"}, {"view", field}, {"text", ""}});
    person.act({{"type", "return"}, {"view", field}}, "search", true);

    person.act(tap(person.node("outlet", "sortByButton")));
    person.act({{"type", "dropDownRow"}, {"row", (round + 1) % 3}}, "sort", true);

    person.act({{"type", "scroll"}, {"view", list}, {"x", 0}, {"y", 2000 + 250 * round}}, "scroll", true);
    person.act({{"type", "scroll"}, {"view", list}, {"x", 0}, {"y", 0}}, "scroll", true);

    // The first tile whose item can be borrowed (about one in seven is lent out already).
    for (int row = 0; row < 12; ++row) {
        person.act({{"type", "tapCell"}, {"view", list}, {"row", row}}, "open item", true);
        if (!findNode(person.screen(), "action", "borrowItemButton")) return;
        const double ms = person.act(tap(person.node("action", "borrowItemButton")));
        // A borrow that answered 503 is still under way: its alert comes when it is done.
        if (!actionsbench::hasAlert(person.screen()) && !(person.lastWasBusy() && person.waitForAlert())) {
            // Lent out: its Borrow button is disabled. Back to the grid for the next tile.
            person.act({{"type", "back"}});
            continue;
        }
        const std::string title = person.screen()["tree"]["alert"].value("title", "");
        ++result.borrowAlerts[title];
        const bool borrowed = title.starts_with("You borrowed");
        if (borrowed) result.actions["borrow"].ms.push_back(ms);
        person.act({{"type", "alertAction"}, {"index", 0}}, borrowed ? "Ok" : "", true);
        if (borrowed) return;
    }
}

// A second client scrolls the browse grid, one scroll per frame, while the first switches
// between the closet and browse tabs: how long each scroll waits for its answer (the app runs
// one event at a time, so a scroll queued behind a tab switch waits for it).
void scrollBesideTabSwitches(const AppUnderTest& app, Person& person, int switches, SizeResult& result) {
    const std::uint64_t list = person.node("outlet", "myCollectionView");
    std::atomic<bool> done{false};
    Timings waits;
    std::thread scroller([&] {
        AppSession other(app.port(), app.token());
        for (int step = 0; !done.load(); ++step) {
            const json event = {{"type", "scroll"}, {"view", list}, {"x", 0}, {"y", 250 * (step % 8)}};
            const auto started = Clock::now();
            AppAnswer answer = other.sendEvent(event.dump());
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            // A scroll of a grid that is not on screen is refused at once: still an answer.
            if (answer.kind == AppAnswer::Kind::unexpected) {
                ++waits.failed;
                waits.lastFailure = answer.message;
            } else {
                waits.ms.push_back(ms);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    });
    for (int i = 0; i < switches; ++i) {
        tapTab(person, 1, "");
        tapTab(person, 0, "");
    }
    done.store(true);
    scroller.join();
    result.actions["scroll beside tab switches"] = std::move(waits);
}

fs::path prepareBundle(const Options& options, std::uint64_t items, std::uint64_t& documentBytes) {
    const fs::path bundle = options.work / ("items-" + std::to_string(items)) / "bundle";
    fs::remove_all(bundle.parent_path());
    fs::create_directories(bundle.parent_path() / "documents");
    fs::copy(options.resources, bundle, fs::copy_options::recursive);
    const std::uint64_t users = std::max<std::uint64_t>(8, items / 50);
    const std::string command = options.generator.string() + " --items " + std::to_string(items) + " --users " +
                                std::to_string(users) + " --out " + (bundle / "search.json").string();
    if (std::system(command.c_str()) != 0) throw Failure("generating the document failed: " + command);
    documentBytes = fs::file_size(bundle / "search.json");
    return bundle;
}

std::unique_ptr<AppUnderTest> startApp(const Options& options, const fs::path& bundle) {
    std::string error;
    auto app = AppUnderTest::start(options.lendrobe, bundle, bundle.parent_path() / "documents", error);
    if (!app) throw Failure(error);
    return app;
}

SizeResult measure(const Options& options, std::uint64_t items) {
    SizeResult result;
    result.items = items;
    const fs::path bundle = prepareBundle(options, items, result.documentBytes);
    const bool big = items > 100000;

    for (int start = 0; start < (big ? options.bigStarts : options.starts); ++start) {
        auto app = startApp(options, bundle);
        Person person(*app, result);
        reachCloset(person, "first closet screen");
        result.peakFirstScreenBytes = std::max(result.peakFirstScreenBytes, app->peakResidentBytes());
        if (auto problem = app->stop(); !problem.empty()) throw Failure("lendrobe " + problem);
    }

    auto app = startApp(options, bundle);
    Person person(*app, result);
    reachCloset(person, "");
    tapTab(person, 0, "browse tab, first");
    const int rounds = big ? options.bigRounds : options.rounds;
    std::uint64_t closetConsole = 0;
    for (int round = 0; round < rounds; ++round) {
        browseRound(person, round, result);
        const std::uint64_t before = app->consoleBytes();
        tapTab(person, 1, "closet tab");
        // The console is drained on its own thread: what it has read by now is a lower bound.
        closetConsole = std::max(closetConsole, app->consoleBytes() - before);
        tapTab(person, 0, "browse tab, again");
    }
    result.consoleBytesPerClosetVisit = closetConsole;
    if (!big) scrollBesideTabSwitches(*app, person, options.rounds, result);
    result.peakSessionBytes = app->peakResidentBytes();
    if (auto problem = app->stop(); !problem.empty()) throw Failure("lendrobe " + problem);
    return result;
}

json toJson(const SizeResult& result) {
    json actions = json::object();
    for (const auto& [name, timings] : result.actions) {
        json entry = {{"samples", timings.ms.size()},
                      {"median_ms", percentile(timings.ms, 0.5)},
                      {"p99_ms", percentile(timings.ms, 0.99)},
                      {"max_ms", timings.ms.empty() ? 0.0 : *std::max_element(timings.ms.begin(), timings.ms.end())},
                      {"not_answered", timings.failed}};
        if (!timings.lastFailure.empty()) entry["last_failure"] = timings.lastFailure;
        actions[name] = entry;
    }
    return {{"items", result.items},
            {"document_bytes", result.documentBytes},
            {"peak_rss_bytes", std::max(result.peakSessionBytes, result.peakFirstScreenBytes)},
            {"peak_rss_session_bytes", result.peakSessionBytes},
            {"peak_rss_first_screen_bytes", result.peakFirstScreenBytes},
            {"peak_rss_over_document", static_cast<double>(std::max(result.peakSessionBytes,
                                                                    result.peakFirstScreenBytes)) /
                                           static_cast<double>(std::max<std::uint64_t>(1, result.documentBytes))},
            {"console_bytes_per_closet_visit", result.consoleBytesPerClosetVisit},
            {"borrow_alerts", result.borrowAlerts},
            {"actions", actions}};
}

void printTable(const SizeResult& result) {
    std::fprintf(stderr, "%llu items, document %.1f MiB, peak RSS %.1f MiB\n",
                 static_cast<unsigned long long>(result.items), result.documentBytes / 1048576.0,
                 std::max(result.peakSessionBytes, result.peakFirstScreenBytes) / 1048576.0);
    for (const auto& [name, timings] : result.actions) {
        std::fprintf(stderr, "  %-22s n=%-3zu median %9.2f ms  p99 %9.2f ms  not answered %d\n", name.c_str(),
                     timings.ms.size(), percentile(timings.ms, 0.5), percentile(timings.ms, 0.99), timings.failed);
    }
}

// The CPUs this process (and the app it starts) may run on: fewer than the machine has under
// taskset, which is how a run on a larger machine stands in for a 2-core one.
int coresAllowed() {
    cpu_set_t allowed;
    return ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                  : static_cast<int>(std::thread::hardware_concurrency());
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App cli{"Times a person's actions on the real app over its HTTP API, at growing document sizes."};
    cli.add_option("--lendrobe", options.lendrobe, "the lendrobe program")->required()->check(CLI::ExistingFile);
    cli.add_option("--generator", options.generator, "the generate_documents program")
        ->required()
        ->check(CLI::ExistingFile);
    cli.add_option("--sizes", options.sizes, "item counts, comma-separated")->delimiter(',');
    cli.add_option("--rounds", options.rounds, "session rounds per size up to 100k items");
    cli.add_option("--starts", options.starts, "first-screen starts per size up to 100k items");
    cli.add_option("--big-rounds", options.bigRounds, "session rounds above 100k items");
    cli.add_option("--big-starts", options.bigStarts, "first-screen starts above 100k items");
    cli.add_option("--work", options.work, "scratch folder (default: a new one under the temporary folder)");
    cli.add_option("--out", options.out, "write the JSON here instead of standard output");
    CLI11_PARSE(cli, argc, argv);

    const bool ownWork = options.work.empty();
    if (ownWork) {
        options.work = fs::temp_directory_path() / ("actions_bench-" + std::to_string(::getpid()));
    }
    json report = {{"load_average_before", loadAverage()}, {"cores", coresAllowed()}};
    json sizes = json::array();
    int status = 0;
    try {
        for (std::uint64_t items : options.sizes) {
            SizeResult result = measure(options, items);
            printTable(result);
            sizes.push_back(toJson(result));
        }
    } catch (const std::exception& error) {
        std::cerr << "actions_bench: " << error.what() << "\n";
        status = 1;
    }
    report["load_average_after"] = loadAverage();
    report["sizes"] = sizes;
    if (ownWork) {
        std::error_code ignored;
        fs::remove_all(options.work, ignored);
    }
    if (options.out.empty()) {
        std::cout << report.dump(2) << "\n";
    } else {
        std::ofstream(options.out) << report.dump(2) << "\n";
    }
    return status;
}
