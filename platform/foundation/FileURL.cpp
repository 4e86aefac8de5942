/*
 * Translates between absolute local paths and file URLs with uriparser. Encoding takes a path that
 * starts with a slash and lets the library escape it. Decoding parses the URL, refuses any that
 * could mean something other than a plain local file, then unescapes the path segment by segment
 * and joins the results. Failure in either direction gives an empty optional.
 */
#include "platform/foundation/FileURL.h"

#include <uriparser/Uri.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

std::string_view rangeText(const UriTextRangeA& range) {
    if (range.first == nullptr || range.afterLast == nullptr) return {};
    return std::string_view(range.first, static_cast<std::size_t>(range.afterLast - range.first));
}

// The second text must already be in lower case. Folding covers ASCII letters alone, so the
// process locale has no effect.
bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    if (text.size() != lowerCase.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerCase[i]) return false;
    }
    return true;
}

// Percent-decodes one path segment; nothing when it decodes to a NUL or a slash, which would
// name a different file than the segment shows.
std::optional<std::string> decodeSegment(std::string_view segment) {
    // The unescaping works in place on a NUL-terminated text and returns the new terminator, hence
    // the copy. "a%20b" shrinks from 5 characters to 3, while "%2F" becomes a slash and is
    // refused.
    std::string buffer(segment);
    buffer.push_back('\0');
    const char* end = uriUnescapeInPlaceExA(buffer.data(), URI_FALSE, URI_BR_DONT_TOUCH);
    std::size_t length = static_cast<std::size_t>(end - buffer.data());
    buffer.resize(length);
    if (buffer.find('\0') != std::string::npos || buffer.find('/') != std::string::npos) {
        return std::nullopt;
    }
    return buffer;
}

}  // namespace

std::optional<std::string> fileURLFromPath(const std::filesystem::path& absolutePath) {
    const std::string& path = absolutePath.native();
    if (path.empty() || path.front() != '/') return std::nullopt;
    // uriparser needs 7 + 3 * length + 1 bytes for an absolute path.
    std::vector<char> buffer(8 + 3 * path.size() + 1);
    if (uriUnixFilenameToUriStringA(path.c_str(), buffer.data()) != URI_SUCCESS) {
        return std::nullopt;
    }
    return std::string(buffer.data());
}

std::optional<std::filesystem::path> pathFromFileURL(std::string_view url) {
    std::string text(url);
    if (text.find('\0') != std::string::npos) return std::nullopt;
    // The parsed ranges point into text, which must therefore outlive uri.
    UriUriA uri;
    const char* errorPosition = nullptr;
    if (uriParseSingleUriExA(&uri, text.data(), text.data() + text.size(), &errorPosition) !=
        URI_SUCCESS) {
        return std::nullopt;
    }
    std::unique_ptr<UriUriA, void (*)(UriUriA*)> owner(&uri, uriFreeUriMembersA);

    if (!equalsIgnoringCase(rangeText(uri.scheme), "file")) return std::nullopt;
    std::string_view host = rangeText(uri.hostText);
    if (!host.empty() && !equalsIgnoringCase(host, "localhost")) return std::nullopt;
    if (uri.query.first != nullptr) return std::nullopt;
    if (uri.userInfo.first != nullptr || uri.portText.first != nullptr) return std::nullopt;
    // "file:/a" has no authority and passes through absolutePath; "file:a" is relative and is
    // refused.
    const bool hasAuthority = uri.hostText.first != nullptr;
    if (!hasAuthority && !uri.absolutePath) return std::nullopt;
    if (uri.pathHead == nullptr) return std::nullopt;

    std::string path;
    for (const UriPathSegmentA* segment = uri.pathHead; segment != nullptr;
         segment = segment->next) {
        auto decoded = decodeSegment(rangeText(segment->text));
        if (!decoded) return std::nullopt;
        path += '/';
        path += *decoded;
    }
    return std::filesystem::path(path);
}

}  // namespace platform
