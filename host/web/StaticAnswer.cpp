/*
 * Answers a request for a file held in memory, choosing between its plain bytes and a gzipped
 * copy. The choice is made once, at the top of answerStaticFile, and the tag, the comparison with
 * If-None-Match, the encoding header and the body all follow from it. The caching headers are set
 * before that comparison, so a 304 carries them as well as a full answer.
 */
#include "host/web/StaticAnswer.h"

#include "host/web/ContentEncoding.h"

namespace host::web {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// True when an If-None-Match header names `etag` or is "*". The comparison is weak, as it
// must be for If-None-Match: W/"x" names "x".
bool namesTag(std::string_view ifNoneMatch, std::string_view etag) {
    while (!ifNoneMatch.empty()) {
        const auto end = ifNoneMatch.find(',');
        std::string_view tag = trimmed(ifNoneMatch.substr(0, end));
        // The rest is cut off before the tag is compared; without a further comma it becomes
        // empty, which ends the loop.
        ifNoneMatch = end == std::string_view::npos ? std::string_view{} : ifNoneMatch.substr(end + 1);
        if (tag == "*") return true;
        if (tag.substr(0, 2) == "W/") tag.remove_prefix(2);
        if (tag == etag) return true;
    }
    return false;
}

}  // namespace

std::string gzippedEntityTag(const std::string& etag) {
    // A tag without a closing quote is returned as it came; otherwise the suffix goes inside the
    // quotes, so "abc" becomes "abc-gzip".
    if (etag.size() < 2 || etag.back() != '"') return etag;
    return etag.substr(0, etag.size() - 1) + "-gzip\"";
}

void answerStaticFile(const HttpRequest& request, HttpResponse& response, const StaticFile& file) {
    const bool gzip = file.gzipped && acceptsGzip(request.get_header_value("Accept-Encoding"));
    const std::string etag = gzip ? gzippedEntityTag(file.etag) : file.etag;
    // Erased first so that only the value chosen here remains.
    response.headers.erase("Cache-Control");
    response.set_header("Cache-Control", file.immutable ? "private, max-age=31536000, immutable" : "no-cache");
    response.set_header("ETag", etag);
    // Sent with the plain copy too, because a cache must know that the answer depends on
    // Accept-Encoding whichever copy it holds.
    if (file.gzipped) response.set_header("Vary", "Accept-Encoding");
    if (namesTag(request.get_header_value("If-None-Match"), etag)) {
        response.status = 304;
        return;
    }
    if (gzip) response.set_header("Content-Encoding", "gzip");
    response.set_content(gzip ? *file.gzipped : *file.bytes, file.contentType.c_str());
}

}  // namespace host::web
