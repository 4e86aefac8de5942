#include "browse/CatalogueAhead.h"

#include <utility>

#include "browse/BrowseState.h"
#include "browse/QueryIndex.h"
#include "model/store/DocumentStore.h"
#include "model/store/DocumentText.h"

namespace browse {
namespace {

model::WorkAhead<CatalogueAhead>& ahead() {
    static model::WorkAhead<CatalogueAhead> work;
    return work;
}

// The worker's job: preparing a parsed document, its sort orders and lookups included. What
// it makes nobody else sees until it is taken.
std::optional<CatalogueAhead> prepareParsed(platform::JsonValue tree, model::FileIdentity identity) {
    std::optional<CatalogueAhead> ahead(std::in_place);
    ahead->identity = identity;
    ahead->prepared = prepareCatalogue(tree);
    buildQueryIndex(ahead->prepared);
    return ahead;
}

// The same from the store's text, which the worker only reads (the store copies a text it
// would change while another holds it).
std::optional<CatalogueAhead> prepareStoreText(TextToPrepare text) {
    std::optional<PreparedCatalogue> prepared =
        prepareCatalogueFromText(*text.inFile.text, text.places.start, text.places.end, std::move(text.file));
    if (!prepared) return std::nullopt;
    std::optional<CatalogueAhead> ahead(std::in_place);
    ahead->identity = text.inFile.identity;
    ahead->storeTextVersion = text.inFile.version;
    ahead->prepared = std::move(*prepared);
    buildQueryIndex(ahead->prepared);
    return ahead;
}

// The same from the file, when the store's text is not what it holds: its own read buffer and
// its own parser (thread-local).
std::optional<CatalogueAhead> readAndPrepare(const std::filesystem::path& document) {
    platform::JsonValue tree;
    model::FileIdentity identity;
    {
        // A file whose time could still hide a later write of the same size is left to the
        // load, which reads it when it is needed.
        std::optional<model::FileBytes> file = model::readSettledDocument(document);
        if (!file) return std::nullopt;
        platform::JsonParseResult result = platform::JsonValue::parsePadded(file->bytes);
        if (!result.value) return std::nullopt;
        const platform::JsonValue::Kind top = result.value->kind();
        if (top != platform::JsonValue::Kind::List && top != platform::JsonValue::Kind::Object) return std::nullopt;
        tree = std::move(*result.value);
        identity = file->identity;
    }
    return prepareParsed(std::move(tree), identity);
}

}  // namespace

void prepareCatalogueAhead() {
    std::optional<std::filesystem::path> document = model::userDocumentLocation();
    if (document) prepareCatalogueAheadFrom(*document);
}

void prepareCatalogueAheadFrom(const std::filesystem::path& document) {
    if (ahead().waiting()) return;
    // A loaded catalogue is brought up to date by the browse screen itself; preparing a second
    // one beside it would double its memory.
    if (!catalogueTree().sharesNodeWith(platform::JsonValue::emptyObject())) return;
    // The file is the store's own text: no read and no tree of the whole document. Comparing the
    // file with the text (once) costs far less than reading and parsing it.
    if (std::optional<TextToPrepare> text = textToPrepare(document, model::adoptTextInFile(document))) {
        ahead().start(document, prepareStoreText, std::move(*text));
    } else {
        ahead().start(document, readAndPrepare, document);
    }
}

std::optional<TextToPrepare> textToPrepare(const std::filesystem::path& document, const model::TextInFile& inFile) {
    if (!inFile.text) return std::nullopt;
    std::optional<model::UserPlaces> places = model::userPlacesIn(inFile.version);
    if (!places) return std::nullopt;
    std::shared_ptr<const CatalogueFile> file = CatalogueFile::open(document, inFile.identity);
    if (!file) return std::nullopt;
    return TextToPrepare{inFile, std::move(*places), std::move(file)};
}

std::optional<CatalogueAhead> takeCatalogueAhead(const std::filesystem::path& document) {
    return ahead().take(document);
}

void forgetCatalogueAhead() { ahead().forget(); }

}  // namespace browse
