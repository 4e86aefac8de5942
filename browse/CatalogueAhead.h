#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "browse/CatalogueFile.h"
#include "browse/PreparedCatalogue.h"
#include "model/store/DocumentText.h"
#include "model/store/FileIdentity.h"

namespace browse {

// The browse screen's first load reads, parses and prepares the whole document and sorts it
// in every order: seconds for a million items. While the person is still on another screen, a
// worker thread does that work ahead, so the first visit to the browse tab finds it done (or
// under way).
//
// Starts the worker for the bundle's "search"."json" unless no catalogue is needed yet (one is
// loaded already) or a worker's result is still waiting. Main thread only.
void prepareCatalogueAhead();
void prepareCatalogueAheadFrom(const std::filesystem::path& document);

// From this size on, the catalogue's preparation takes long next to the closet's first refresh
// (writing the copy of a large document): it is started beside that refresh, as soon as the
// document's users are in place, rather than once the first screen is drawn. Below it, starting
// it then would only slow the first screen down.
inline constexpr std::uint64_t kPrepareBesideTheFirstRefreshFrom = 64u << 20;

// What the worker prepared, once it is done (waiting for it when it runs).
struct CatalogueAhead {
    PreparedCatalogue prepared;  // of prepared.tree, the parsed document
    model::FileIdentity identity;
    // The version of the store's text it was prepared from (the file holding that text); 0
    // when prepared from a read of the file.
    std::uint64_t storeTextVersion = 0;
};
// The worker's catalogue of `document`, when it prepared one and the file still has the
// identity it had when read, with a modification time then already too old to hide a later
// change. Nothing otherwise: a failed read or parse, another file, a file changed since (the
// caller reads it in full, printing what a read prints). Either way the result is let go.
std::optional<CatalogueAhead> takeCatalogueAhead(const std::filesystem::path& document);

// The document store's text of `document`, when the file holds it byte for byte (the store
// wrote it there, or found it there: `inFile`), with what a catalogue needs to be prepared from
// it instead of from a read and a parse of the whole file. Main thread only.
struct TextToPrepare {
    model::TextInFile inFile;
    model::UserPlaces places;
    std::shared_ptr<const CatalogueFile> file;  // the document, open
};
std::optional<TextToPrepare> textToPrepare(const std::filesystem::path& document, const model::TextInFile& inFile);

// Waits for a running worker and drops what it prepared (part of resetting the browse state).
void forgetCatalogueAhead();

}  // namespace browse
