/*
 * Splits a request target into a decoded path and decoded query parameters. It splits first and
 * decodes afterwards, so an encoded `&`, `=` or `?` stays part of the text it stands in.
 */
#include "host/web/HttpTarget.h"

namespace host::web {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A percent sign without two hex digits after it is kept as it is: "%41" gives "A", while
        // "%4" and "%zz" pass through unchanged.
        if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

void splitTarget(std::string_view target, std::string& path, std::multimap<std::string, std::string>& params) {
    const auto question = target.find('?');
    // A plus sign means a space only in the query, so it stays a plus here.
    path = percentDecode(target.substr(0, question), false);
    params.clear();
    if (question == std::string_view::npos) return;
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        if (!pair.empty()) {
            const auto equals = pair.find('=');
            const std::string_view key = pair.substr(0, equals);
            // "a=1&b&c=x=y" gives a as "1", b as empty and c as "x=y"; repeated keys are all kept.
            const std::string_view value = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
            params.emplace(percentDecode(key, true), percentDecode(value, true));
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
}

}  // namespace host::web
