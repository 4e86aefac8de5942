/*
 * Judges a request in a fixed order: Host, then Origin, then the token if there is one, and
 * otherwise the cookies. The constructor derives the two cookie names and the lowercase host
 * names, and no method changes them afterwards. check() acts on nothing itself: a redirect, a
 * cookie to set or a browser to remember comes back as a field of the verdict.
 */
#include "host/web/RequestGuard.h"

#include <algorithm>
#include <cctype>

#include "host/web/AccessToken.h"
#include "host/web/HostNames.h"

namespace host::web {
namespace {

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char above 127 can be.
std::string lowercase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

GuardVerdict refuse(int status, std::string message) {
    GuardVerdict verdict;
    verdict.kind = GuardVerdict::Kind::refuse;
    verdict.status = status;
    verdict.message = std::move(message);
    return verdict;
}

// The name part of a Host header ("127.0.0.1:8080", "[::1]:8080").
std::string_view hostName(std::string_view hostHeader) {
    // The last colon starts the port unless a bracket closes after it: "[::1]:8080" gives "[::1]",
    // while "[::1]" has its last colon inside the brackets and is returned whole.
    const auto colon = hostHeader.rfind(':');
    if (colon == std::string_view::npos || hostHeader.find(']', colon) != std::string_view::npos) return hostHeader;
    return hostHeader.substr(0, colon);
}

}  // namespace

// The values are views into `header`, which must outlive them. Repeated names are all returned, in
// order: "a=1; b=2; a=3" gives 1 and 3 for a.
std::vector<std::string_view> cookieValues(std::string_view header, std::string_view name) {
    std::vector<std::string_view> values;
    while (!header.empty()) {
        const auto end = header.find(';');
        const std::string_view pair = trimmed(header.substr(0, end));
        // The last pair has no semicolon, so the rest is emptied by hand: npos + 1 wraps to 0, and
        // substr(0) would repeat the same header forever.
        header = end == std::string_view::npos ? std::string_view{} : header.substr(end + 1);
        const auto equals = pair.find('=');
        if (equals == std::string_view::npos) continue;
        // Only the first equals sign splits the pair, so a value may contain others. Names are
        // compared with case.
        if (trimmed(pair.substr(0, equals)) == name) values.push_back(trimmed(pair.substr(equals + 1)));
    }
    return values;
}

RequestGuard::RequestGuard(std::string token, int port, std::vector<std::string> hostNames, std::string sessionHost,
                           std::function<bool(std::string_view)> isRememberedBrowser)
    : token_(std::move(token)),
      port_(port),
      sessionHost_(lowercase(sessionHost)),
      cookieName_("lendrobe_" + std::to_string(port)),
      rememberedCookieName_("lendrobe_browser_" + std::to_string(port)),
      isRememberedBrowser_(std::move(isRememberedBrowser)) {
    // Stored in lowercase because isOwnHost lowers the header before it compares.
    for (auto& name : hostNames) hostNames_.push_back(lowercase(name));
    if (!sessionHost_.empty()) hostNames_.push_back(sessionHost_);
}

// Name and port must match in full: on port 8080, "LOCALHOST:8080" matches an allowed "localhost",
// but "localhost" alone does not.
bool RequestGuard::isOwnHost(std::string_view hostHeader) const {
    const std::string host = lowercase(trimmed(hostHeader));
    const std::string portSuffix = ":" + std::to_string(port_);
    for (const auto& name : hostNames_) {
        if (host == name + portSuffix) return true;
        // Browsers leave out the scheme's default port.
        if (port_ == 80 && host == name) return true;
    }
    return false;
}

bool RequestGuard::isOwnOrigin(std::string_view origin) const {
    static constexpr std::string_view kScheme = "http://";
    const std::string text = lowercase(trimmed(origin));
    if (text.rfind(kScheme, 0) != 0) return false;
    return isOwnHost(std::string_view(text).substr(kScheme.size()));
}

bool RequestGuard::hasValidCookie(const std::vector<std::string>& cookieHeaders) const {
    for (const auto& header : cookieHeaders) {
        // A browser can send several cookies with one name, so a stale one listed first must not
        // hide a good one.
        for (auto value : cookieValues(header, cookieName_)) {
            if (sameSecret(value, token_)) return true;
        }
    }
    return false;
}

bool RequestGuard::hasRememberedCookie(const std::vector<std::string>& cookieHeaders) const {
    // Calling an empty std::function throws, so this test has to come before the loop.
    if (!isRememberedBrowser_) return false;
    for (const auto& header : cookieHeaders) {
        for (auto value : cookieValues(header, rememberedCookieName_)) {
            if (isRememberedBrowser_(value)) return true;
        }
    }
    return false;
}

// Looks only at whether the cookie is there, even with an empty value; check() uses it to choose
// the refusal message.
bool RequestGuard::presents(const std::vector<std::string>& cookieHeaders, const std::string& name) const {
    for (const auto& header : cookieHeaders) {
        if (!cookieValues(header, name).empty()) return true;
    }
    return false;
}

std::string RequestGuard::rememberedCookie(std::string_view secret) const {
    return rememberedCookieName_ + "=" + std::string(secret) + "; Path=/; Max-Age=" +
           std::to_string(kRememberedCookieSeconds) + "; HttpOnly; SameSite=Strict";
}

bool RequestGuard::showsCredential(const RequestFacts& request) const {
    // When a token is present it alone decides, and the cookies are not consulted.
    if (request.token) return request.method == "GET" && request.path == "/" && sameSecret(*request.token, token_);
    return hasValidCookie(request.cookies) || hasRememberedCookie(request.cookies);
}

GuardVerdict RequestGuard::check(const RequestFacts& request) const {
    if (!request.host) return refuse(400, "The request has no Host header.");
    if (!isOwnHost(*request.host)) return refuse(403, "The Host header does not name this server.");
    // A missing Origin passes, since browsers leave it out of ordinary page visits.
    if (request.origin && !isOwnOrigin(*request.origin)) {
        return refuse(403, "Requests from another site are refused.");
    }
    if (request.token) {
        // Only the address printed at launch carries the token, and only to the page itself.
        if (request.method != "GET" || request.path != "/") {
            return refuse(403, "The token is only accepted on the start address.");
        }
        if (!sameSecret(*request.token, token_)) {
            // An address kept from an earlier launch, in a browser this launch knows.
            if (hasValidCookie(request.cookies) || hasRememberedCookie(request.cookies)) {
                GuardVerdict verdict;
                verdict.kind = GuardVerdict::Kind::redirect;
                verdict.status = 303;
                // The new address has no token, so the next request is judged by its cookies and
                // cannot come back to this branch.
                verdict.location = "/";
                return verdict;
            }
            return refuse(403, "The token is not this launch's token.");
        }
        GuardVerdict verdict;
        verdict.kind = GuardVerdict::Kind::redirect;
        verdict.status = 303;
        const std::string name = lowercase(hostName(trimmed(*request.host)));
        if (!sessionHost_.empty() && name != sessionHost_ && isLoopbackAddress(name)) {
            verdict.location = "http://" + sessionHost_ + ":" + std::to_string(port_) + "/?token=" + token_;
            return verdict;
        }
        verdict.kind = GuardVerdict::Kind::admit;
        verdict.status = 200;
        // Without Max-Age this cookie lasts for the browser session; without Domain it goes back
        // only to the host that set it.
        verdict.setCookie = cookieName_ + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict";
        // The callback is tested first because hasRememberedCookie is also false when there is
        // none, which would ask for a browser to be remembered with nothing to recognise it.
        verdict.rememberBrowser = isRememberedBrowser_ && !hasRememberedCookie(request.cookies);
        return verdict;
    }
    // From here on the request has no token. A cookie that is shown but not accepted gives 403; no
    // cookie of either name gives 401.
    if (!hasValidCookie(request.cookies) && !hasRememberedCookie(request.cookies)) {
        // A forgotten browser still holds an earlier launch's session cookie: say what helps.
        if (presents(request.cookies, rememberedCookieName_)) {
            return refuse(403,
                          "This browser is no longer remembered: open the address that lendrobe printed when it "
                          "started.");
        }
        if (presents(request.cookies, cookieName_)) return refuse(403, "The session cookie is not this launch's token.");
        return refuse(401, "Open the address that lendrobe printed when it started (it carries the access token).");
    }
    GuardVerdict verdict;
    verdict.kind = GuardVerdict::Kind::allow;
    verdict.status = 200;
    return verdict;
}

}  // namespace host::web
