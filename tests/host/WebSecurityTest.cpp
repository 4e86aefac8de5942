// The web host's edges: every refusal comes with the right status, leaks nothing, and leaves
// the app running.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "WebHostHarness.h"

namespace {

using webtest::RawConnection;
using webtest::statusOf;
using webtest::WebHostHarness;

// One server is started for the whole suite and shared by every test in this class, so whatever
// one test does to the app is still there for the next. That is why the tests that send bad input
// also call expectAppStillRunning: a failure there belongs to the test that caused it and does not
// surface later as a puzzle elsewhere.
class WebSecurityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new WebHostHarness("security");
        ASSERT_EQ(server->startError(), "");
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    // The app still answers and still takes events after whatever a test threw at it.
    static void expectAppStillRunning() {
        // A new client for each check, so the state of the connection a test has just misused
        // cannot decide the result. A failed ASSERT below leaves only this helper; the calling
        // test goes on to its next line.
        auto client = server->client();
        auto render = client.Get("/api/render");
        ASSERT_TRUE(render) << "the server stopped answering";
        ASSERT_EQ(render->status, 200);
        const auto snapshot = nlohmann::json::parse(render->body);
        EXPECT_TRUE(snapshot["tree"]["window"].is_object());
    }

    // Owned by the suite: made in SetUpTestSuite and deleted in TearDownTestSuite. Tests borrow it
    // and must not delete or replace it.
    static WebHostHarness* server;
};

WebHostHarness* WebSecurityTest::server = nullptr;

// Walks the sign-in in order: the printed address, the redirect, the cookie, then an ordinary
// visit by a client that already has the cookie. It relies on stranger() sending no cookie and
// following no redirect, otherwise the 303 would never be seen.
TEST_F(WebSecurityTest, StartAddressTradesTheTokenForAStrictCookie) {
    auto client = server->stranger();
    const std::string start = "/?token=" + server->token();
    // The printed address names 127.0.0.1: no cookie there, the browser goes on to the
    // launch's own name, which gets the cookie.
    auto printed = client.Get(start.c_str());
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->status, 303);
    const std::string ownName = server->sessionHost() + ":" + std::to_string(server->port());
    // The path and the token must survive the redirect unchanged, because the second request signs
    // in with that same token.
    EXPECT_EQ(printed->get_header_value("Location"), "http://" + ownName + start);
    EXPECT_FALSE(printed->has_header("Set-Cookie"));
    // One redirect in all: the launch's own name answers with the page and the cookie, and
    // that answer is never kept.
    auto answer = client.Get(start.c_str(), {{"Host", ownName}});
    // Only the Host header differs from the first request. The connection goes to the same place,
    // so the launch's own name never has to resolve on the machine running the test.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_FALSE(answer->has_header("Location"));
    EXPECT_NE(answer->body.find("<html"), std::string::npos);
    EXPECT_EQ(answer->get_header_value("Cache-Control"), "no-store");
    const std::string cookie = answer->get_header_value("Set-Cookie");
    // Compared as a whole, so dropping, adding or reordering an attribute fails here. HttpOnly
    // keeps the cookie from page scripts, and SameSite=Strict keeps browsers from sending it with
    // requests that other sites start.
    EXPECT_EQ(cookie, server->cookie() + "; Path=/; HttpOnly; SameSite=Strict");

    auto page = server->client().Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->get_header_value("Content-Type").find("text/html"), std::string::npos);
    EXPECT_NE(page->body.find("/app.mjs"), std::string::npos);
    const std::string policy = page->get_header_value("Content-Security-Policy");
    EXPECT_NE(policy.find("script-src 'self'"), std::string::npos);
    // Searched for in the whole header, so the word may not appear for styles or any other
    // directive either.
    EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos);
    EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff");
}

// The table separates two refusals: 401 when no credential is offered at all, 403 when one is
// offered and not accepted. In the last row the token is the right one, yet on an API path it
// still does not count.
TEST_F(WebSecurityTest, RequestsWithoutTheTokenAreRefused) {
    struct Case {
        std::string method;
        std::string path;
        httplib::Headers headers;
        int status;
    };
    // The name carries the port: on port 8080 this would be lendrobe_8080= followed by 64
    // characters.
    const std::string wrongCookie = "lendrobe_" + std::to_string(server->port()) + "=" + std::string(64, '0');
    const Case cases[] = {
        {"GET", "/", {}, 401},
        {"GET", "/app.mjs", {}, 401},
        {"GET", "/api/render", {}, 401},
        {"GET", "/api/stream", {}, 401},
        {"GET", "/image?id=asset:dot", {}, 401},
        {"POST", "/api/event", {}, 401},
        {"GET", "/api/render", {{"Cookie", wrongCookie}}, 403},
        {"GET", "/?token=" + std::string(64, '0'), {}, 403},
        {"GET", "/api/render?token=" + server->token(), {}, 403},
    };
    for (const auto& c : cases) {
        auto client = server->stranger();
        // Any method other than GET is sent as a POST with a small event body, so a row with a
        // third method would need a branch of its own.
        auto answer = c.method == "GET" ? client.Get(c.path.c_str(), c.headers)
                                        : client.Post(c.path.c_str(), c.headers, R"({"type":"back"})", "application/json");
        ASSERT_TRUE(answer) << c.method << " " << c.path;
        EXPECT_EQ(answer->status, c.status) << c.method << " " << c.path;
        EXPECT_EQ(answer->body.find("\"tree\""), std::string::npos) << "no screen leaks to " << c.path;
    }
    expectAppStillRunning();
}

