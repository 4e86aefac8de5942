// Fuzzes the catalogue query: a document read as a tree and fuzzed query inputs (search text,
// category switch and index, size index, sort index, indexes out of range included). The
// engine's answer must equal a plain walk over the tree that applies each rule directly:
// the prepared, number-based query and the rules it stands for may never drift apart. A
// catalogue prepared from the document's text must equal the one prepared from its tree.
//
// Input layout: byte 0 the category switch (low bit), bytes 1-3 the category, size and sort
// indexes (as signed bytes), then the search text up to the first line feed, then the document.
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "browse/BrowseState.h"
#include "browse/CatalogueFile.h"
#include "browse/PreparedCatalogue.h"
#include "browse/CatalogueQuery.h"
#include "browse/SortOrders.h"
#include "browse/TextMatching.h"
#include "model/AppState.h"
#include "platform/foundation/Console.h"
#include "model/store/FileIdentity.h"
#include "platform/json/JsonDom.h"
#include "platform/json/JsonValue.h"
#include "shell/AppClasses.h"

namespace {

using platform::JsonValue;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "catalogue query: %s\n", what);
    std::abort();
}

std::string canonicalText(std::string_view text) { return browse::canonicalForm(text); }

// The key of `keys` at `index` when `index` names one.
const std::string* keyAt(const std::vector<std::string>& keys, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= keys.size()) return nullptr;
    return &keys[static_cast<std::size_t>(index)];
}

bool textEquals(const JsonValue& value, const std::string* key) {
    auto text = value.textValue();
    return text && key && canonicalText(*text) == canonicalText(*key);
}

bool nameMatches(const JsonValue& item, const std::vector<std::string>& words) {
    auto name = item["name"].textValue();
    if (!name) return false;
    const std::string lowered = browse::lowerCased(*name);
    for (std::string_view nameWord : browse::wordsAtSpaces(lowered)) {
        const std::string canonicalName = canonicalText(nameWord);
        for (const std::string& word : words) {
            if (canonicalName == canonicalText(word)) return true;
        }
    }
    return false;
}

// The query as its rules read, walking the tree.
std::vector<JsonValue> walkQuery(const JsonValue& tree, std::int64_t currentID) {
    JsonValue entry = browse::currentUserEntry();  // kept when no user matches
    for (JsonValue user : tree.members()) {
        auto id = user["user_ID"].integerValue();
        if (id && *id == currentID) entry = user;
    }
    const std::vector<std::string>& words = browse::searchWords();
    const bool searching = !words.empty() && !words.front().empty();
    std::vector<JsonValue> result;
    for (JsonValue user : tree.members()) {
        auto id = user["user_ID"].integerValue();
        if (id && *id == currentID) continue;
        for (JsonValue item : user["closet"].members()) {
            bool borrowed = false;
            for (JsonValue taken : entry["borrowed"].members()) borrowed = borrowed || taken == item;
            if (borrowed) continue;
            if (searching && !nameMatches(item, words)) continue;
            if (browse::categoryFilterOn() &&
                !textEquals(item["category"], keyAt(browse::categoryKeys(), browse::categoryIndex()))) {
                continue;
            }
            if (browse::sizeIndex() != browse::kAllSizesIndex &&
                !textEquals(item["size"], keyAt(browse::sizeKeys(), browse::sizeIndex()))) {
                continue;
            }
            result.push_back(item);
        }
    }
    switch (browse::sortIndex()) {
        case browse::kPriceLowToHigh: std::stable_sort(result.begin(), result.end(), browse::priceLowToHigh); break;
        case browse::kPriceHighToLow: std::stable_sort(result.begin(), result.end(), browse::priceHighToLow); break;
        case browse::kDistanceLowToHigh:
            std::stable_sort(result.begin(), result.end(), browse::distanceLowToHigh);
            break;
        default: break;
    }
    return result;
}

