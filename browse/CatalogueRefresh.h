#pragma once

#include <filesystem>

#include "browse/CatalogueQuery.h"

namespace browse {

// The browse screen's way to bring the catalogue up to date with the bundle's "search"."json"
// (what loadCatalogue does, and the same lines on failure). When the file still holds the
// document store's own text and the store reached it from the text the catalogue was parsed
// from by re-encoding a few users in place (the app's own borrow, return or new item), only
// those users are parsed and their items prepared again: the prepared catalogue of
// catalogueTree then describes the new document. Anything else (a file changed behind the
// app's back, a fresh encoding, a catalogue set by other code) is read in full by
// loadCatalogue.
void refreshCatalogue();
CatalogueLoad refreshCatalogueFrom(const std::filesystem::path& document);

// Forgets which store text the catalogue follows (part of resetting the browse state).
void forgetCatalogueFollow();

}  // namespace browse
