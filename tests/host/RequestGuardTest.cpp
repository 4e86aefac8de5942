/*
 * Checks how the web host decides whether a request may come in, without a server: a test fills a
 * RequestFacts by hand and reads the GuardVerdict that check() returns. The verdict allows, admits
 * with a new session cookie, redirects or refuses. Most tests start from a request that passes,
 * built by request(), and change one fact at a time, so a refusal can be put down to that fact. In
 * the refusals, 401 means that no credential was shown and 403 that something shown was wrong. The
 * last tests cover the helpers beneath the guard, for tokens and host names.
 */
#include <gtest/gtest.h>

#include "host/web/AccessToken.h"
#include "host/web/HostNames.h"
#include "host/web/RequestGuard.h"

namespace {

using host::web::GuardVerdict;
using host::web::RequestFacts;
using host::web::RequestGuard;

const std::string kToken(64, 'a');

// Built without a launch name and without a check for remembered browsers. Such a guard admits on
// loopback names directly, with no redirect, and never asks to remember anyone.
RequestGuard loopbackGuard() { return RequestGuard(kToken, 8080, host::web::allowedHostNames("127.0.0.1")); }

// A request the loopback guard allows: own host, right cookie, no Origin and no token. Tests that
// need the token path clear the cookies first, so that the token alone decides.
RequestFacts request(std::string path = "/api/render") {
    RequestFacts facts;
    facts.method = "GET";
    facts.path = std::move(path);
    facts.host = "127.0.0.1:8080";
    facts.cookies = {"lendrobe_8080=" + kToken};
    return facts;
}

TEST(RequestGuardTest, HostHeaderMustNameThisServer) {
    struct Case {
        std::optional<std::string> host;
        int status;  // 200: allowed
    };
    const Case cases[] = {
        {"127.0.0.1:8080", 200},
        {"localhost:8080", 200},
        {"LOCALHOST:8080", 200},
        {"[::1]:8080", 200},
        {"127.0.0.1", 403},          // default port 80 is not ours
        {"127.0.0.1:8081", 403},
        {"evil.example:8080", 403},  // DNS rebinding
        {"localhost.:8080", 403},
        {"127.0.0.1:8080.evil", 403},
        {"", 403},
        {std::nullopt, 400},
    };
    const RequestGuard guard = loopbackGuard();
    for (const auto& c : cases) {
        RequestFacts facts = request();
        facts.host = c.host;
        const GuardVerdict verdict = guard.check(facts);
        EXPECT_EQ(verdict.status, c.status) << (c.host ? *c.host : "(no Host)");
        // The kind is checked beside the status because an admit verdict carries 200 too.
        EXPECT_EQ(verdict.kind == GuardVerdict::Kind::allow, c.status == 200) << (c.host ? *c.host : "(no Host)");
    }
}

TEST(RequestGuardTest, OriginWhenPresentMustBeThisServer) {
    struct Case {
        std::string origin;
        bool allowed;
    };
    // Scheme, host and port must all match. "null" is what browsers send for an opaque origin,
    // such as a sandboxed frame. An empty Origin is refused, unlike one that is absent.
    const Case cases[] = {
        {"http://127.0.0.1:8080", true},
        {"http://localhost:8080", true},
        {"https://127.0.0.1:8080", false},
        {"http://127.0.0.1:9999", false},
        {"http://evil.example", false},
        {"null", false},
        {"", false},
    };
    const RequestGuard guard = loopbackGuard();
    for (const auto& c : cases) {
        RequestFacts facts = request();
        facts.origin = c.origin;
        EXPECT_EQ(guard.check(facts).kind == GuardVerdict::Kind::allow, c.allowed) << c.origin;
    }
    EXPECT_EQ(guard.check(request()).kind, GuardVerdict::Kind::allow) << "no Origin at all is a same-origin GET";
}

TEST(RequestGuardTest, TokenBecomesAStrictHttpOnlyCookieOnlyOnTheStartAddress) {
    const RequestGuard guard = loopbackGuard();
    RequestFacts start = request("/");
    start.cookies.clear();
    start.token = kToken;
    const GuardVerdict verdict = guard.check(start);
    ASSERT_EQ(verdict.kind, GuardVerdict::Kind::admit);
    EXPECT_EQ(verdict.status, 200);
    // There is no Max-Age, so the browser keeps this cookie only for its own session; the token it
    // carries is no use to a later launch anyway.
    EXPECT_EQ(verdict.setCookie, "lendrobe_8080=" + kToken + "; Path=/; HttpOnly; SameSite=Strict");

    // Each variant is a fresh copy of `start` with one thing changed: the token, the path, then
    // the method.
    RequestFacts wrong = start;
    wrong.token = std::string(64, 'b');
    EXPECT_EQ(guard.check(wrong).status, 403);
    RequestFacts elsewhere = start;
    elsewhere.path = "/api/render";
    EXPECT_EQ(guard.check(elsewhere).status, 403);
    RequestFacts posted = start;
    posted.method = "POST";
    EXPECT_EQ(guard.check(posted).status, 403);
}

TEST(RequestGuardTest, OnLoopbackNamesTheCookieIsSetOnlyForTheLaunchsOwnName) {
    // Cookies ignore ports: one set for 127.0.0.1 or localhost would reach every other server
    // there. The start address sends the browser on to the launch's own name instead.
    const std::string session = "lendrobe-0123456789abcdef0123456789abcdef.localhost";
    // The fourth argument is the launch's own name. With it, a token shown on another loopback
    // name leads to a redirect instead of a cookie.
    const RequestGuard guard(kToken, 8080, host::web::allowedHostNames("127.0.0.1"), session);
    struct Case {
        std::string host;
        bool setsCookie;
    };
    const Case cases[] = {
        {"127.0.0.1:8080", false},
        {"localhost:8080", false},
        {"[::1]:8080", false},
        {session + ":8080", true},
        {"LENDROBE-0123456789ABCDEF0123456789ABCDEF.localhost:8080", true},
    };
    for (const auto& c : cases) {
        RequestFacts start = request("/");
        start.host = c.host;
        start.cookies.clear();
        start.token = kToken;
        const GuardVerdict verdict = guard.check(start);
        if (c.setsCookie) {
            ASSERT_EQ(verdict.kind, GuardVerdict::Kind::admit) << c.host;
            EXPECT_EQ(verdict.setCookie, "lendrobe_8080=" + kToken + "; Path=/; HttpOnly; SameSite=Strict");
        } else {
            ASSERT_EQ(verdict.kind, GuardVerdict::Kind::redirect) << c.host;
            // The token travels along in the address because the browser holds no cookie for the
            // new name yet and has to be admitted there.
            EXPECT_EQ(verdict.location, "http://" + session + ":8080/?token=" + kToken) << c.host;
            EXPECT_EQ(verdict.setCookie, "") << c.host;
        }
    }
    // Another name under localhost is not this launch's.
    RequestFacts other = request();
    other.host = "lendrobe-ffff.localhost:8080";
    EXPECT_EQ(guard.check(other).status, 403);
    RequestFacts own = request();
    own.host = session + ":8080";
    EXPECT_EQ(guard.check(own).kind, GuardVerdict::Kind::allow);
}

TEST(RequestGuardTest, EveryOtherRequestNeedsTheCookie) {
    struct Case {
        std::vector<std::string> cookies;
        int status;
    };
    // Each string is one Cookie header, which may hold several cookies. A stale one in front must
    // not hide the right one behind it, so the search cannot stop at the first match by name. With
    // no cookie of this name the answer is 401; with a wrong or empty value it is 403.
    const Case cases[] = {
        {{"lendrobe_8080=" + kToken}, 200},
        {{"theme=dark; lendrobe_8080=" + kToken + "; x=1"}, 200},
        {{"lendrobe_8080=stale", "lendrobe_8080=" + kToken}, 200},
        {{}, 401},
        {{"theme=dark"}, 401},
        {{"lendrobe_9090=" + kToken}, 401},  // another launch's cookie
        {{"lendrobe_8080=" + kToken.substr(1)}, 403},
        {{"lendrobe_8080="}, 403},
    };
    const RequestGuard guard = loopbackGuard();
    for (const auto& c : cases) {
        RequestFacts facts = request();
        facts.cookies = c.cookies;
        EXPECT_EQ(guard.check(facts).status, c.status) << ::testing::PrintToString(c.cookies);
    }
}

// Whose connection it is: only the launch's own secret makes it the person's (and so keeps its
// slot when other local programs crowd the address).
TEST(RequestGuardTest, OnlyTheLaunchsSecretShowsTheCredential) {
    // Differs from the token in the last character only, so a comparison that stops early would
    // take it.
    std::string almost = kToken;
    almost.back() = 'b';
    struct Case {
        const char* what;
        std::string method;
        std::string path;
        std::vector<std::string> cookies;
        std::optional<std::string> token;
        bool shown;
    } cases[] = {
        {"the cookie", "GET", "/api/render", {"lendrobe_8080=" + kToken}, std::nullopt, true},
        {"the cookie among others", "POST", "/api/event", {"a=1; lendrobe_8080=" + kToken + "; b=2"}, std::nullopt, true},
        {"a cookie almost right", "GET", "/api/render", {"lendrobe_8080=" + almost}, std::nullopt, false},
        {"the token under another port's name", "GET", "/api/render", {"lendrobe_8081=" + kToken}, std::nullopt, false},
        {"the token cut short", "GET", "/api/render", {"lendrobe_8080=" + kToken.substr(1)}, std::nullopt, false},
        {"no cookie", "GET", "/api/render", {}, std::nullopt, false},
        {"the token on the start address", "GET", "/", {}, kToken, true},
        {"the token elsewhere", "GET", "/api/render", {}, kToken, false},
        {"the token in a POST", "POST", "/", {}, kToken, false},
        {"a token almost right, with the cookie", "GET", "/", {"lendrobe_8080=" + kToken}, almost, false},
    };
    // In the table's last case a wrong token outweighs a right cookie: on the start address a
    // token that is given decides by itself. Elsewhere, or in a POST, even the right token shows
    // nothing.
    const RequestGuard guard = loopbackGuard();
    for (const auto& c : cases) {
        RequestFacts facts = request(c.path);
        facts.method = c.method;
        facts.cookies = c.cookies;
        facts.token = c.token;
        EXPECT_EQ(guard.showsCredential(facts), c.shown) << c.what;
    }
}

// A remembered browser's cookie lets it in without this launch's token; the start address gives
// one to a browser that has none; an earlier launch's token is no refusal for a known browser.
TEST(RequestGuardTest, ARememberedBrowserComesInWithItsOwnCookie) {
    // Stands in for the stored list in the guard's callback. The lambda holds it by reference, so
    // it has to be declared before the guard and outlive it.
    const std::string known(64, 'k');
    const RequestGuard guard(kToken, 8080, host::web::allowedHostNames("127.0.0.1"), "lendrobe-test.localhost",
                             [&](std::string_view secret) { return secret == known; });
    const std::string stale(64, 's');
    struct Case {
        const char* what;
        std::string path;
        std::vector<std::string> cookies;
        std::optional<std::string> token;
        GuardVerdict::Kind kind;
        int status;
        bool rememberBrowser;
    } cases[] = {
        {"the remembered cookie alone", "/api/render", {"lendrobe_browser_8080=" + known}, std::nullopt,
         GuardVerdict::Kind::allow, 200, false},
        {"beside an earlier launch's session cookie", "/api/event",
         {"lendrobe_8080=" + stale + "; lendrobe_browser_8080=" + known}, std::nullopt, GuardVerdict::Kind::allow, 200,
         false},
        {"a cookie nobody remembers", "/api/render", {"lendrobe_browser_8080=" + stale}, std::nullopt,
         GuardVerdict::Kind::refuse, 403, false},
        {"under another port's name", "/api/render", {"lendrobe_browser_8081=" + known}, std::nullopt,
         GuardVerdict::Kind::refuse, 401, false},
        {"the token, first time", "/", {}, kToken, GuardVerdict::Kind::admit, 200, true},
        {"the token, remembered already", "/", {"lendrobe_browser_8080=" + known}, kToken, GuardVerdict::Kind::admit,
         200, false},
        {"an earlier token, remembered", "/", {"lendrobe_browser_8080=" + known}, stale, GuardVerdict::Kind::redirect,
         303, false},
        {"an earlier token, a stranger", "/", {}, stale, GuardVerdict::Kind::refuse, 403, false},
        {"an earlier token elsewhere, remembered", "/api/render", {"lendrobe_browser_8080=" + known}, stale,
         GuardVerdict::Kind::refuse, 403, false},
    };
    for (const auto& c : cases) {
        RequestFacts facts = request(c.path);
        // The host is the launch's own name, since on a loopback name the right token would give a
        // redirect to that name and not the admit verdict the table expects.
        facts.host = "lendrobe-test.localhost:8080";
        facts.cookies = c.cookies;
        facts.token = c.token;
        const GuardVerdict verdict = guard.check(facts);
        EXPECT_EQ(verdict.kind, c.kind) << c.what;
        EXPECT_EQ(verdict.status, c.status) << c.what;
        EXPECT_EQ(verdict.rememberBrowser, c.rememberBrowser) << c.what;
        if (verdict.kind == GuardVerdict::Kind::redirect) {
            // Back to the start address without the old token, where the remembered cookie is
            // enough. A redirect that kept the token would come back here again and again.
            EXPECT_EQ(verdict.location, "/") << c.what;
        }
    }
    // 31536000 seconds are 365 days. This is what lets the cookie outlive the launch, unlike the
    // session cookie.
    EXPECT_EQ(guard.rememberedCookie(known),
              "lendrobe_browser_8080=" + known + "; Path=/; Max-Age=31536000; HttpOnly; SameSite=Strict");
    // A guard that remembers nobody never asks for a browser to be remembered.
    RequestFacts start = request("/");
    start.cookies.clear();
    start.token = kToken;
    EXPECT_FALSE(loopbackGuard().check(start).rememberBrowser);
}

TEST(RequestGuardTest, ListenAddressAddsItsOwnName) {
    // The loopback names remain valid beside the listen address, while a neighbouring address does
    // not.
    const RequestGuard guard(kToken, 8080, host::web::allowedHostNames("192.168.7.20"));
    EXPECT_TRUE(guard.isOwnHost("192.168.7.20:8080"));
    EXPECT_TRUE(guard.isOwnHost("127.0.0.1:8080"));
    EXPECT_FALSE(guard.isOwnHost("192.168.7.21:8080"));
    // The address goes in without brackets, but a Host header or an Origin writes it with them, so
    // they have to be added before comparing.
    const RequestGuard ipv6(kToken, 8080, host::web::allowedHostNames("fd00::5"));
    EXPECT_TRUE(ipv6.isOwnHost("[fd00::5]:8080"));
    EXPECT_TRUE(ipv6.isOwnOrigin("http://[fd00::5]:8080"));
}

TEST(AccessTokenTest, TokensAreLongRandomHex) {
    const std::string a = host::web::makeAccessToken();
    const std::string b = host::web::makeAccessToken();
    // 64 hex digits are 32 bytes, or 256 bits.
    EXPECT_EQ(a.size(), 64u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
    EXPECT_TRUE(host::web::sameSecret(a, a));
    EXPECT_FALSE(host::web::sameSecret(a, b));
    // A secret cut short by one character is a prefix of the right one, so the lengths must be
    // compared as well.
    EXPECT_FALSE(host::web::sameSecret(a, a.substr(0, 63)));
}

TEST(HostNamesTest, LoopbackAndWildcardAddresses) {
    EXPECT_TRUE(host::web::isLoopbackAddress("127.0.0.1"));
    EXPECT_TRUE(host::web::isLoopbackAddress("127.3.2.1"));
    EXPECT_TRUE(host::web::isLoopbackAddress("::1"));
    EXPECT_TRUE(host::web::isLoopbackAddress("localhost"));
    EXPECT_FALSE(host::web::isLoopbackAddress("0.0.0.0"));
    EXPECT_FALSE(host::web::isLoopbackAddress("128.0.0.1"));
    EXPECT_TRUE(host::web::isWildcardAddress("0.0.0.0"));
    EXPECT_TRUE(host::web::isWildcardAddress("::"));
    // Brackets keep the colons of an IPv6 address apart from the one before the port. An IPv4
    // address needs none and comes back unchanged.
    EXPECT_EQ(host::web::urlHost("::1"), "[::1]");
    EXPECT_EQ(host::web::urlHost("10.1.2.3"), "10.1.2.3");
}

}  // namespace
