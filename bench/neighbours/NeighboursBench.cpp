// Neighbours mode at the size of a building: `lendrobe --neighbours` on a document of --items
// items with --people accounts, --active of them using it at once. It times, side by side with
// the single-person app as the peer in the same run:
//   - a borrow's answer (the tap on Borrow until its answer, the document's lock, read and
//     write included) beside one person borrowing alone on the same gateway, with every active
//     person borrowing at once: at a person's pace (a pause of --pause-ms, from half to one
//     and a half of it, before each tap), all tapping Borrow in the same instant, and each as
//     fast as their app answers;
//   - the first screen of a person whose app was stopped (the request that starts it, until
//     its screen), beside the first screen of a freshly started single-person app;
//   - the memory of all the people's apps together (resident and proportional set sizes).
// Not Google Benchmark: it times other processes. JSON on standard output (or --out), a table
// on standard error.
//
//   taskset -c 0,1 neighbours_bench --lendrobe build/lendrobe --generator build/tools/generate_documents

#include <CLI/CLI.hpp>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AppSession.h"
#include "AppUnderTest.h"
#include "ScreenFinder.h"
#include "host/neighbours/Accounts.h"
#include "host/neighbours/PasswordHash.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using loadtest::AppAnswer;
using loadtest::AppSession;
using actionsbench::findNode;
using Clock = std::chrono::steady_clock;

constexpr char kPassword[] = "neighbourly password";
constexpr int kTileRowPoints = 250;

struct Options {
    fs::path lendrobe;
    fs::path generator;
    fs::path resources = LENDROBE_RESOURCES_DIR;
    fs::path work;
    int items = 10000;
    int people = 200;
    int active = 50;
    int borrowsEach = 8;
    int coldStarts = 10;
    int pauseMs = 1000;
    std::string out;
};

class Failure : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

double msSince(Clock::time_point started) {
    return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

json summary(std::vector<double> values) {
    if (values.empty()) return {{"count", 0}};
    std::sort(values.begin(), values.end());
    const auto at = [&](double p) {
        const double rank = p * static_cast<double>(values.size() - 1);
        const auto low = static_cast<std::size_t>(std::floor(rank));
        const auto high = static_cast<std::size_t>(std::ceil(rank));
        return values[low] + (values[high] - values[low]) * (rank - static_cast<double>(low));
    };
    return {{"count", values.size()}, {"median_ms", at(0.5)}, {"p99_ms", at(0.99)}, {"max_ms", values.back()}};
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The value of a "Key:   N kB" line of a /proc file, in bytes.
std::uint64_t procKilobytes(const fs::path& file, const std::string& key) {
    std::istringstream in(readAll(file));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::stoull(line.substr(key.size() + 1)) * 1024;
    }
    return 0;
}

std::set<pid_t> childrenOf(pid_t parent) {
    std::set<pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
        std::istringstream status(readAll(entry.path() / "status"));
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("PPid:", 0) == 0 && std::stoi(line.substr(5)) == parent) children.insert(std::stoi(name));
        }
    }
    return children;
}

// The document: generated items, then the neighbours, each with an account of the same password.
void prepare(const Options& options, const fs::path& bundle) {
    fs::create_directories(bundle.parent_path());
    fs::copy(options.resources, bundle, fs::copy_options::recursive);
    const std::string command = options.generator.string() + " --items " + std::to_string(options.items) +
                                " --users 40 --out " + (bundle / "search.json").string();
    if (std::system(command.c_str()) != 0) throw Failure("the generator failed: " + command);
    json users = json::parse(readAll(bundle / "search.json"));
    std::int64_t next = 0;
    for (const auto& user : users) next = std::max<std::int64_t>(next, user["user_ID"]);
    const auto hash = host::neighbours::hashPassword(kPassword, host::neighbours::PasswordCost::interactive());
    if (!hash) throw Failure("no password hash");
    json accounts = json::array();
    for (int i = 0; i < options.people; ++i) {
        const std::int64_t id = ++next;
        users.push_back({{"user_ID", id}, {"profPic", ""}, {"owner", "Neighbour " + std::to_string(i)},
                         {"distance", "0.1 mi"}, {"borrowed", json::array()}, {"closet", json::array()}});
        accounts.push_back({{"user_ID", id}, {"name", "Neighbour " + std::to_string(i)},
                            {"email", "n" + std::to_string(i) + "@example.org"}, {"hash", *hash}});
    }
    std::ofstream(bundle / "search.json") << users.dump(2);
    std::ofstream(bundle / host::neighbours::kAccountsFileName) << json{{"accounts", accounts}}.dump(2);
    fs::permissions(bundle / host::neighbours::kAccountsFileName, fs::perms::owner_read | fs::perms::owner_write);
}