// The client holds the session cookie, so a 403 here can come only from the Host or Origin header
// and not from a missing sign-in.
TEST_F(WebSecurityTest, HostAndOriginMustBeThisServer) {
    auto client = server->client();
    const std::string port = std::to_string(server->port());
    struct Case {
        httplib::Headers headers;
        int status;
    };
    const Case cases[] = {
        {{{"Host", "evil.example:" + port}}, 403},
        {{{"Host", "127.0.0.1:1"}}, 403},
        {{{"Host", "localhost:" + port}}, 200},
        {{{"Origin", "http://evil.example"}}, 403},
        {{{"Origin", "null"}}, 403},
        {{{"Origin", "http://127.0.0.1:" + port}}, 200},
        {{{"Origin", "http://localhost:" + port}}, 200},
    };
    for (const auto& c : cases) {
        auto answer = client.Post("/api/event", c.headers, R"({"type":"tap","view":1})", "application/json");
        ASSERT_TRUE(answer);
        // 200 here means "past the guard": the event itself may still be refused by the app.
        if (c.status == 200) {
            // An accepted localhost row may well answer 409 because the app refuses the tap, and
            // it still passes: only 401 and 403 would mean that the guard stopped it.
            EXPECT_NE(answer->status, 403) << ::testing::PrintToString(c.headers);
            EXPECT_NE(answer->status, 401);
        } else {
            EXPECT_EQ(answer->status, c.status) << ::testing::PrintToString(c.headers);
        }
    }

    // Written by hand because the HTTP client adds a Host header itself when none is given.
    RawConnection noHost(server->port());
    ASSERT_TRUE(noHost.connected());
    noHost.send("GET /api/render HTTP/1.1\r\nCookie: " + server->cookie() + "\r\n\r\n");
    EXPECT_EQ(statusOf(noHost.receive()), 400);

    // The valid host comes first, so a server that looked at the first header alone would let this
    // request through.
    RawConnection twoHosts(server->port());
    twoHosts.send("GET /api/render HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nHost: evil.example\r\nCookie: " +
                  server->cookie() + "\r\n\r\n");
    EXPECT_EQ(statusOf(twoHosts.receive()), 400);
    expectAppStillRunning();
}

// Asked with a valid cookie, so the answers come from the routing and are not a 401 that would
// hide it. Status alone is not enough: the body is also searched for text that would show a file's
// contents had come back, such as the "root:" that begins a usual passwd file.
TEST_F(WebSecurityTest, UnknownRoutesAndPathTricksFindNothing) {
    const std::string paths[] = {
        "/nothing",
        "/api",
        "/api/nothing",
        "/index.html/",
        "/../resources/search.json",
        "/%2e%2e/%2e%2e/etc/passwd",
        "/..%2f..%2fetc%2fpasswd",
        "//etc/passwd",
        "/fonts/..%2f..%2fsearch.json",
        "/fonts/system.ttf/../../search.json",
        "/sample-photos/..%2fMain.storyboard.json",
        "/sample-photos/%2e%2e",
        "/web/app.mjs",
        "/search.json",
        "/Main.storyboard.json",
        "/image?id=asset:../search.json",
        "/image?id=asset:%2e%2e%2fsearch.json",
        "/image?id=px:0000",
        "/image?id=file:///etc/passwd",
        "/image",
    };
    auto client = server->client();
    for (const auto& path : paths) {
        auto answer = client.Get(path.c_str());
        ASSERT_TRUE(answer) << path;
        EXPECT_TRUE(answer->status == 404 || answer->status == 400) << path << " answered " << answer->status;
        EXPECT_EQ(answer->body.find("root:"), std::string::npos) << path;
        EXPECT_EQ(answer->body.find("scenes"), std::string::npos) << path;
    }
    auto wrongMethod = client.Post("/api/render", "{}", "application/json");
    ASSERT_TRUE(wrongMethod);
    // A known path with the wrong method is answered like an unknown one, with 404 and not 405.
    EXPECT_EQ(wrongMethod->status, 404);
    expectAppStillRunning();
}