// A catalogue prepared from a text listing the document's users (each minified), read back from
// a file holding that text, must describe and list what preparing the tree does.
void comparePreparedFromText(const JsonValue& tree) {
    if (tree.kind() != JsonValue::Kind::List) return;
    std::string text = "[";
    std::vector<std::size_t> start;
    std::vector<std::size_t> end;
    for (const JsonValue& user : tree.members()) {
        if (!start.empty()) text += ",";
        start.push_back(text.size());
        text += platform::elementOf(user).minified();
        end.push_back(text.size());
    }
    text += "]";
    static const std::string path = [] {
        char name[] = "/tmp/lendrobe-fuzz-catalogue-XXXXXX";
        const int descriptor = ::mkstemp(name);
        if (descriptor < 0) fail("no scratch file");
        ::close(descriptor);
        return std::string(name);
    }();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    const std::optional<model::FileIdentity> identity = model::identityOf(path);
    std::shared_ptr<const browse::CatalogueFile> file = identity ? browse::CatalogueFile::open(path, *identity) : nullptr;
    if (!file) fail("the scratch file cannot be opened");
    text.reserve(text.size() + 64);
    const std::optional<browse::PreparedCatalogue> fromText =
        browse::prepareCatalogueFromText(text, start, end, std::move(file));
    if (!fromText) fail("a text of valid users was not prepared");
    const browse::PreparedCatalogue fromTree = browse::prepareCatalogue(tree);
    if (fromText->users.size() != fromTree.users.size() || fromText->items.size() != fromTree.items.size()) {
        fail("prepared from the text, another number of users or items");
    }
    for (std::size_t u = 0; u < fromTree.users.size(); ++u) {
        if (!(fromText->users[u] == fromTree.users[u])) fail("a user read back from the file differs");
    }
    for (std::size_t i = 0; i < fromTree.items.size(); ++i) {
        if (!(fromText->items[i] == fromTree.items[i])) fail("an item read back from the file differs");
    }
    if (fromText->itemUser != fromTree.itemUser || fromText->itemIdHash != fromTree.itemIdHash ||
        fromText->category != fromTree.category || fromText->size != fromTree.size ||
        fromText->nameWords != fromTree.nameWords || fromText->hasPrice != fromTree.hasPrice ||
        fromText->userID != fromTree.userID) {
        fail("prepared from the text, the catalogue describes its items otherwise");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    static platform::ScopedConsoleSink quiet([](std::string_view) {});
    const std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
    const std::size_t lineEnd = rest.find('\n');
    const std::string_view searchText = rest.substr(0, lineEnd);
    const std::string_view document = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 1);

    platform::JsonParseResult parsed = JsonValue::parse(document);
    if (!parsed.value) {
        // The careful walk that places a refusal must agree with the fast reader.
        if (parsed.error.find(" at line ") == std::string::npos) fail("a refusal names no line and column");
        return 0;
    }

    comparePreparedFromText(*parsed.value);

    shell::resetAppValues();
    browse::fillKeyLists();
    browse::catalogueTree() = *parsed.value;
    browse::categoryFilterOn() = (data[0] & 1) != 0;
    browse::categoryIndex() = static_cast<std::int8_t>(data[1]);
    browse::sizeIndex() = static_cast<std::int8_t>(data[2]);
    browse::sortIndex() = static_cast<std::int8_t>(data[3]);
    int reloads = 0;
    browse::setReloadHandler([&reloads] { ++reloads; });
    browse::updateSearchWords(searchText);
    if (reloads != 1) fail("one search edit did not reload the grid exactly once");

    const std::vector<JsonValue> expected = walkQuery(browse::catalogueTree(), model::currentUser().user_ID);
    const browse::ShownItems& shown = browse::shownItems();
    if (shown.size() != expected.size()) fail("the engine lists another number of items than the rules");
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (!(shown[i] == expected[i])) fail("the engine lists other items, or another order, than the rules");
    }
    browse::setReloadHandler({});
    return 0;
}
