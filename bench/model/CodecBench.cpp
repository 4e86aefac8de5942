// Reading and writing the user document, side by side with the floor (a bare DOM parse by
// the fast reader the decoder uses, platform/json/JsonReader.h) and with peers (nlohmann::json reading, RapidJSON's PrettyWriter writing), all on
// the same synthetic document of 1k, 10k, 100k and 1M closet items.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>

#include "model/store/DocumentCache.h"
#include "model/store/FileBytes.h"
#include "model/SyntheticDocument.h"
#include "model/UserCodec.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BackgroundThreads.h"
#include "platform/json/JsonReader.h"
#include "platform/system/ProcessHeap.h"

namespace {

// One document in both forms: the encoding benchmarks start from the users, the decoding ones from
// the text.
struct Fixture {
    std::vector<model::a_User> users;
    std::string text;
};

// Builds the document of each size once and keeps it until the program ends, so the benchmarks of
// one size share the same input. The returned reference stays valid when other sizes are added,
// because a std::map does not move its elements.
const Fixture& fixture(std::int64_t items) {
    static std::map<std::int64_t, Fixture> cache;
    auto found = cache.find(items);
    if (found != cache.end()) return found->second;
    Fixture f;
    // About six items to a user: 1,000 items give 166 users. The lower bound of 1 keeps a count
    // below six from asking for no users. The fixed seed asks for the same choices every time.
    f.users = model::makeSyntheticUsers({.items = std::uint64_t(items),
                                         .users = std::uint64_t(std::max<std::int64_t>(1, items / 6)),
                                         .seed = 1});
    // Held as the document store holds a file it read: with spare capacity after the bytes.
    const std::string encoded = *model::encodeUsers(f.users);
    // The order matters: the assignment below copies into the buffer reserved here and so keeps
    // the spare room. Moving the encoded string in would replace that buffer with one of whatever
    // capacity the encoder left.
    f.text.reserve(encoded.size() + model::kReadSlackBytes);
    f.text = encoded;
    // Moved, not copied, since a copied string need not keep the spare capacity.
    return cache.emplace(items, std::move(f)).first->second;
}

// Shared by every registration below, so each benchmark runs at the same four sizes and the rows
// can be compared.
void sizes(benchmark::internal::Benchmark* b) {
    for (std::int64_t items : {1'000, 10'000, 100'000, 1'000'000}) b->Arg(items);
    b->Unit(benchmark::kMillisecond);
}

// Only parses, building no users, so the gap to the decoding benchmark is the cost of turning the
// parsed document into model objects.
void BM_ParseFloor_SimdjsonDom(benchmark::State& state) {
    const auto& f = fixture(state.range(0));
    platform::JsonReader reader;
    if (!reader.readPadded(f.text.data(), f.text.size()).ok()) {  // first use sizes the reader's buffers
        state.SkipWithError("parse failed");
        return;
    }
    for (auto _ : state) {
        const platform::JsonReading reading = reader.readPadded(f.text.data(), f.text.size());
        if (!reading.ok()) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(reading);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.text.size()));
}

void BM_Decode_Ours(benchmark::State& state) {
    const auto& f = fixture(state.range(0));
    benchmark::DoNotOptimize(model::decodeUsers(f.text));  // sizes the reader's buffers
    for (auto _ : state) {
        // The decoded users are destroyed at the end of each round, so freeing them is part of the
        // time, as it is for the nlohmann peer.
        auto decoded = model::decodeUsers(f.text);
        if (!decoded.ok()) state.SkipWithError(decoded.error.c_str());
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.text.size()));
}

// The same reading rules through nlohmann::json: keys looked up in reading order, kinds checked.
model::Item nlohmannItem(const nlohmann::json& j) {
    // A missing key makes at() throw, and a value of another kind throws with the key as its
    // message. The check is needed because get() would quietly turn 3.7 into 3.
    auto integer = [&](const char* key) {
        const auto& v = j.at(key);
        if (!v.is_number_integer()) throw std::runtime_error(key);
        return v.get<std::int64_t>();
    };
    auto text = [&](const char* key) {
        const auto& v = j.at(key);
        if (!v.is_string()) throw std::runtime_error(key);
        return v.get<std::string>();
    };
    model::Item item;
    item.name = text("name");
    item.item_id = integer("item_id");
    item.owner = integer("owner");
    if (!j.at("borrowed").is_boolean()) throw std::runtime_error("borrowed");
    item.borrowed = j.at("borrowed").get<bool>();
    item.borrowed_by = integer("borrowed_by");
    item.image = text("image");
    item.color = text("color");
    item.size = text("size");
    // Any number will do here, whole or not: both 12 and 12.5 are read as a double.
    if (!j.at("price").is_number()) throw std::runtime_error("price");
    item.price = j.at("price").get<double>();
    item.category = text("category");
    auto distance = j.find("distance");
    // The one lenient field: a distance that is missing or not a string becomes the default
    // instead of an error.
    item.distance = distance != j.end() && distance->is_string() ? distance->get<std::string>() : "1.2 mi";
    return item;
}

// Parses the whole text into a DOM first and then copies every field out of it. The DOM is freed
// on return, so the timed call includes that as well. Malformed text or a missing required key
// throws.
std::vector<model::a_User> nlohmannUsers(const std::string& text) {
    auto root = nlohmann::json::parse(text);
    std::vector<model::a_User> users;
    for (const auto& j : root) {
        model::a_User user;
        user.user_ID = j.at("user_ID").get<std::int64_t>();
        user.profPic = j.at("profPic").get<std::string>();
        user.owner = j.at("owner").get<std::string>();
        for (const auto& item : j.at("borrowed")) user.borrowed.push_back(nlohmannItem(item));
        for (const auto& item : j.at("closet")) user.closet.push_back(nlohmannItem(item));
        auto distance = j.find("distance");
        // The same fallback as for an item's distance.
        user.distance = distance != j.end() && distance->is_string() ? distance->get<std::string>() : "1.2 mi";
        users.push_back(std::move(user));
    }
    return users;
}

void BM_Decode_Nlohmann(benchmark::State& state) {
    const auto& f = fixture(state.range(0));
    for (auto _ : state) {
        auto users = nlohmannUsers(f.text);
        benchmark::DoNotOptimize(users);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.text.size()));
}

