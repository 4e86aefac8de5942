#pragma once

// Decides, before any route runs, whether an HTTP request may reach the app.
//
// - Host must name this server: one of the allowed host names with the listening port (a
//   page on another site that resolves its own name to 127.0.0.1 sends its own name: DNS
//   rebinding gets nowhere).
// - Origin, when a browser sends one, must be this server.
// - The secret token: the printed address carries it once ("/?token=..."); it becomes an
//   HttpOnly, SameSite=Strict cookie set by the page's own answer (no further redirect: on
//   a phone each one costs a round trip), and the page takes the token out of the address
//   bar. Every other request must carry the cookie.
// - Cookies ignore ports: a cookie set for 127.0.0.1 or localhost goes to every other server
//   on that name. So on a loopback name the token is not traded for a cookie there: the
//   browser is sent on, token and all, to the launch's own name under localhost (see
//   makeSessionHostName), and the cookie is set for that name alone. A server reached by its
//   network address (a phone on the same Wi-Fi) sets the cookie for that address: there is no
//   per-launch name a phone can resolve.
// - A remembered browser: the answer that trades the token also gives the browser a cookie of
//   its own (see RememberedBrowsers), unless it shows one already. That cookie alone lets it in
//   at later launches of the same bundle, where the session cookie, a launch's token, no longer
//   does. A stale token in the address of a browser that shows a valid cookie is sent back to
//   the start address without it, instead of being refused.
//
// Plain inputs and outputs (no HTTP library types), so the rules are tested on their own.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::web {

struct RequestFacts {
    std::string method;
    std::string path;                 // decoded path, without the query
    std::optional<std::string> host;    // the Host header
    std::optional<std::string> origin;  // the Origin header
    std::vector<std::string> cookies;   // every Cookie header
    std::optional<std::string> token;   // the "token" query parameter
};

struct GuardVerdict {
    // admit: the start address with the right token: answer the page and set the cookie.
    enum class Kind { allow, admit, redirect, refuse };
    Kind kind = Kind::refuse;
    int status = 403;
    std::string message;    // for refusals: one line saying why
    std::string location;   // for redirect: where to
    std::string setCookie;  // for admit: the Set-Cookie value
    // For admit: the browser shows no remembered cookie yet; the answer should give it one.
    bool rememberBrowser = false;
};

class RequestGuard {
public:
    // How long a browser keeps its remembered cookie (see RememberedBrowsers).
    static constexpr long kRememberedCookieSeconds = 365L * 24 * 60 * 60;

    // `hostNames`: names a browser may use for this server (without port; IPv6 in brackets).
    // `sessionHost`: the launch's own name under localhost, also allowed; empty when there is
    // none (then every name gets the cookie).
    // `isRememberedBrowser`: whether a remembered-browser cookie's value is one this bundle
    // remembers; empty: no browser is remembered.
    RequestGuard(std::string token, int port, std::vector<std::string> hostNames, std::string sessionHost = {},
                 std::function<bool(std::string_view)> isRememberedBrowser = {});

    GuardVerdict check(const RequestFacts& request) const;
    // True when the request shows this launch's secret: the session cookie, or the token on
    // the start address. Host and Origin are not looked at: this says whose connection it is,
    // check() says whether the request is served.
    bool showsCredential(const RequestFacts& request) const;

    // The cookie's name carries the port: cookies ignore ports, and two launches on one machine
    // must not overwrite each other's secret.
    const std::string& cookieName() const { return cookieName_; }
    // The remembered browser's cookie (its port too, for the same reason).
    const std::string& rememberedCookieName() const { return rememberedCookieName_; }
    // The Set-Cookie value that gives a browser its remembered secret.
    std::string rememberedCookie(std::string_view secret) const;
    // True when the Host header names this server.
    bool isOwnHost(std::string_view hostHeader) const;
    // True when the Origin header is this server.
    bool isOwnOrigin(std::string_view origin) const;

private:
    bool hasValidCookie(const std::vector<std::string>& cookieHeaders) const;
    bool hasRememberedCookie(const std::vector<std::string>& cookieHeaders) const;
    bool presents(const std::vector<std::string>& cookieHeaders, const std::string& name) const;

    std::string token_;
    int port_;
    std::vector<std::string> hostNames_;
    std::string sessionHost_;
    std::string cookieName_;
    std::string rememberedCookieName_;
    std::function<bool(std::string_view)> isRememberedBrowser_;
};

// The value of every cookie called `name` in a Cookie header ("a=1; b=2").
std::vector<std::string_view> cookieValues(std::string_view header, std::string_view name);

}  // namespace host::web
