// What looking for another person's change of the document costs while nothing happens (the
// app does it twice a second): the watch's look at the file, side by side with the way it
// avoids, reading the whole file to compare it, on documents of 1k and 1M closet items. The
// watch's figure should not grow with the document.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include "model/store/DocumentWatch.h"
#include "model/store/FileBytes.h"
#include "model/SyntheticDocument.h"
#include "model/UserCodec.h"

namespace {

// The documents written for this run, removed when the program ends.
struct Documents {
    std::map<std::int64_t, std::filesystem::path> files;
    ~Documents() {
        std::error_code ignored;
        for (const auto& [items, file] : files) std::filesystem::remove_all(file.parent_path(), ignored);
    }
};

// A document file of that many items, written once per run into a folder of its own.
const std::filesystem::path& documentOf(std::int64_t items) {
    static Documents documents;
    auto& made = documents.files;
    if (auto found = made.find(items); found != made.end()) return found->second;
    std::string folder = (std::filesystem::temp_directory_path() / "lendrobe-watch-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) throw std::runtime_error("no temporary folder");
    const std::filesystem::path file = std::filesystem::path(folder) / "search.json";
    const auto users = model::makeSyntheticUsers(
        {.items = std::uint64_t(items), .users = std::uint64_t(std::max<std::int64_t>(1, items / 6)), .seed = 1});
    std::ofstream(file, std::ios::binary) << *model::encodeUsers(users);
    return made.emplace(items, file).first->second;
}

void sizes(benchmark::internal::Benchmark* b) {
    for (std::int64_t items : {1'000, 1'000'000}) b->Arg(items);
    b->Unit(benchmark::kMicrosecond);
}

void BM_WatchLooksAtAnUnchangedDocument(benchmark::State& state) {
    model::DocumentWatch watch(documentOf(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(watch.changedFromOutside());
}

void BM_ReadTheWholeDocumentToCompare(benchmark::State& state) {
    const std::filesystem::path& file = documentOf(state.range(0));
    model::FileBytes before = model::readWholeFile(file, std::uint64_t(1) << 32);
    model::FileBytes now;
    for (auto _ : state) {
        model::readWholeFile(file, std::uint64_t(1) << 32, now);
        benchmark::DoNotOptimize(now.bytes == before.bytes);
    }
}

BENCHMARK(BM_WatchLooksAtAnUnchangedDocument)->Apply(sizes);
BENCHMARK(BM_ReadTheWholeDocumentToCompare)->Apply(sizes);

}  // namespace
