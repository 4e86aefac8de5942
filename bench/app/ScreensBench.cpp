// The app's screens end to end on a headless Device: from main to the first rendered closet
// screen (start screen, the contacts alert's "OK", "Continue with Facebook"), with the sample
// bundle and with a 100k-item document, and one appearance of the closet tab on 100k items,
// beside the document refresh that appearance runs.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bench/support/ViewSearch.h"
#include "browse/BrowseState.h"
#include "closet/AddItemState.h"
#include "host/Device.h"
#include "model/AppState.h"
#include "model/store/DocumentStore.h"
#include "model/SyntheticDocument.h"
#include "model/UserCodec.h"
#include "platform/foundation/BackgroundThreads.h"
#include "platform/foundation/Console.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIWindow.h"
#include "shell/AppClasses.h"
#include "shell/AppMain.h"
#include "shell/MainViewController.h"

namespace {

namespace fs = std::filesystem;

// The app's console lines are part of its work, but printing them is the terminal's: drop them.
const platform::ScopedConsoleSink& quietConsole() {
    static platform::ScopedConsoleSink sink([](std::string_view) {});
    return sink;
}

fs::path benchRoot() {
    static const fs::path root = [] {
        fs::path dir = fs::temp_directory_path() / ("lendrobe-screens-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        return dir;
    }();
    return root;
}

void copyShippedBundle(const fs::path& into) {
    const fs::path shipped = LENDROBE_RESOURCES_DIR;
    fs::create_directories(into);
    for (const char* file : {"Main.storyboard.json", "search.json", "test2.json"}) {
        fs::copy_file(shipped / file, into / file, fs::copy_options::overwrite_existing);
    }
    for (const char* folder : {"Assets", "fonts"}) {
        fs::copy(shipped / folder, into / folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
}

// The shipped bundle, optionally with its document replaced by the synthetic one that
// `generate_documents --items N` writes (same generator, same default users and seed).
fs::path bundleWith(std::uint64_t syntheticItems) {
    const fs::path dir = benchRoot() / (syntheticItems ? "bundle-" + std::to_string(syntheticItems) : "bundle-sample");
    if (fs::exists(dir / "Main.storyboard.json")) return dir;
    copyShippedBundle(dir);
    if (syntheticItems) {
        model::SyntheticOptions options;
        options.items = syntheticItems;
        auto text = model::encodeUsers(model::makeSyntheticUsers(options));
        if (!text) throw std::runtime_error("the synthetic document could not be encoded");
        std::ofstream(dir / "search.json", std::ios::binary | std::ios::trunc) << *text;
    }
    return dir;
}

// The first shown button sending that action.
using benchsupport::buttonSending;

void tapButtonSending(host::Device& device, const std::string& action) {
    platform::UIButton* button = device.window() ? buttonSending(*device.window(), action) : nullptr;
    if (!button || !device.tap(button->viewId())) throw std::runtime_error("cannot tap the " + action + " button");
}

// From main to the closet tab drawn: boot, "Continue", "OK", "Continue with Facebook", render.
std::size_t bootToCloset(host::Device& device) {
    if (!device.boot()) throw std::runtime_error("the app did not start");
    tapButtonSending(device, "continueButton");
    if (!device.tapAlertAction(std::string("OK"))) throw std::runtime_error("no contacts alert");
    tapButtonSending(device, "clickedFB");
    return device.render().window.children.size();
}

std::unique_ptr<host::Device> makeDevice(const fs::path& bundle) {
    const fs::path documents = benchRoot() / "Documents";
    fs::create_directories(documents);
    return std::make_unique<host::Device>(bundle, documents, platform::CGSize{375, 667}, host::Device::Clock::manual,
                                          [] { return shell::appMain(0, nullptr); });
}

void BM_MainToFirstClosetScreen(benchmark::State& state) {
    quietConsole();
    const fs::path bundle = bundleWith(static_cast<std::uint64_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        shell::resetAppValues();
        // A launch reads the storyboard afresh: a new modification time defeats the loader's cache.
        fs::last_write_time(bundle / "Main.storyboard.json", fs::file_time_type::clock::now());
        state.ResumeTiming();
        auto device = makeDevice(bundle);
        benchmark::DoNotOptimize(bootToCloset(*device));
        state.PauseTiming();
        device.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainToFirstClosetScreen)->Arg(0)->Arg(100000)->ArgName("syntheticItems")->Unit(benchmark::kMillisecond);

// One appearance of the closet tab (the shown tab pressed again: out of the container and back
// in, which refreshes from the document and reloads the grid), then a render.
void BM_ClosetAppearance(benchmark::State& state) {
    quietConsole();
    shell::resetAppValues();
    auto device = makeDevice(bundleWith(static_cast<std::uint64_t>(state.range(0))));
    bootToCloset(*device);
    auto* main = dynamic_cast<shell::MainViewController*>(device->window()->topmostPresentedViewController()
                                                              ->childViewControllers().front().get());
    if (!main || main->buttons.size() != 3) throw std::runtime_error("the tab container is not showing");
    const std::uint64_t closetTab = main->buttons[1]->viewId();
    for (auto _ : state) {
        if (!device->tap(closetTab)) throw std::runtime_error("the closet tab did not take the tap");
        benchmark::DoNotOptimize(device->render().window.children.size());
    }
    device.reset();
    shell::resetAppValues();
}
BENCHMARK(BM_ClosetAppearance)->Arg(0)->Arg(100000)->ArgName("syntheticItems")->Unit(benchmark::kMillisecond);

// The peer: the document store's full refresh alone, which every closet appearance runs.
void BM_DocumentRefreshAlone(benchmark::State& state) {
    quietConsole();
    shell::resetAppValues();
    auto device = makeDevice(bundleWith(static_cast<std::uint64_t>(state.range(0))));
    for (auto _ : state) {
        model::refreshFromDocument();
        benchmark::DoNotOptimize(model::currentUser().closet.size());
    }
    device.reset();
    shell::resetAppValues();
}
BENCHMARK(BM_DocumentRefreshAlone)->Arg(0)->Arg(100000)->ArgName("syntheticItems")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Joins every thread the app started before main returns.
    platform::BackgroundThreadsStopper stopThreads;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(benchRoot(), ignored);
    return 0;
}
