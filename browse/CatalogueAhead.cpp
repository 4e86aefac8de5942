#include "browse/CatalogueAhead.h"

#include <future>
#include <string>
#include <utility>

#include "browse/BrowseState.h"
#include "browse/QueryIndex.h"
#include "model/DocumentCache.h"
#include "model/FileBytes.h"
#include "platform/NSBundle.h"

namespace browse {
namespace {

struct Pending {
    std::string path;
    std::future<std::optional<CatalogueAhead>> result;
};

std::optional<Pending>& pending() {
    static std::optional<Pending> instance;
    return instance;
}

// The worker's job when the store has just parsed the document: preparing the tree it hands
// over (the main thread keeps no share of it).
std::optional<CatalogueAhead> prepareParsed(model::ParsedDocument parsed) {
    std::optional<CatalogueAhead> ahead;
    ahead.emplace();
    ahead->identity = parsed.identity;
    ahead->prepared = prepareCatalogue(parsed.tree);
    buildQueryIndex(ahead->prepared);
    return ahead;
}

// The worker's whole job otherwise. It shares nothing with the main thread: its own read
// buffer, its own parser (thread-local), a tree and a prepared catalogue nobody else sees yet.
std::optional<CatalogueAhead> readAndPrepare(const std::filesystem::path& document) {
    std::optional<CatalogueAhead> ahead;
    platform::JsonParseResult parsed;
    {
        model::FileBytes file = model::readWholeFile(document, model::kMaxDocumentBytes);
        // A file whose time could still hide a later write of the same size is left to the
        // load, which reads it when it is needed.
        if (!file.ok() || !model::settled(file.identity)) return ahead;
        parsed = platform::JsonValue::parsePadded(file.bytes);
        if (!parsed.value) return ahead;
        const platform::JsonValue::Kind top = parsed.value->kind();
        if (top != platform::JsonValue::Kind::List && top != platform::JsonValue::Kind::Object) return ahead;
        ahead.emplace();
        ahead->identity = file.identity;
    }
    ahead->prepared = prepareCatalogue(*parsed.value);
    buildQueryIndex(ahead->prepared);
    return ahead;
}

}  // namespace

void prepareCatalogueAhead() {
    std::optional<std::filesystem::path> document =
        platform::NSBundle::mainBundle().pathForResource("search", "json");
    if (document) prepareCatalogueAheadFrom(*document);
}

void prepareCatalogueAheadFrom(const std::filesystem::path& document) {
    if (pending()) return;
    // A loaded catalogue is brought up to date by the browse screen itself; preparing a second
    // one beside it would double its memory.
    if (!catalogueTree().sharesNodeWith(platform::JsonValue::emptyObject())) return;
    if (std::optional<model::ParsedDocument> parsed = model::takeParsedDocument(document)) {
        pending() = Pending{document.string(), std::async(std::launch::async, prepareParsed, std::move(*parsed))};
    } else {
        pending() = Pending{document.string(), std::async(std::launch::async, readAndPrepare, document)};
    }
}

std::optional<CatalogueAhead> takeCatalogueAhead(const std::filesystem::path& document) {
    if (!pending()) return std::nullopt;
    Pending taken = std::move(*pending());
    pending().reset();
    std::optional<CatalogueAhead> ahead = taken.result.get();
    if (!ahead || taken.path != document.string()) return std::nullopt;
    const std::optional<model::FileIdentity> now = model::identityOf(document);
    if (!now || !(*now == ahead->identity)) return std::nullopt;
    return ahead;
}

void forgetCatalogueAhead() {
    if (!pending()) return;
    pending()->result.wait();
    pending().reset();
}

}  // namespace browse
