// The HTTP server on its own: targets, the head limit at its edge, and its life cycle.

#include <gtest/gtest.h>

#include "WebHostHarness.h"
#include "host/web/HttpServer.h"
#include "host/web/HttpTarget.h"

namespace {

using host::web::HttpRequest;
using host::web::HttpResponse;
using host::web::HttpServer;
using host::web::HttpServerLimits;
using webtest::RawConnection;
using webtest::statusOf;

// Decoding does not tidy the path: "/%2e%2e%2Fetc" comes out as "/../etc" with its dots in place.
// In a query an empty part between two "&" is dropped, a name without "=" gets an empty value, and
// a repeated name keeps all its values in order.
TEST(HttpTargetTest, PathsAndQueriesAreDecoded) {
    struct Case {
        std::string target;
        std::string path;
        std::multimap<std::string, std::string> params;
    };
    const Case cases[] = {
        {"/", "/", {}},
        {"/a%20b/c+d", "/a b/c+d", {}},  // '+' is a space only in a query
        {"/%2e%2e%2Fetc", "/../etc", {}},
        {"/bad%zz%4", "/bad%zz%4", {}},  // not an escape: kept as sent
        {"/image?id=px%3Aab&format=png", "/image", {{"id", "px:ab"}, {"format", "png"}}},
        {"/?token=a+b&&flag&x=", "/", {{"token", "a b"}, {"flag", ""}, {"x", ""}}},
        {"/?a=1&a=2", "/", {{"a", "1"}, {"a", "2"}}},
    };
    for (const auto& c : cases) {
        std::string path;
        std::multimap<std::string, std::string> params;
        host::web::splitTarget(c.target, path, params);
        EXPECT_EQ(path, c.path) << c.target;
        EXPECT_EQ(params, c.params) << c.target;
    }
}

// The server is bound but not started, so that a test can call stop before start. Port 0 lets the
// system pick a free port, which the tests read back with port().
class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<HttpServer>(HttpServerLimits{});
        server->Get("/hello", [](const HttpRequest& request, HttpResponse& response) {
            response.set_content("hello " + request.get_param_value("name"), "text/plain");
        });
        std::string error;
        ASSERT_TRUE(server->bind("127.0.0.1", 0, error)) << error;
    }
    std::unique_ptr<HttpServer> server;
};

TEST_F(HttpServerTest, HeadsUpTo16KiBAreServedAndLargerOnesRefused) {
    server->start();
    const std::string start = "GET /hello?name=x HTTP/1.1\r\nHost: h\r\nX-Fill: ";
    const std::size_t limit = HttpServerLimits::kHeadLimit;
    // The head counts through its closing blank line.
    const std::size_t fillToLimit = limit - start.size() - 4;
    struct Case {
        std::size_t fill;
        int status;
    };
    for (const Case c : {Case{fillToLimit - 1, 200}, Case{fillToLimit, 200}, Case{fillToLimit + 1, 431}}) {
        // Each head gets its own connection, so a refusal cannot disturb the next case.
        RawConnection connection(server->port());
        connection.send(start + std::string(c.fill, 'a') + "\r\n\r\n");
        EXPECT_EQ(statusOf(connection.receive()), c.status) << "head of " << start.size() + c.fill + 4 << " bytes";
    }
}

TEST_F(HttpServerTest, RequestsOnOneConnectionAreAnsweredInOrder) {
    server->start();
    RawConnection connection(server->port());
    // Both requests go out in one send, before any answer has been read.
    connection.send("GET /hello?name=one HTTP/1.1\r\nHost: h\r\n\r\nGET /hello?name=two HTTP/1.1\r\nHost: h\r\n\r\n");
    std::string answers = connection.receive();
    // One receive may return with just the first answer, so a second one fetches the rest.
    if (answers.find("hello two") == std::string::npos) answers += connection.receive();
    const auto one = answers.find("hello one");
    const auto two = answers.find("hello two");
    ASSERT_NE(one, std::string::npos) << answers;
    ASSERT_NE(two, std::string::npos) << answers;
    EXPECT_LT(one, two);
}

TEST_F(HttpServerTest, AStopBeforeStartIsHonoured) {
    // The port is noted first, to try a connection once the server has been stopped.
    const int port = server->port();
    server->stop();
    server->start();  // does nothing: the server was told to stop
    RawConnection connection(port);
    EXPECT_FALSE(connection.connected());
}

}  // namespace
