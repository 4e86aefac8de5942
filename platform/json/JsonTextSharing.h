#pragma once

// The parsed tree of a large document keeps one copy of every text it holds, keys included:
// in a list of records with the same dozen keys, the keys alone take a third of the tree.
// Sharing the repeated ones leaves each distinct short text once.
#include <cstddef>

#include <simdjson.h>

namespace platform {

// Texts (keys and values) of at most this many bytes are shared when they repeat: most keys,
// and values such as sizes, colours and dates.
inline constexpr std::size_t kLongestSharedText = 16;

// Documents from this size on have their texts shared when read straight
// (JsonValue::parsePaddedStraight): the tree of such a document is kept beside its records and
// their text, so its memory counts more than the 4 ms per 10 MB that sharing takes.
inline constexpr std::size_t kShareTextsFrom = 64u << 20;

// Points every text of `document` that repeats an earlier short one at that earlier copy, packs
// the texts left at the front of the document's text buffer and hands the pages behind them
// back to the system. Every value reads exactly as before. Returns the bytes of the text
// buffer still in use.
std::size_t shareRepeatedTexts(simdjson::dom::document& document);

}  // namespace platform
