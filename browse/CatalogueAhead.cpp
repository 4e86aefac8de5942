#include "browse/CatalogueAhead.h"

#include <utility>

#include "browse/BrowseState.h"
#include "browse/QueryIndex.h"
#include "model/DocumentCache.h"
#include "model/FileBytes.h"
#include "model/WorkAhead.h"
#include "platform/NSBundle.h"

namespace browse {
namespace {

model::WorkAhead<CatalogueAhead>& ahead() {
    static model::WorkAhead<CatalogueAhead> work;
    return work;
}

// The worker's job: preparing a parsed document, its sort orders and lookups included. It
// shares nothing with the main thread: the tree is handed over (the main thread keeps no share
// of it), and what it makes nobody else sees until it is taken.
std::optional<CatalogueAhead> prepareParsed(model::ParsedDocument parsed) {
    std::optional<CatalogueAhead> ahead(std::in_place);
    ahead->identity = parsed.identity;
    ahead->prepared = prepareCatalogue(parsed.tree);
    buildQueryIndex(ahead->prepared);
    return ahead;
}

// The same from the file, when the store holds no parse of it: its own read buffer and its own
// parser (thread-local).
std::optional<CatalogueAhead> readAndPrepare(const std::filesystem::path& document) {
    model::ParsedDocument parsed;
    {
        // A file whose time could still hide a later write of the same size is left to the
        // load, which reads it when it is needed.
        std::optional<model::FileBytes> file = model::readSettledFile(document, model::kMaxDocumentBytes);
        if (!file) return std::nullopt;
        platform::JsonParseResult result = platform::JsonValue::parsePadded(file->bytes);
        if (!result.value) return std::nullopt;
        const platform::JsonValue::Kind top = result.value->kind();
        if (top != platform::JsonValue::Kind::List && top != platform::JsonValue::Kind::Object) return std::nullopt;
        parsed = {std::move(*result.value), file->identity};
    }
    return prepareParsed(std::move(parsed));
}

}  // namespace

void prepareCatalogueAhead() {
    std::optional<std::filesystem::path> document =
        platform::NSBundle::mainBundle().pathForResource("search", "json");
    if (document) prepareCatalogueAheadFrom(*document);
}

void prepareCatalogueAheadFrom(const std::filesystem::path& document) {
    if (ahead().waiting()) return;
    // A loaded catalogue is brought up to date by the browse screen itself; preparing a second
    // one beside it would double its memory.
    if (!catalogueTree().sharesNodeWith(platform::JsonValue::emptyObject())) return;
    if (std::optional<model::ParsedDocument> parsed = model::takeParsedDocument(document)) {
        ahead().start(document, prepareParsed, std::move(*parsed));
    } else {
        ahead().start(document, readAndPrepare, document);
    }
}

std::optional<CatalogueAhead> takeCatalogueAhead(const std::filesystem::path& document) {
    return ahead().take(document);
}

void forgetCatalogueAhead() { ahead().forget(); }

}  // namespace browse
