#pragma once

// The catalogue reads its values back from the document file it was prepared from, which the
// store opens and holds for it (model/store/HeldDocument.h): the catalogue never opens the document.

#include "model/store/HeldDocument.h"

namespace browse {

using FilePlace = model::FilePlace;
using CatalogueFile = model::HeldDocument;

}  // namespace browse
