// Fuzzes the user document reader: any bytes give either users or one error, never a crash;
// whatever reads must write back, and what was written must read back to the same users and
// write again to the same bytes. The tree of a huge document has its repeated texts shared:
// any tree must read the same after that.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "model/store/FileBytes.h"
#include "model/UserCodec.h"
#include "platform/json/JsonReader.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "user document round trip: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Odd sizes are read in place (spare capacity after the bytes, as files are read), even
    // sizes through the reader's own padded copy.
    std::string bytes;
    if (size % 2 == 1) bytes.reserve(size + model::kReadSlackBytes);
    bytes.assign(reinterpret_cast<const char*>(data), size);
    model::DecodedUsers decoded = model::decodeUsers(bytes);
    // A document laid out as the encoder writes it is read one user at a time; reading the tree
    // of the whole must give the same users or the same refusal.
    if (size % 2 == 1) {
        if (std::optional<platform::JsonValue> tree = platform::JsonValue::parsePaddedStraight(bytes)) {
            const model::DecodedUsers fromTree = model::decodeUsers(*tree);
            // A tree keeps no bytes: its refusal of a key named twice says where no further.
            const bool sameRefusal = fromTree.error == decoded.error ||
                                     (fromTree.error.ends_with(" appears twice") &&
                                      decoded.error.starts_with(fromTree.error + " (line "));
            if (!sameRefusal || fromTree.users != decoded.users) {
                fail("reading the parsed tree gives another result than reading the bytes");
            }
        }
    }
    {
        platform::JsonReader asParsed;
        platform::JsonReader shared;
        const platform::JsonReading asRead = asParsed.read(bytes);
        const platform::JsonReading sharedRead = shared.read(bytes);
        if (asRead.ok() && sharedRead.ok()) {
            shared.shareRepeatedTexts();
            if (sharedRead.root().minified() != asRead.root().minified()) {
                fail("sharing a tree's texts changed what it reads");
            }
        }
    }
    if (!decoded.ok()) {
        if (!decoded.users.empty()) fail("a failed read returned users");
        if (decoded.error.find('\n') != std::string::npos) fail("the error is more than one line");
        // The careful walk that places a refusal must agree with the fast reader: a document
        // the reader refuses has a line and column (or, for a number, a place).
        if (decoded.error.starts_with("not a valid JSON document: ") &&
            !decoded.error.starts_with("not a valid JSON document: line ")) {
            fail("a refused document's error names no line and column");
        }
        // The walk that places a key named twice must find the repeat the reader found; only a
        // key written with escapes repeats once read and not as written.
        if (decoded.error.ends_with(" appears twice") && std::string_view(bytes).find('\\') == std::string_view::npos) {
            fail("a key named twice is refused without its line and column");
        }
        return 0;
    }
    auto written = model::encodeUsers(decoded.users);
    if (!written) fail("a document that reads cannot be written back");
    model::DecodedUsers reread = model::decodeUsers(*written);
    if (!reread.ok()) fail("a written document does not read back");
    if (reread.users != decoded.users) fail("reading what was written gives other users");
    auto rewritten = model::encodeUsers(reread.users);
    if (!rewritten || *rewritten != *written) fail("writing twice gives other bytes");
    return 0;
}