// One person's phone: a session of the gateway, events timed.
class Phone {
public:
    Phone(int port, const std::string& sessionHost) : port_(port) {
        httplib::Client client("127.0.0.1", port);
        auto page = client.Get("/", {{"Host", sessionHost}});
        if (!page || page->status != 200) throw Failure("no page for a guest");
        const std::string cookie = page->get_header_value("Set-Cookie");
        const auto start = cookie.find('=') + 1;
        session_ = std::make_unique<AppSession>(port, cookie.substr(start, cookie.find(';') - start));
        refresh();
    }

    json& screen() { return screen_; }
    void refresh() {
        AppAnswer answer = session_->fetchRender();
        if (answer.kind != AppAnswer::Kind::ok) throw Failure("render: " + answer.message);
        screen_ = std::move(answer.render);
    }
    // From now on a pause of `pause`, from half to one and a half of it, comes before each tap:
    // a person reads the screen before they tap.
    void pace(std::chrono::milliseconds pause, unsigned seed) {
        pause_ = pause;
        random_.seed(seed);
    }
    double act(const json& event) {
        if (pause_.count() > 0) {
            std::uniform_int_distribution<long> spread(pause_.count() / 2, pause_.count() * 3 / 2);
            std::this_thread::sleep_for(std::chrono::milliseconds(spread(random_)));
        }
        const auto started = Clock::now();
        AppAnswer answer = session_->sendEvent(event.dump());
        const double ms = msSince(started);
        // 503: the app did not answer within the host's wait; the person waited all the same.
        lastNotAnswered_ = answer.kind == AppAnswer::Kind::unexpected &&
                           answer.message.find("status 503") != std::string::npos;
        if (answer.kind == AppAnswer::Kind::unexpected && !lastNotAnswered_) throw Failure(answer.message);
        if (!answer.render.is_null()) screen_ = std::move(answer.render);
        return ms;
    }
    std::uint64_t node(std::string_view key, std::string_view value, int index = -1) {
        for (int attempt = 0; attempt < 600; ++attempt) {
            if (auto id = findNode(screen_, key, value, index)) return *id;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            refresh();
        }
        throw Failure("no node with " + std::string(key) + " " + std::string(value));
    }
    void logIn(const std::string& email) {
        act({{"type", "tap"}, {"view", node("action", "continueButton")}});
        act({{"type", "alertAction"}, {"index", *actionsbench::alertActionIndex(screen_, "OK")}});
        act({{"type", "tap"}, {"view", node("action", "signUpClicked")}});
        act({{"type", "typeText"}, {"view", node("outlet", "emailField")}, {"text", email}});
        act({{"type", "typeText"}, {"view", node("outlet", "passwordField")}, {"text", kPassword}});
        act({{"type", "tap"}, {"view", node("action", "loginButton")}});
        node("outlet", "buttons", 0);  // the tabs: signed in
    }
    // The Borrow tap's time, and whether the app answered it with its screen (a tap it did not
    // answer in time is still a person waiting that long).
    struct BorrowTap {
        double ms = 0;
        bool answered = true;
    };
    // Borrows the first free item from row `row` on, or nothing when every tried item was taken.
    // `beforeBorrowTap` (when given) runs once, before the first tap on Borrow, or at the end when
    // there was none.
    std::optional<BorrowTap> borrow(int row, const std::function<void()>& beforeBorrowTap = {}) {
        bool ready = false;
        struct AtTheEnd {
            const std::function<void()>& call;
            bool& done;
            ~AtTheEnd() {
                if (call && !done) call();
            }
        } atTheEnd{beforeBorrowTap, ready};
        act({{"type", "tap"}, {"view", node("outlet", "buttons", 0)}});
        const std::uint64_t list = node("outlet", "myCollectionView");
        // Only the tiles on screen can be tapped: the grid is scrolled to the row first (two
        // tiles a row, about 250 points each).
        act({{"type", "scroll"}, {"view", list}, {"x", 0}, {"y", (row / 2) * kTileRowPoints}});
        for (int tried = 0; tried < 6; ++tried) {
            act({{"type", "tapCell"}, {"view", list}, {"row", row + tried}});
            const auto button = findNode(screen_, "action", "borrowItemButton");
            if (!button) continue;
            if (beforeBorrowTap && !ready) {
                ready = true;
                beforeBorrowTap();
            }
            const double ms = act({{"type", "tap"}, {"view", *button}});
            if (lastNotAnswered_) {
                // The borrow may still be made: the next borrow starts from the tabs again.
                refresh();
                if (actionsbench::hasAlert(screen_)) act({{"type", "alertAction"}, {"index", 0}});
                return BorrowTap{ms, false};
            }
            if (!actionsbench::hasAlert(screen_)) {
                act({{"type", "back"}});
                continue;
            }
            const bool borrowed = screen_["tree"]["alert"].value("title", "").starts_with("You borrowed");
            act({{"type", "alertAction"}, {"index", 0}});
            if (borrowed) return BorrowTap{ms, true};
            if (findNode(screen_, "action", "borrowItemButton")) act({{"type", "back"}});
        }
        return std::nullopt;
    }

private:
    int port_;
    std::unique_ptr<AppSession> session_;
    json screen_;
    bool lastNotAnswered_ = false;
    std::chrono::milliseconds pause_{0};
    std::mt19937 random_;
};

