// The relay of a person's event stream, against a loopback server of the test's own: once the
// app's stream has ended, stopping the relay touches no other socket of the gateway.

#include "host/neighbours/ChildForwarding.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

namespace host::neighbours {
namespace {

// A listening loopback socket on a free port.
struct Listener {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port = 0;
    Listener() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd, 1) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
    }
    ~Listener() { ::close(fd); }
};

// Reads until the peer closes its end (or fails): what it sent.
std::string readToEnd(int fd) {
    std::string got;
    std::array<char, 4096> chunk;
    for (ssize_t n; (n = ::recv(fd, chunk.data(), chunk.size(), 0)) > 0;) got.append(chunk.data(), static_cast<std::size_t>(n));
    return got;
}

// Whether a byte still goes each way through a pair of connected sockets.
bool stillConnected(const std::array<int, 2>& pair) {
    for (const auto& [from, to] : {std::pair{pair[0], pair[1]}, std::pair{pair[1], pair[0]}}) {
        char byte = 'x';
        if (::send(from, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) return false;
        if (::recv(to, &byte, 1, MSG_DONTWAIT) != 1) return false;
    }
    return true;
}

TEST(StreamRelay, StoppingAfterTheStreamEndedLeavesASocketGivenItsNumberAlone) {
    Listener listener;
    ASSERT_GT(listener.port, 0);
    StreamRelay relay(listener.port, "token", [](std::string) {});
    const int app = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(app, 0);
    // The app refuses the stream; the relay gives up and closes its socket, which this end sees
    // as the end of what it sends.
    std::string request;
    std::array<char, 4096> chunk;
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(app, chunk.data(), chunk.size(), 0);
        ASSERT_GT(n, 0);
        request.append(chunk.data(), static_cast<std::size_t>(n));
    }
    const std::string refusal = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    ASSERT_EQ(::send(app, refusal.data(), refusal.size(), MSG_NOSIGNAL), static_cast<ssize_t>(refusal.size()));
    EXPECT_EQ(readToEnd(app), "");
    ::close(app);

    // New sockets take the lowest free numbers, the relay's among them.
    std::vector<std::array<int, 2>> pairs(16);
    for (auto& pair : pairs) ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair.data()), 0);
    relay.stop();
    for (const auto& pair : pairs) {
        EXPECT_TRUE(stillConnected(pair)) << "sockets " << pair[0] << " and " << pair[1];
        ::close(pair[0]);
        ::close(pair[1]);
    }
}

}  // namespace
}  // namespace host::neighbours
