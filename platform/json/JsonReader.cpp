/*
 * Readies the parser's buffers ahead of a large reading and passes text sharing on to the document
 * last read.
 */
#include "platform/json/JsonReader.h"

#include "platform/json/JsonTextSharing.h"
#include "platform/system/HugePages.h"

namespace platform {

void JsonReader::prepareFor(std::size_t length) {
    if (parser_.capacity() >= length) return;
    // The parser's own buffers, then the document's (which the reading would allocate lazily).
    if (parser_.allocate(length, parser_.max_depth()) != simdjson::SUCCESS) return;
    if (parser_.doc.capacity() < length && parser_.doc.allocate(length) != simdjson::SUCCESS) return;
    // Advice can only follow allocation, as the buffers must exist. Sizes are in bytes: for 3000
    // bytes of input the tape range is 24000.
    preferHugePages(parser_.doc.tape.get(), length * sizeof(std::uint64_t));
    preferHugePages(parser_.doc.string_buf.get(), 5 * length / 3);
    if (parser_.implementation) {
        preferHugePages(parser_.implementation->structural_indexes.get(), length * sizeof(std::uint32_t));
    }
}

std::size_t JsonReader::shareRepeatedTexts() { return platform::shareRepeatedTexts(parser_.doc); }

}  // namespace platform
