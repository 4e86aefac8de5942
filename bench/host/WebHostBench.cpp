// The web host under load: an event request (a scroll of the browse grid) to its rendered
// answer over loopback, with 1 and 20 concurrent clients, on the sample bundle and on a
// 100k-item document. Beside it, the peer: the same scroll and render through the Device
// directly, without HTTP. Latencies are per request; the counters give the median and the
// 99th percentile over every request of the run.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/ViewSearch.h"
#include "browse/BrowseState.h"
#include "closet/AddItemState.h"
#include "host/Device.h"
#include "host/WebHost.h"
#include "model/AppState.h"
#include "model/SyntheticDocument.h"
#include "model/UserCodec.h"
#include "platform/foundation/BackgroundThreads.h"
#include "platform/foundation/Console.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIWindow.h"
#include "shell/AppClasses.h"
#include "shell/AppMain.h"
#include "shell/MainViewController.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// With three iterations per benchmark this gives 600 latencies for one client and 12,000 for
// twenty, so the 99th percentile rests on at least six slower requests.
constexpr int kRequestsPerClient = 200;

// The sink is a function-local static, so the first call installs it and later calls change
// nothing. It swallows what the app prints, which would otherwise mix with the benchmark's report.
const platform::ScopedConsoleSink& quietConsole() {
    static platform::ScopedConsoleSink sink([](std::string_view) {});
    return sink;
}