// Every active person borrowing `borrowsEach` times at once, each from rows of their own from
// `firstRow` on. `beforeBorrowTap(p)` runs before person p's tap on Borrow (or when there was
// none); a person whose road fails is told with `gaveUp(p)`.
json borrowTogether(std::vector<std::unique_ptr<Phone>>& phones, int borrowsEach, int firstRow,
                    const std::function<void(int)>& beforeBorrowTap, const std::function<void(int)>& gaveUp) {
    std::vector<double> times;
    std::size_t notAnswered = 0;
    std::mutex mutex;
    std::vector<std::thread> threads;
    const int active = static_cast<int>(phones.size());
    for (int p = 0; p < active; ++p) {
        threads.emplace_back([&, p] {
            int i = 0;
            try {
                for (; i < borrowsEach; ++i) {
                    const auto tap = phones[p]->borrow(firstRow + (p * borrowsEach + i) * 2,
                                                       beforeBorrowTap ? std::function<void()>([&] { beforeBorrowTap(p); })
                                                                       : std::function<void()>());
                    std::lock_guard lock(mutex);
                    if (!tap) continue;
                    times.push_back(tap->ms);
                    if (!tap->answered) ++notAnswered;
                }
            } catch (const std::exception& failure) {
                std::fprintf(stderr, "person %d: %s\n", p, failure.what());
                if (gaveUp) gaveUp(p);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    json figures = summary(times);
    figures["not_answered_in_time"] = notAnswered;
    return figures;
}

std::string sessionHostOf(int port) {
    httplib::Client client("127.0.0.1", port);
    auto answer = client.Get("/");
    if (!answer || answer->status != 303) throw Failure("the gateway did not send the page to its own name");
    const std::string location = answer->get_header_value("Location");
    const auto start = location.find("//") + 2;
    return location.substr(start, location.find('/', start) - start);
}

json appsMemory(pid_t gateway) {
    std::uint64_t rss = 0;
    std::uint64_t pss = 0;
    const auto apps = childrenOf(gateway);
    for (pid_t pid : apps) {
        rss += procKilobytes("/proc/" + std::to_string(pid) + "/status", "VmRSS");
        pss += procKilobytes("/proc/" + std::to_string(pid) + "/smaps_rollup", "Pss");
    }
    return {{"apps", apps.size()}, {"rss_mib", static_cast<double>(rss) / (1 << 20)},
            {"pss_mib", static_cast<double>(pss) / (1 << 20)},
            {"gateway_rss_mib", static_cast<double>(procKilobytes("/proc/" + std::to_string(gateway) + "/status",
                                                                  "VmRSS")) / (1 << 20)}};
}

void waitUntilGone(pid_t pid) {
    for (int i = 0; i < 1000 && ::kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The gateway's reader hears the channel end at once; a moment more for it to note it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

json run(const Options& options) {
    const fs::path bundle = options.work / "Bundle";
    const fs::path documents = options.work / "Documents";
    fs::create_directories(documents);
    prepare(options, bundle);
    json result{{"items", options.items}, {"people", options.people}, {"active", options.active},
                {"document_bytes", fs::file_size(bundle / "search.json")}};

    // The peer: a single-person app's first screen, started afresh each time.
    std::vector<double> single;
    for (int i = 0; i < options.coldStarts; ++i) {
        std::string error;
        const auto started = Clock::now();
        auto app = actionsbench::AppUnderTest::start(options.lendrobe, bundle, documents, error);
        if (!app) throw Failure(error);
        AppSession(app->port(), app->token()).fetchRender();
        single.push_back(msSince(started));
        app->stop();
    }

    std::string error;
    auto gateway = actionsbench::AppUnderTest::start(options.lendrobe, bundle, documents, error, {"--neighbours"});
    if (!gateway) throw Failure(error);
    const std::string sessionHost = sessionHostOf(gateway->port());

    std::fprintf(stderr, "logging in %d people...\n", options.active);
    std::vector<std::unique_ptr<Phone>> phones;
    for (int i = 0; i < options.active; ++i) {
        phones.push_back(std::make_unique<Phone>(gateway->port(), sessionHost));
        phones.back()->logIn("n" + std::to_string(i) + "@example.org");
    }

    // One person alone, then everyone at once.
    std::vector<double> alone;
    for (int i = 0; i < options.borrowsEach; ++i) {
        if (auto tap = phones[0]->borrow(i * 3)) alone.push_back(tap->ms);
    }
    // Everyone at once: as fast as each app answers, then all tapping Borrow in the same instant,
    // then at a person's pace.
    std::fprintf(stderr, "%d people borrowing as fast as their apps answer...\n", options.active);
    const json asFastAsAnswered = borrowTogether(phones, options.borrowsEach, 40, {}, {});
    std::fprintf(stderr, "%d people tapping Borrow in the same instant...\n", options.active);
    std::barrier sameInstant(options.active);
    const json sameInstantFigures =
        borrowTogether(phones, options.borrowsEach, 40 + 2 * options.active * options.borrowsEach,
                       [&](int) { sameInstant.arrive_and_wait(); }, [&](int) { sameInstant.arrive_and_drop(); });
    std::fprintf(stderr, "%d people borrowing at a person's pace...\n", options.active);
    for (int p = 0; p < options.active; ++p) phones[p]->pace(std::chrono::milliseconds(options.pauseMs), 1000u + p);
    const json atAPersonsPace =
        borrowTogether(phones, options.borrowsEach, 40 + 4 * options.active * options.borrowsEach, {}, {});
    for (auto& phone : phones) phone->pace(std::chrono::milliseconds(0), 0);
    std::fprintf(stderr, "done borrowing\n");
    result["memory"] = appsMemory(gateway->pid());

    // A person whose app was stopped comes back: the request that starts it, until its screen.
    std::vector<double> cold;
    for (int i = 0; i < options.coldStarts; ++i) {
        const auto before = childrenOf(gateway->pid());
        Phone phone(gateway->port(), sessionHost);
        phone.logIn("n" + std::to_string(options.active + i) + "@example.org");
        const auto after = childrenOf(gateway->pid());
        std::vector<pid_t> fresh;
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(fresh));
        if (fresh.size() != 1) throw Failure("could not tell the person's app among the gateway's children");
        ::kill(fresh[0], SIGTERM);
        waitUntilGone(fresh[0]);
        const auto started = Clock::now();
        phone.refresh();
        cold.push_back(msSince(started));
    }

    // The taps the app did not answer in time count in the tail at the time they waited.
    result["borrow_answer"] = {{"at_a_persons_pace", atAPersonsPace},
                               {"same_instant", sameInstantFigures},
                               {"as_fast_as_answered", asFastAsAnswered},
                               {"one_alone", summary(alone)}};
    result["pause_ms"] = options.pauseMs;
    result["first_screen"] = {{"stopped_app_behind_gateway", summary(cold)}, {"single_person_app", summary(single)}};
    gateway->stop();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app{"Times neighbours mode at the size of a building"};
    app.add_option("--lendrobe", options.lendrobe, "The lendrobe program")->required()->check(CLI::ExistingFile);
    app.add_option("--generator", options.generator, "tools/generate_documents")->required()->check(CLI::ExistingFile);
    app.add_option("--items", options.items)->capture_default_str();
    app.add_option("--people", options.people)->capture_default_str();
    app.add_option("--active", options.active)->capture_default_str();
    app.add_option("--borrows-each", options.borrowsEach)->capture_default_str();
    app.add_option("--cold-starts", options.coldStarts)->capture_default_str();
    app.add_option("--pause-ms", options.pauseMs, "A person's pause before each tap, on average")
        ->capture_default_str()
        ->check(CLI::Range(0, 60000));
    app.add_option("--out", options.out, "Write the JSON here instead of standard output");
    CLI11_PARSE(app, argc, argv);
    if (options.active > options.people) {
        std::fprintf(stderr, "neighbours_bench: --active cannot be more than --people\n");
        return 64;
    }
    const std::string scratch = (fs::temp_directory_path() / "lendrobe-neighbours-bench-XXXXXX").string();
    std::vector<char> name(scratch.begin(), scratch.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) return 1;
    options.work = name.data();
    try {
        const json result = run(options);
        const std::string text = result.dump(2) + "\n";
        if (options.out.empty()) std::fputs(text.c_str(), stdout);
        else std::ofstream(options.out) << text;
        std::fputs(text.c_str(), stderr);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "neighbours_bench: %s\n", failure.what());
        fs::remove_all(options.work);
        return 1;
    }
    fs::remove_all(options.work);
    return 0;
}
