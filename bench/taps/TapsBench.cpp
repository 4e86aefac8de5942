// The app's own share of a tap, on a headless Device with a generated catalogue: the event and
// the rendered screen as JSON (what the web host answers with), for the four taps the page's
// tap-to-frame goal names: a tab switch (closet and browse each), opening an item, a sort and
// the borrow alert's "Ok". Beside them, the browse screen's rebuild alone
// (`browse::updateShownItems`), which the browse tab and "Ok" each run.
//
//   cmake --build build --target taps_bench
//   build/bench/taps_bench --benchmark_filter='/1000000' 2>taps.txt
//
// The console is the real one (its writer thread sends the closet's echo of the whole document
// to standard output, as in the app), with standard output sent to /dev/null: printing is the
// terminal's work. The benchmark's own report goes to standard error.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench/support/ViewSearch.h"
#include "browse/CatalogueQuery.h"
#include "browse/ProductBrowseViewController.h"
#include "browse/SearchItemDetailViewController.h"
#include "host/Device.h"
#include "model/SyntheticDocument.h"
#include "model/UserCodec.h"
#include "platform/foundation/BackgroundThreads.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICollectionView.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "shell/AppClasses.h"
#include "shell/AppMain.h"
#include "shell/MainViewController.h"

namespace {

namespace fs = std::filesystem;

fs::path benchRoot() {
    static const fs::path root = [] {
        fs::path dir = fs::temp_directory_path() / ("lendrobe-taps-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        return dir;
    }();
    return root;
}

// The shipped bundle with its document replaced by the one `generate_documents --items N
// --users N/50` writes, as bench/page/tap-frames.mjs uses.
fs::path bundleWith(std::uint64_t items) {
    const fs::path dir = benchRoot() / ("bundle-" + std::to_string(items));
    if (fs::exists(dir / "Main.storyboard.json")) return dir;
    const fs::path shipped = LENDROBE_RESOURCES_DIR;
    fs::create_directories(dir);
    for (const char* file : {"Main.storyboard.json", "test2.json"}) fs::copy_file(shipped / file, dir / file);
    for (const char* folder : {"Assets", "fonts"}) fs::copy(shipped / folder, dir / folder, fs::copy_options::recursive);
    model::SyntheticOptions options;
    options.items = items;
    options.users = std::max<std::uint64_t>(8, items / 50);
    auto text = model::encodeUsers(model::makeSyntheticUsers(options));
    if (!text) throw std::runtime_error("the synthetic document could not be encoded");
    std::ofstream(dir / "search.json", std::ios::binary | std::ios::trunc) << *text;
    return dir;
}

using benchsupport::buttonSending;

void require(const host::EventResult& result, const std::string& what) {
    if (!result) throw std::runtime_error(what + ": " + result.error);
}

void tapButtonSending(host::Device& device, const std::string& action) {
    platform::UIButton* button = device.window() ? buttonSending(*device.window(), action) : nullptr;
    if (!button) throw std::runtime_error("no shown button sends " + action);
    require(device.tap(button->viewId()), action);
}

// One app on one catalogue, signed in and on the browse tab, kept for every benchmark of that
// size (a launch at 1M items takes seconds).
struct App {
    std::unique_ptr<host::Device> device;
    shell::MainViewController* main = nullptr;
    browse::ProductBrowseViewController* browseScreen = nullptr;
    int sortRow = 0;
    int nextTile = 0;

    std::uint64_t tab(std::size_t index) const { return main->buttons.at(index)->viewId(); }
    void answer() { benchmark::DoNotOptimize(device->renderJson().size()); }
};

// The apps launched, by catalogue size: let go of in main, while everything a Device uses is
// still there (after main, the run loop's own state may be gone first).
std::map<std::uint64_t, App>& launchedApps() {
    static std::map<std::uint64_t, App> apps;
    return apps;
}

App& appWith(std::uint64_t items) {
    std::map<std::uint64_t, App>& apps = launchedApps();
    if (auto found = apps.find(items); found != apps.end()) return found->second;
    // One Device at a time in a process.
    apps.clear();
    shell::resetAppValues();
    App app;
    const fs::path documents = benchRoot() / ("documents-" + std::to_string(items));
    fs::create_directories(documents);
    app.device = std::make_unique<host::Device>(bundleWith(items), documents, platform::CGSize{375, 667},
                                                host::Device::Clock::manual, [] { return shell::appMain(0, nullptr); });
    host::Device& device = *app.device;
    require(device.boot(), "boot");
    tapButtonSending(device, "continueButton");
    require(device.tapAlertAction(std::string("OK")), "the contacts alert");
    tapButtonSending(device, "clickedFB");
    platform::UIViewController* top = device.window()->topmostPresentedViewController();
    for (platform::UIViewController* at = top; at && !app.main;) {
        app.main = dynamic_cast<shell::MainViewController*>(at);
        at = at->childViewControllers().empty() ? nullptr : at->childViewControllers().front().get();
    }
    if (!app.main || app.main->buttons.size() != 3) throw std::runtime_error("the tab container is not showing");
    app.browseScreen = dynamic_cast<browse::ProductBrowseViewController*>(app.main->browseViewController.get());
    if (!app.browseScreen) throw std::runtime_error("no browse screen");
    require(device.tap(app.tab(0)), "the browse tab");
    device.renderJson();
    return apps.emplace(items, std::move(app)).first->second;
}

// Out of the closet (untimed) and into the browse tab again.
void BM_TapBrowseTab(benchmark::State& state) {
    App& app = appWith(static_cast<std::uint64_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        require(app.device->tap(app.tab(1)), "the closet tab");
        app.answer();
        state.ResumeTiming();
        require(app.device->tap(app.tab(0)), "the browse tab");
        app.answer();
    }
}

void BM_TapClosetTab(benchmark::State& state) {
    App& app = appWith(static_cast<std::uint64_t>(state.range(0)));
    for (auto _ : state) {
        require(app.device->tap(app.tab(1)), "the closet tab");
        app.answer();
        state.PauseTiming();
        require(app.device->tap(app.tab(0)), "the browse tab");
        app.answer();
        state.ResumeTiming();
    }
}

// The sort menu opened (untimed), then a row of it chosen: each time another order.
void BM_TapSort(benchmark::State& state) {
    App& app = appWith(static_cast<std::uint64_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        require(app.device->tap(app.browseScreen->sortByButton->viewId()), "the sort button");
        app.sortRow = (app.sortRow + 1) % 3;
        state.ResumeTiming();
        require(app.device->chooseDropDownRow(app.sortRow), "a sort row");
        app.answer();
    }
}

// The next tile down the grid (borrowed items stay on it, lent out), scrolled to the top of
// the screen first (untimed, when `timing`).
browse::SearchItemDetailViewController* openTile(App& app, benchmark::State& state, bool timing) {
    platform::UICollectionView& grid = *app.browseScreen->myCollectionView;
    const int row = app.nextTile % std::max(1, grid.numberOfItemsInSection(0));
    ++app.nextTile;
    const auto& layout = *grid.collectionViewLayout();
    const platform::CGFloat line = layout.itemSize().height + layout.minimumLineSpacing();
    if (timing) state.PauseTiming();
    require(app.device->scroll(grid.viewId(), {0, line * (row / 2)}), "the grid's scroll");
    app.answer();
    if (timing) state.ResumeTiming();
    require(app.device->tapCell(grid.viewId(), row), "a tile");
    return dynamic_cast<browse::SearchItemDetailViewController*>(
        app.browseScreen->navigationController()->topViewController());
}

void BM_TapOpenItem(benchmark::State& state) {
    App& app = appWith(static_cast<std::uint64_t>(state.range(0)));
    for (auto _ : state) {
        if (!openTile(app, state, true)) throw std::runtime_error("the tile opened no item");
        app.answer();
        state.PauseTiming();
        require(app.device->goBack(), "back to the grid");
        app.answer();
        state.ResumeTiming();
    }
}

constexpr std::chrono::milliseconds kReadingTheAlert{250};

// An item that can be borrowed opened and borrowed (untimed), then the alert's "Ok", which
// goes back to the grid and rebuilds it without the item.
void BM_TapOk(benchmark::State& state) {
    App& app = appWith(static_cast<std::uint64_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        for (int tries = 0;; ++tries) {
            if (tries == 8) throw std::runtime_error("no tile to borrow");
            browse::SearchItemDetailViewController* detail = openTile(app, state, false);
            if (detail && detail->borrowButton->isEnabled()) {
                require(app.device->tap(detail->borrowButton->viewId()), "Borrow");
                break;
            }
            require(app.device->goBack(), "back to the grid");
        }
        app.answer();
        // The person reads the alert: a quarter of a second, on the real clock and the app's.
        std::this_thread::sleep_for(kReadingTheAlert);
        app.device->advance(std::chrono::duration<double>(kReadingTheAlert).count());
        state.ResumeTiming();
        require(app.device->tapAlertAction(std::string("Ok")), "the alert's Ok");
        app.answer();
    }
}

// The rebuild of the browse list alone, with nothing changed since the last one.
void BM_UpdateShownItems(benchmark::State& state) {
    appWith(static_cast<std::uint64_t>(state.range(0)));
    for (auto _ : state) browse::updateShownItems();
}

// Size by size, so that each catalogue's app is launched once.
void registerTaps() {
    const std::pair<const char*, void (*)(benchmark::State&)> taps[] = {
        {"BM_TapBrowseTab", BM_TapBrowseTab}, {"BM_TapClosetTab", BM_TapClosetTab}, {"BM_TapSort", BM_TapSort},
        {"BM_TapOpenItem", BM_TapOpenItem},   {"BM_TapOk", BM_TapOk},               {"BM_UpdateShownItems", BM_UpdateShownItems},
    };
    for (std::int64_t items : {1000, 100000, 1000000}) {
        for (const auto& [name, run] : taps) {
            // As many taps as a person makes in a session: a borrow each "Ok" leaves fewer items.
            benchmark::RegisterBenchmark(name, run)->Arg(items)->ArgName("items")->Iterations(40)->Unit(
                benchmark::kMillisecond);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Joins every thread the app started before main returns.
    platform::BackgroundThreadsStopper stopThreads;
    registerTaps();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The app's console to /dev/null, the report to standard error.
    const int nowhere = ::open("/dev/null", O_WRONLY);
    if (nowhere < 0 || ::dup2(nowhere, STDOUT_FILENO) < 0) return 1;
    ::close(nowhere);
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    launchedApps().clear();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(benchRoot(), ignored);
    return 0;
}
