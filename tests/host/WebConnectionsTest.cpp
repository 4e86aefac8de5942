// Many connections at once. A kept-alive connection (a page's fetches, its event stream) keeps
// a server thread for as long as it stays open, so the host must serve more open connections
// than a handful of pages make, each of them without waiting for another one to close.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "WebHostHarness.h"

namespace {

using webtest::RawConnection;
using webtest::statusOf;
using webtest::WebHostHarness;

TEST(WebConnectionsTest, FortyOpenConnectionsAreAllServedWhileTheyStayOpen) {
    WebHostHarness server("connections");
    ASSERT_EQ(server.startError(), "");
    const std::string request = "GET /api/render HTTP/1.1\r\nHost: " + server.hostHeader() +
                                "\r\nCookie: " + server.cookie() + "\r\n\r\n";
    constexpr int kOpen = 40;
    std::vector<std::unique_ptr<RawConnection>> open;
    for (int i = 0; i < kOpen; ++i) {
        open.push_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(open.back()->connected());
        open.back()->send(request);
        ASSERT_EQ(statusOf(open.back()->receive()), 200) << "connection " << i << " was not served";
    }
    // Every one of them is still open and still served: none had to close for the others.
    for (int i = 0; i < kOpen; ++i) {
        open[static_cast<std::size_t>(i)]->send(request);
        EXPECT_EQ(statusOf(open[static_cast<std::size_t>(i)]->receive()), 200) << "connection " << i;
    }
}

}  // namespace