TEST_F(WebSecurityTest, BodiesAreBounded) {
    auto client = server->client();
    // The text alone is as long as the limit, so the JSON around it takes the body over.
    const std::string bigEvent = R"({"type":"typeText","view":1,"text":")" + std::string(host::WebHost::kEventBodyLimit, 'x') + "\"}";
    auto answer = client.Post("/api/event", bigEvent, "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 413);

    // A photo announced at 26 MiB is refused before its body is read.
    RawConnection huge(server->port());
    // Announces 27262976 bytes and sends two. A server that waited for the rest before judging the
    // size would not answer here.
    huge.send("POST /api/photo HTTP/1.1\r\nHost: " + server->hostHeader() + "\r\nCookie: " + server->cookie() +
              "\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(26 * 1024 * 1024) + "\r\n\r\n\xFF\xD8");
    EXPECT_EQ(statusOf(huge.receive()), 413);

    RawConnection lying(server->port());
    // The length is too large for a 64-bit integer, and it must still count as too big, not wrap
    // round or read as zero.
    lying.send("POST /api/event HTTP/1.1\r\nHost: " + server->hostHeader() + "\r\nCookie: " + server->cookie() +
               "\r\nContent-Length: 99999999999999999999999\r\n\r\n");
    EXPECT_EQ(statusOf(lying.receive()), 413);

    // Chunked bodies carry no length up front: the route checks what arrived.
    RawConnection chunked(server->port());
    const std::string chunk(host::WebHost::kEventBodyLimit + 1, 'x');
    std::ostringstream hex;
    // Chunk sizes are written in hexadecimal: a chunk of 65537 bytes would be announced as 10001.
    hex << std::hex << chunk.size();
    chunked.send("POST /api/event HTTP/1.1\r\nHost: " + server->hostHeader() + "\r\nCookie: " + server->cookie() +
                 "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + hex.str() + "\r\n" + chunk +
                 "\r\n0\r\n\r\n");
    EXPECT_EQ(statusOf(chunked.receive()), 413);
    expectAppStillRunning();
}

// Two kinds of refusal: 400 for a body that is not a valid event, 409 for a well-formed event the
// app turns down. The version read first is compared with the one in the 409 answer to show that
// nothing moved in between.
TEST_F(WebSecurityTest, MalformedEventsAreRefusedAndChangeNothing) {
    auto client = server->client();
    auto before = client.Get("/api/render");
    ASSERT_TRUE(before);
    const auto version = nlohmann::json::parse(before->body)["version"];

    // The last body is given its length explicitly; built from the bare literal it would stop at
    // the null byte and repeat the empty first row.
    const std::string bodies[] = {"", "{", "[1,2]", R"({"type":"tap"})", R"({"type":"fly","view":1})",
                                  R"({"type":"tap","view":"1; rm -rf /"})", std::string("\x00\x01", 2)};
    for (const auto& body : bodies) {
        auto answer = client.Post("/api/event", body, "application/json");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 400) << body;
        // Parsing without exceptions turns a body that is not JSON into a discarded value, which
        // fails the is_object check and prints the body.
        const auto json = nlohmann::json::parse(answer->body, nullptr, false);
        ASSERT_TRUE(json.is_object()) << answer->body;
        EXPECT_EQ(json["ok"], false);
        EXPECT_FALSE(json["error"].get<std::string>().empty());
    }
    // A view that is not on screen: refused by the app, with the screen as it is.
    auto missing = client.Post("/api/event", R"({"type":"tap","view":987654321})", "application/json");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 409);
    const auto refused = nlohmann::json::parse(missing->body);
    EXPECT_EQ(refused["ok"], false);
    EXPECT_NE(refused["error"].get<std::string>().find("987654321"), std::string::npos);
    EXPECT_EQ(refused["render"]["version"], version) << "a refused event changes nothing";
    expectAppStillRunning();
}

TEST_F(WebSecurityTest, AnAbandonedRequestDoesNotStallTheApp) {
    // Headers promise a body that never comes; the worker waits for it alone.
    RawConnection abandoned(server->port());
    // One byte of the promised 100 is sent, so the server is left waiting for 99. Both raw
    // connections stay in scope to the end of the test, so the checks below run while they hang.
    abandoned.send("POST /api/event HTTP/1.1\r\nHost: " + server->hostHeader() + "\r\nCookie: " +
                   server->cookie() + "\r\nContent-Length: 100\r\n\r\n{");
    RawConnection silent(server->port());
    silent.send("GET /api/ren");
    expectAppStillRunning();
    auto client = server->client();
    auto answer = client.Post("/api/event", R"({"type":"back"})", "application/json");
    ASSERT_TRUE(answer);
    // A 409 is the app's own refusal, so the event did get through to it past the two stalled
    // connections.
    EXPECT_EQ(answer->status, 409) << "the test app has no back button at its root: " << answer->body;
}

}  // namespace

namespace {

// Stands outside the fixture because it needs a host of its own, which must still be running when
// the second bind is tried. Port sharing works only if both sockets ask for it, so the first one
// not asking is enough to make the bind fail.
TEST(WebHostPortTest, ASecondServerCannotShareTheSamePort) {
    WebHostHarness first("port-first");
    ASSERT_EQ(first.startError(), "");
    // The library's own defaults ask to share the port (SO_REUSEPORT); the host does not
    // offer it, so a second launch on the same port fails instead of taking half its requests.
    httplib::Server second;
    EXPECT_FALSE(second.bind_to_port("127.0.0.1", first.port()));
}

}  // namespace