void BM_Encode_Ours(benchmark::State& state) {
    const auto& f = fixture(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = model::encodeUsers(f.users);
        // The fixture already encoded these same users, so a result is expected here. The size is
        // that of the encoder's own output, which the rate below is based on.
        bytes = text->size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

// What reading a document ahead does with its bytes once decoded, when the encoder wrote them:
// each user encoded and compared with its place, and the bytes kept as the store's text
// (model::usersTextFoundIn), beside encoding the text anew with each user's place
// (model::encodeUsersWithPlaces). The copy of the bytes each round starts from is not timed.
void BM_TextFound_KeepTheBytes(benchmark::State& state) {
    const auto& f = fixture(state.range(0));
    std::vector<std::size_t> starts;
    // Decoded once, outside the timing. The users and their starting places describe exactly this
    // text, so the bytes handed over in each round must be an identical copy of it.
    const model::DecodedUsers decoded = model::decodeUsers(f.text, &starts);
    std::string bytes;
    for (auto _ : state) {
        state.PauseTiming();
        // Allocates in the first round only; afterwards the buffer moved back at the end of the
        // round is already large enough. The slack matches the capacity of a document that was
        // read from a file.
        bytes.reserve(f.text.size() + model::kReadSlackBytes);
        bytes.assign(f.text);
        state.ResumeTiming();
        std::optional<model::UsersText> found = model::usersTextFoundIn(decoded.users, bytes, starts);
        if (!found) state.SkipWithError("the encoder's text was not found");
        state.PauseTiming();
        bytes = std::move(*found->text);  // the buffer is used again next round
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.text.size()));
}

void BM_TextFound_EncodeAnew(benchmark::State& state) {
    const auto& f = fixture(state.range(0));
    for (auto _ : state) {
        std::optional<model::UsersText> made = model::encodeUsersWithPlaces(f.users);
        benchmark::DoNotOptimize(made);
    }
    // Uses the size of the same text as the benchmark that keeps the bytes, so the two rates can
    // be compared directly.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.text.size()));
}

// Writes one array of items and is used for both lists of a user. Strings are passed with their
// length, so the writer need not search for the end and a null character inside a string does not
// cut it short.
template <typename Writer>
void rapidItems(Writer& w, const std::vector<model::Item>& items) {
    w.StartArray();
    for (const auto& item : items) {
        w.StartObject();
        w.Key("item_id"); w.Int64(item.item_id);
        w.Key("name"); w.String(item.name.data(), rapidjson::SizeType(item.name.size()));
        w.Key("owner"); w.Int64(item.owner);
        w.Key("borrowed"); w.Bool(item.borrowed);
        w.Key("borrowed_by"); w.Int64(item.borrowed_by);
        w.Key("image"); w.String(item.image.data(), rapidjson::SizeType(item.image.size()));
        w.Key("color"); w.String(item.color.data(), rapidjson::SizeType(item.color.size()));
        w.Key("size"); w.String(item.size.data(), rapidjson::SizeType(item.size.size()));
        w.Key("price"); w.Double(item.price);
        w.Key("category"); w.String(item.category.data(), rapidjson::SizeType(item.category.size()));
        w.Key("distance"); w.String(item.distance.data(), rapidjson::SizeType(item.distance.size()));
        w.EndObject();
    }
    w.EndArray();
}

void BM_Encode_RapidJsonPretty(benchmark::State& state) {
    const auto& f = fixture(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The buffer and writer are new in each round, so the time includes growing the buffer
        // from nothing.
        rapidjson::StringBuffer buffer;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
        // Two spaces per level instead of the writer's default of four, which would add bytes to
        // every line.
        w.SetIndent(' ', 2);
        w.StartArray();
        for (const auto& user : f.users) {
            w.StartObject();
            w.Key("user_ID"); w.Int64(user.user_ID);
            w.Key("profPic"); w.String(user.profPic.data(), rapidjson::SizeType(user.profPic.size()));
            w.Key("owner"); w.String(user.owner.data(), rapidjson::SizeType(user.owner.size()));
            w.Key("distance"); w.String(user.distance.data(), rapidjson::SizeType(user.distance.size()));
            // The key is used at two levels: for a user it holds an array of items, inside an item
            // a boolean.
            w.Key("borrowed"); rapidItems(w, user.borrowed);
            w.Key("closet"); rapidItems(w, user.closet);
            w.EndObject();
        }
        w.EndArray();
        // Copied out so that this peer, like our encoder, ends with a string that owns its text;
        // the copy is timed.
        std::string text(buffer.GetString(), buffer.GetSize());
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    // Based on the bytes this writer produced, which need not be as many as our encoder produces
    // for the same users. Compare the times as well as the rates.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

// Encode plus the atomic, durable replace (two fsyncs and a rename) in a scratch directory.
void BM_Save_EncodeAndAtomicWrite(benchmark::State& state) {
    const auto& f = fixture(state.range(0));
    // The figure depends on the file system behind the temporary directory: where that is held in
    // memory, syncing costs next to nothing. The process id keeps runs at the same time apart.
    const auto dir = std::filesystem::temp_directory_path() / ("lendrobe-save-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = model::encodeUsers(f.users);
        bytes = text->size();
        // The same path every round, so the first round creates the file and the later ones
        // replace it.
        if (!platform::writeFileAtomically(dir / "search.json", *text)) state.SkipWithError("write failed");
    }
    std::filesystem::remove_all(dir);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

// Every benchmark fetches its fixture before its timed loop, so building a document is never
// timed, whichever benchmark asks for that size first.
BENCHMARK(BM_ParseFloor_SimdjsonDom)->Apply(sizes);
BENCHMARK(BM_Decode_Ours)->Apply(sizes);
BENCHMARK(BM_Decode_Nlohmann)->Apply(sizes);
BENCHMARK(BM_TextFound_KeepTheBytes)->Apply(sizes);
BENCHMARK(BM_TextFound_EncodeAnew)->Apply(sizes);
BENCHMARK(BM_Encode_Ours)->Apply(sizes);
BENCHMARK(BM_Encode_RapidJsonPretty)->Apply(sizes);
BENCHMARK(BM_Save_EncodeAndAtomicWrite)->Apply(sizes);

}  // namespace

// Measured under the heap settings the app runs with (see platform/system/ProcessHeap.h); pass
// --default-heap to measure glibc's defaults instead.
int main(int argc, char** argv) {
    // Joins every thread the app started before main returns.
    platform::BackgroundThreadsStopper stopThreads;
    bool defaultHeap = false;
    // Starts at 1 to keep the program's name. The loop closes the gap left by our own flag: of the
    // arguments --default-heap and --benchmark_filter=Encode only the second remains, moved to
    // index 1, and argc becomes 2. Left in place, the flag would be reported as unrecognized below
    // and end the program with status 1.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--default-heap") defaultHeap = true;
        else argv[kept++] = argv[i];
    }
    argc = kept;
    // Has to come before the benchmarks run, so that the fixtures and every timed allocation fall
    // under the chosen settings.
    if (!defaultHeap) platform::keepFreedHeapForReuse();
    // Puts the choice into the report's header, so saved results from the two modes can be told
    // apart.
    benchmark::AddCustomContext("heap", defaultHeap ? "glibc defaults" : "app settings");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
