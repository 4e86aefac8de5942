#pragma once

#include <filesystem>
#include <optional>

#include "browse/PreparedCatalogue.h"
#include "model/FileIdentity.h"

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

// What the worker prepared, once it is done (waiting for it when it runs).
struct CatalogueAhead {
    PreparedCatalogue prepared;  // of prepared.tree, the parsed document
    model::FileIdentity identity;
};
// The worker's catalogue of `document`, when it prepared one and the file still has the
// identity it had when read, with a modification time then already too old to hide a later
// change. Nothing otherwise: a failed read or parse, another file, a file changed since (the
// caller reads it in full, printing what a read prints). Either way the result is let go.
std::optional<CatalogueAhead> takeCatalogueAhead(const std::filesystem::path& document);

// Waits for a running worker and drops what it prepared (part of resetting the browse state).
void forgetCatalogueAhead();

}  // namespace browse
