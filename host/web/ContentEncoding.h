#pragma once

// Compression of the files the page loads: each is compressed once, when it is read at start,
// and a request only chooses between the two copies it already has. And the reading of what
// a browser says it takes (Accept-Encoding, Accept).

#include <optional>
#include <string>
#include <string_view>

namespace host::web {

// The gzip form of `bytes`, or nothing when compressing would not make it smaller.
std::optional<std::string> gzipOnce(std::string_view bytes);

// True when an Accept-Encoding header takes gzip: named (or "*") with a weight above 0, and
// not refused by name. No header, or one that names only other codings, means plain bytes.
bool acceptsGzip(std::string_view acceptEncoding);

// True when an Accept header names `mediaType` itself with a weight above 0. A wildcard
// ("image/*", "*/*") does not count: browsers that cannot show WebP send "image/*" too.
bool acceptsMediaType(std::string_view accept, std::string_view mediaType);

// True for content types that compress well (text, JSON, scripts, style sheets, manifests).
bool isCompressibleType(std::string_view contentType);

}  // namespace host::web
