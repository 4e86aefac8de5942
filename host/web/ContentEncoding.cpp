/*
 * Turns bytes into gzip with zlib and reads the two request headers that tell which codings and
 * media types a browser takes. Both header readers walk a comma-separated list the same way: they
 * cut one element off the front of the view, copying nothing, and hand what follows its first
 * semicolon to the shared weight parser. The functions keep no state between calls.
 */
#include "host/web/ContentEncoding.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace host::web {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool sameWord(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as far into `b` as `a` is long.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The weight of one list element's parameters ("q=0.5"); 1 when it has none, 0 when it is
// not a number from 0 to 1.
double weightOf(std::string_view parameters) {
    // Parameters other than q are skipped: for "a=1;q=0.5" the first pass drops "a=1" and the
    // second returns 0.5.
    while (!parameters.empty()) {
        const auto end = parameters.find(';');
        const std::string_view parameter = trimmed(parameters.substr(0, end));
        parameters = end == std::string_view::npos ? std::string_view{} : parameters.substr(end + 1);
        if (parameter.size() < 2 || std::tolower(static_cast<unsigned char>(parameter[0])) != 'q' || parameter[1] != '=') {
            continue;
        }
        const std::string_view number = trimmed(parameter.substr(2));
        double weight = 0;
        const auto [stop, problem] = std::from_chars(number.data(), number.data() + number.size(), weight);
        // The number must fill the whole parameter: "0.5x" stops early and gives 0, so a malformed
        // weight refuses the element.
        if (problem != std::errc{} || stop != number.data() + number.size() || weight < 0 || weight > 1) return 0;
        return weight;
    }
    return 1;
}

}  // namespace

std::optional<std::string> gzipOnce(std::string_view bytes) {
    z_stream stream{};
    // 15 window bits plus 16: a gzip header and trailer rather than zlib's.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        return std::nullopt;
    }
    // deflateBound is the most the output can need, so a single deflate call with Z_FINISH can
    // complete.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // Equal size counts as no gain. Empty input gives nothing too, since gzip's header and trailer
    // alone take space.
    if (result != Z_STREAM_END || out.size() >= bytes.size()) return std::nullopt;
    return out;
}

bool acceptsGzip(std::string_view acceptEncoding) {
    // -1 means not named, which differs from 0, named and refused: "gzip;q=0, *" is false although
    // "*" weighs 1.
    double gzip = -1;
    double any = -1;
    while (!acceptEncoding.empty()) {
        const auto end = acceptEncoding.find(',');
        const std::string_view element = trimmed(acceptEncoding.substr(0, end));
        acceptEncoding = end == std::string_view::npos ? std::string_view{} : acceptEncoding.substr(end + 1);
        const auto semicolon = element.find(';');
        const std::string_view coding = trimmed(element.substr(0, semicolon));
        const double weight = semicolon == std::string_view::npos ? 1 : weightOf(element.substr(semicolon + 1));
        if (sameWord(coding, "gzip") || sameWord(coding, "x-gzip")) gzip = std::max(gzip, weight);
        else if (coding == "*") any = std::max(any, weight);
    }
    if (gzip >= 0) return gzip > 0;
    return any > 0;
}

bool acceptsMediaType(std::string_view accept, std::string_view mediaType) {
    while (!accept.empty()) {
        const auto end = accept.find(',');
        const std::string_view element = trimmed(accept.substr(0, end));
        accept = end == std::string_view::npos ? std::string_view{} : accept.substr(end + 1);
        const auto semicolon = element.find(';');
        if (!sameWord(trimmed(element.substr(0, semicolon)), mediaType)) continue;
        // The first element naming the type decides; later duplicates are not read.
        return semicolon == std::string_view::npos || weightOf(element.substr(semicolon + 1)) > 0;
    }
    return false;
}

bool isCompressibleType(std::string_view contentType) {
    // rfind at position 0 is a prefix test, so "text/css; charset=utf-8" matches.
    return contentType.rfind("text/", 0) == 0 || contentType.rfind("application/json", 0) == 0 ||
           contentType.rfind("application/manifest+json", 0) == 0 || contentType.rfind("image/svg+xml", 0) == 0;
}

}  // namespace host::web
