#include "platform/json/JsonTextSharing.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/system/HugePages.h"

namespace platform {
namespace {

// A text on the tape is one word: its type in the top byte, in the rest its place in the text
// buffer, where it is stored as a 32-bit length, its bytes and a terminating zero byte.
constexpr std::uint64_t kPlaceMask = simdjson::internal::JSON_VALUE_MASK;
constexpr int kTypeShift = 56;
constexpr std::size_t kLengthBytes = sizeof(std::uint32_t);

bool isTwoWordNumber(char type) { return type == 'l' || type == 'u' || type == 'd'; }

// The texts seen last, one per slot, by a hash of their bytes: enough to find the keys and the
// short values a large document repeats (a miss only costs a copy kept). Small enough to stay
// in the processor's cache.
constexpr std::size_t kSlotBits = 12;

// A short text (up to 16 bytes) is named exactly by its length and two words that may overlap:
// its first and last eight bytes (its bytes, zero-filled, when shorter than eight).
struct ShortText {
    std::uint64_t length = ~std::uint64_t{0};  // none
    std::uint64_t first = 0;
    std::uint64_t last = 0;

    bool operator==(const ShortText&) const = default;
};

std::uint64_t wordAt(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The buffer always holds at least eight bytes from a text's first byte on (its zero byte and
// the padding behind the last text), so a short text's words are read whole, then masked.
ShortText shortTextAt(const std::uint8_t* bytes, std::uint32_t length) {
    if (length >= 8) return {length, wordAt(bytes), wordAt(bytes + length - 8)};
    const std::uint64_t mask = length == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * length);
    const std::uint64_t word = wordAt(bytes) & mask;
    return {length, word, word};
}

struct Slot {
    ShortText text;
    std::uint64_t place = 0;
};

std::size_t slotOf(const ShortText& text) {
    const std::uint64_t hash = (text.first * 0x9e3779b97f4a7c15ULL) ^ (text.last * 0xbf58476d1ce4e5b9ULL) ^ text.length;
    return static_cast<std::size_t>((hash ^ (hash >> 29)) >> (64 - kSlotBits));
}

}  // namespace

std::size_t shareRepeatedTexts(simdjson::dom::document& document) {
    std::uint64_t* tape = document.tape.get();
    std::uint8_t* texts = document.string_buf.get();
    if (tape == nullptr || texts == nullptr) return 0;
    // The root word at both ends of the tape: the first holds the place of the last.
    const std::uint64_t last = tape[0] & kPlaceMask;
    std::vector<Slot> slots(std::size_t{1} << kSlotBits);
    std::uint64_t packedEnd = 0;  // texts kept so far lie in [0, packedEnd)
    std::uint64_t usedEnd = 0;    // the end of the texts as parsed
    for (std::uint64_t i = 1; i < last; ++i) {
        const std::uint64_t word = tape[i];
        const char type = static_cast<char>(word >> kTypeShift);
        if (isTwoWordNumber(type)) {
            ++i;  // the number itself, in the next word
            continue;
        }
        if (type != '"') continue;
        // The parser stores texts in tape order, so a text lies at or after everything packed
        // before it: moving it down never overwrites a text still to be read.
        const std::uint64_t place = word & kPlaceMask;
        std::uint32_t length;
        std::memcpy(&length, texts + place, kLengthBytes);
        const std::uint64_t size = kLengthBytes + std::uint64_t{length} + 1;
        usedEnd = place + size;
        Slot* slot = nullptr;
        ShortText text;
        if (length <= kLongestSharedText) {
            text = shortTextAt(texts + place + kLengthBytes, length);
            slot = &slots[slotOf(text)];
            if (slot->text == text) {
                tape[i] = (word & ~kPlaceMask) | slot->place;
                continue;
            }
        }
        if (packedEnd != place) std::memmove(texts + packedEnd, texts + place, size);
        tape[i] = (word & ~kPlaceMask) | packedEnd;
        if (slot != nullptr) *slot = {text, packedEnd};
        packedEnd += size;
    }
    // Readers never look past a text's terminating zero byte; the padding kept is only a margin.
    const std::uint64_t keptEnd = packedEnd + simdjson::SIMDJSON_PADDING;
    if (usedEnd > keptEnd) handBackPages(texts + keptEnd, usedEnd - keptEnd);
    return static_cast<std::size_t>(packedEnd);
}

}  // namespace platform