// Made once per process, on the first call. The process id keeps two runs at the same time apart,
// and removing the folder first clears leftovers of an earlier process that had the same id.
fs::path benchRoot() {
    static const fs::path root = [] {
        fs::path dir = fs::temp_directory_path() / ("lendrobe-web-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        return dir;
    }();
    return root;
}

// Makes the bundle for a size once and hands out the same folder afterwards: 0 gives
// bundle-sample, 100000 gives bundle-100000. The sample keeps the document that came with the
// resources.
fs::path bundleWith(std::uint64_t syntheticItems) {
    const fs::path dir = benchRoot() / (syntheticItems ? "bundle-" + std::to_string(syntheticItems) : "bundle-sample");
    if (fs::exists(dir / "search.json")) return dir;
    fs::copy(LENDROBE_RESOURCES_DIR, dir, fs::copy_options::recursive);
    if (syntheticItems) {
        model::SyntheticOptions options;
        options.items = syntheticItems;
        auto text = model::encodeUsers(model::makeSyntheticUsers(options));
        if (!text) throw std::runtime_error("the synthetic document could not be encoded");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before an app can open it. Truncating replaces a document copied with the
        // resources.
        std::ofstream(dir / "search.json", std::ios::binary | std::ios::trunc) << *text;
    }
    return dir;
}

using benchsupport::buttonSending;

// Depth first, a view before its subviews, and the first match wins. A match that is not on screen
// is passed over, but its subviews are still searched.
platform::UIView* viewWithOutlet(platform::UIView& view, const std::string& outlet) {
    if (view.outletName() == outlet && view.isShownOnScreen()) return &view;
    for (const auto& child : view.subviews()) {
        if (auto* found = viewWithOutlet(*child, outlet)) return found;
    }
    return nullptr;
}

// Fails loudly when there is no window, no such button or the tap is refused, because every later
// step of the setup needs the screen this tap leads to.
void tapButtonSending(host::Device& device, const std::string& action) {
    platform::UIButton* button = device.window() ? buttonSending(*device.window(), action) : nullptr;
    if (!button || !device.tap(button->viewId())) throw std::runtime_error("cannot tap the " + action + " button");
}

// The app on its own main thread, on the browse tab, served on a loopback port.
class ServedApp {
public:
    // Returns only once the app shows the grid and the host is listening. The new thread does all
    // the setup and then fulfils the promise; waiting on its future is also what makes the members
    // written over there visible here. The promise lives on this stack, so the thread must not
    // touch it after fulfilling it.
    explicit ServedApp(std::uint64_t syntheticItems) {
        const fs::path bundle = bundleWith(syntheticItems);
        std::promise<void> ready;
        auto started = ready.get_future();
        thread_ = std::thread([this, bundle, &ready] {
            try {
                shell::resetAppValues();
                const fs::path documents = benchRoot() / "Documents";
                fs::create_directories(documents);
                device_ = std::make_unique<host::Device>(bundle, documents, platform::CGSize{375, 667},
                                                         host::Device::Clock::real, [] { return shell::appMain(0, nullptr); });
                if (!device_->boot()) throw std::runtime_error("the app did not start");
                // These steps must stay in this order, as each one acts on the screen the step
                // before it brought up: the continue button, its alert, the sign-in button, then
                // the tab.
                tapButtonSending(*device_, "continueButton");
                if (!device_->tapAlertAction(std::string("OK"))) throw std::runtime_error("no contacts alert");
                tapButtonSending(*device_, "clickedFB");
                platform::UIView* browseTab = viewWithOutlet(*device_->window(), "buttons");
                if (!browseTab || !device_->tap(browseTab->viewId())) throw std::runtime_error("no browse tab");
                auto* grid = dynamic_cast<platform::UIScrollView*>(viewWithOutlet(*device_->window(), "myCollectionView"));
                if (!grid) throw std::runtime_error("the browse grid is not showing");
                gridId_ = grid->viewId();
                // How far the grid can scroll: content 5000 high in bounds of 600 gives 4400.
                // Content shorter than the bounds would give a negative range, so it becomes 0.
                gridRange_ = std::max(0.0, grid->contentSize().height - grid->bounds().height());

                host::WebHostOptions options;
                // Port 0 lets the system pick a free port; clients learn the real one from port().
                options.port = 0;
                options.webDirectory = fs::path(LENDROBE_RESOURCES_DIR).parent_path() / "web";
                options.bundleDirectory = bundle;
                host_ = std::make_unique<host::WebHost>(*device_, options);
                std::string error;
                if (!host_->start(error)) throw std::runtime_error(error);
                ready.set_value();
            } catch (...) {
                // Carries the failure to the constructor, which rethrows it to the benchmark. The
                // thread then ends without reaching run().
                ready.set_exception(std::current_exception());
                return;
            }
            // Blocks until the destructor calls requestStop(). The host refers to the device, so
            // it has to go first, and both are destroyed on the thread that created them.
            host_->run();
            host_.reset();
            device_.reset();
        });
        try {
            started.get();
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, and destroying a
            // thread that was not joined would terminate the program.
            thread_.join();
            throw;
        }
    }

    // The join has to come before the members are destroyed, because the thread is still using and
    // resetting them until it ends.
    ~ServedApp() {
        host_->requestStop();
        thread_.join();
    }

    int port() const { return host_->port(); }
    std::string cookie() const { return "lendrobe_" + std::to_string(host_->port()) + "=" + host_->token(); }
    std::uint64_t gridId() const { return gridId_; }
    host::Device& device() { return *device_; }

    // The i-th offset of a walk over the whole grid, far enough apart that every step shows
    // other tiles.
    double offset(int i) const {
        // Example with a range of 4400: the step is 1500, so i = 1 gives 10500 mod 4401 = 1698, i
        // = 2 gives 3396 and i = 3 gives 693. The added 1 lets the walk reach the very end of the
        // range. A grid that cannot scroll stays at 0.
        if (gridRange_ <= 0) return 0;
        const double step = std::min(gridRange_, 1500.0);
        return std::fmod(step * i * 7, gridRange_ + 1);
    }

private:
    std::thread thread_;
    std::unique_ptr<host::Device> device_;
    std::unique_ptr<host::WebHost> host_;
    std::uint64_t gridId_ = 0;
    double gridRange_ = 0;
};

// Sorts the caller's vector in place and needs at least one latency, since the last index is
// computed as size minus one.
void reportLatencies(benchmark::State& state, std::vector<double>& latenciesMs) {
    std::sort(latenciesMs.begin(), latenciesMs.end());
    const auto at = [&](double quantile) {
        // Nearest rank without interpolation: of 600 latencies the median is element 300 and the
        // 99th percentile element 594. The clamp keeps a quantile of 1 on the last element.
        return latenciesMs[std::min(latenciesMs.size() - 1, static_cast<std::size_t>(quantile * latenciesMs.size()))];
    };
    state.counters["median_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["requests"] = static_cast<double>(latenciesMs.size());
}

// range(0): synthetic items (0: the sample bundle); range(1): concurrent clients.
void BM_ScrollEventOverHttp(benchmark::State& state) {
    quietConsole();
    ServedApp app(static_cast<std::uint64_t>(state.range(0)));
    const int clients = static_cast<int>(state.range(1));
    std::vector<double> latencies;
    for (auto _ : state) {
        // One vector per client, all created before the threads start, so each thread appends to
        // its own without a lock.
        std::vector<std::vector<double>> perClient(clients);
        std::string failure;  // the last one wins; any one fails the run
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                // The connection is opened by the first request and then kept, so only the first
                // latency of each client includes connecting.
                httplib::Client client("127.0.0.1", app.port());
                client.set_default_headers({{"Cookie", app.cookie()}});
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);  // as browsers do
                client.set_read_timeout(30, 0);
                for (int i = 0; i < kRequestsPerClient; ++i) {
                    // Client c starts c steps into the walk, so clients at the same request number
                    // ask for different offsets. The body is built before the clock starts.
                    const std::string body = "{\"type\":\"scroll\",\"view\":" + std::to_string(app.gridId()) +
                                             ",\"x\":0,\"y\":" + std::to_string(static_cast<long>(app.offset(c + i))) + "}";
                    const auto start = Clock::now();
                    auto answer = client.Post("/api/event", body, "application/json");
                    const auto stop = Clock::now();
                    if (!answer || answer->status != 200) {
                        failure = "request " + std::to_string(i) + ": " + (answer ? "status " + std::to_string(answer->status) + ": " + answer->body
                                         : "no answer: " + httplib::to_string(answer.error()));
                        return;
                    }
                    perClient[c].push_back(std::chrono::duration<double, std::milli>(stop - start).count());
                }
            });
        }
        for (auto& thread : threads) thread.join();
        if (!failure.empty()) {
            // Returning drops the latencies gathered so far, so a failed run reports no figures
            // rather than partial ones.
            state.SkipWithError(("a scroll event failed: " + failure).c_str());
            return;
        }
        for (auto& some : perClient) latencies.insert(latencies.end(), some.begin(), some.end());
    }
    if (!latencies.empty()) reportLatencies(state, latencies);
    // Counted over all clients against wall time, so the items per second are the host's total
    // throughput.
    state.SetItemsProcessed(static_cast<std::int64_t>(latencies.size()));
}
// Real time is needed because the work happens on other threads; the CPU time of the benchmark's
// own thread would show little more than waiting.
BENCHMARK(BM_ScrollEventOverHttp)
    ->ArgsProduct({{0, 100000}, {1, 20}})
    ->ArgNames({"syntheticItems", "clients"})
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The peer: the same scroll and the same JSON render through the Device from another thread
// (posted to the main run loop and waited for), no HTTP.
void BM_ScrollEventDirect(benchmark::State& state) {
    quietConsole();
    // The host is started here too, though no request goes to it, so both benchmarks measure an
    // app in the same state.
    ServedApp app(static_cast<std::uint64_t>(state.range(0)));
    std::vector<double> latencies;
    // Runs on across iterations, so the walk over the grid continues instead of starting again at
    // the top.
    int i = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRequestsPerClient; ++r, ++i) {
            const auto start = Clock::now();
            if (!app.device().scroll(app.gridId(), {0, app.offset(i)})) {
                state.SkipWithError("the scroll was refused");
                return;
            }
            // Rendering belongs to the timed part, as the HTTP answer carries the rendered screen
            // as well.
            benchmark::DoNotOptimize(app.device().renderJson().size());
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    reportLatencies(state, latencies);
    state.SetItemsProcessed(static_cast<std::int64_t>(latencies.size()));
}
BENCHMARK(BM_ScrollEventDirect)
    ->Arg(0)
    ->Arg(100000)
    ->ArgName("syntheticItems")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Joins every thread the app started before main returns.
    platform::BackgroundThreadsStopper stopThreads;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    // The overload with an error code does not throw, so a cleanup that fails cannot turn a
    // finished run into a failed one.
    fs::remove_all(benchRoot(), ignored);
    return 0;
}
