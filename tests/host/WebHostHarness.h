#pragma once

// Runs the test app behind a WebHost on a loopback port for HTTP tests: the Device and the
// host's main loop live on their own thread (the app's main thread); the test talks to it as a
// browser would, with httplib::Client.

#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "TestApp.h"
#include "host/Device.h"
#include "host/WebHost.h"
#include "tests/support/TempDir.h"

namespace webtest {

namespace fs = std::filesystem;

class WebHostHarness {
public:
    // `port`: 0 for any free one; another launch on the port of one that has stopped (a restart).
    explicit WebHostHarness(const std::string& testName, host::WebHostOptions options = {}, int port = 0) {
        // CTest runs each test in its own process, several at once: every process its own files.
        const std::string name = testName + "-" + std::to_string(::getpid());
        bundle_ = testapp::makeBundle("web-" + name);
        fs::create_directories(bundle_ / "SamplePhotos");
        fs::copy_file(fs::path(LENDROBE_SOURCE_DIR) / "resources/SamplePhotos/jeans-on-bed.jpg",
                      bundle_ / "SamplePhotos/jeans-on-bed.jpg");
        documents_ = testsupport::tempDirUntilExit("web-docs-" + name);
        options.port = port;
        options.webDirectory = fs::path(LENDROBE_SOURCE_DIR) / "web";
        options.bundleDirectory = bundle_;
        std::promise<std::string> started;
        auto ready = started.get_future();
        thread_ = std::thread([this, options, &started] {
            host::Device device(bundle_, documents_, {375, 667}, host::Device::Clock::real,
                                testapp::appMain);
            if (auto booted = device.boot(); !booted) {
                started.set_value("boot: " + booted.error);
                return;
            }
            host::WebHost webHost(device, options);
            std::string error;
            if (!webHost.start(error)) {
                started.set_value("start: " + error);
                return;
            }
            port_ = webHost.port();
            token_ = webHost.token();
            sessionHost_ = webHost.sessionHost();
            host_ = &webHost;
            started.set_value("");
            webHost.run();
            host_ = nullptr;
        });
        startError_ = ready.get();
    }

    ~WebHostHarness() {
        if (auto* running = host_.load()) running->requestStop();
        if (thread_.joinable()) thread_.join();
        fs::remove_all(bundle_);
        fs::remove_all(documents_);
    }

    WebHostHarness(const WebHostHarness&) = delete;
    WebHostHarness& operator=(const WebHostHarness&) = delete;

    const std::string& startError() const { return startError_; }
    int port() const { return port_; }
    const std::string& token() const { return token_; }
    const std::string& sessionHost() const { return sessionHost_; }
    std::string hostHeader() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string cookie() const { return "lendrobe_" + std::to_string(port_) + "=" + token_; }

    // A client that sends the session cookie with every request.
    httplib::Client client() const {
        httplib::Client client("127.0.0.1", port_);
        client.set_default_headers({{"Cookie", cookie()}});
        client.set_read_timeout(10, 0);
        return client;
    }
    // A client without the cookie.
    httplib::Client stranger() const {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(10, 0);
        return client;
    }

private:
    fs::path bundle_;
    fs::path documents_;
    std::thread thread_;
    std::string startError_;
    int port_ = 0;
    std::string token_;
    std::string sessionHost_;
    std::atomic<host::WebHost*> host_{nullptr};
};

}  // namespace webtest

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace webtest {

// A connection that sends exactly the bytes given (no client library fixing them up).
class RawConnection {
public:
    // `from`: the loopback address to connect from (127.0.0.2 is another client to the server).
    explicit RawConnection(int port, const char* from = nullptr) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (from) {
            sockaddr_in source{};
            source.sin_family = AF_INET;
            ::inet_pton(AF_INET, from, &source.sin_addr);
            ::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RawConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    // False when the server closed (or reset) the connection before taking all of it.
    bool send(const std::string& bytes) {
        std::size_t sent = 0;
        while (fd_ >= 0 && sent < bytes.size()) {
            const auto n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return fd_ >= 0;
    }
    // True when the server closed its side: the next read finds the end (or a reset) within
    // `timeoutMs`, after whatever bytes were still on their way.
    bool closedByServer(int timeoutMs = 5000) {
        char buffer[4096];
        pollfd poller{fd_, POLLIN, 0};
        while (fd_ >= 0 && ::poll(&poller, 1, timeoutMs) > 0) {
            const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return true;
            unexpected_.append(buffer, static_cast<std::size_t>(n));
        }
        return false;
    }
    // What closedByServer() read before the end.
    const std::string& unexpected() const { return unexpected_; }
    int fd() const { return fd_; }
    // Reads one response (headers and a Content-Length body), or what came before the server
    // closed, or before `timeoutMs` passed without a byte.
    std::string receive(int timeoutMs = 5000) {
        std::string out;
        char buffer[4096];
        pollfd poller{fd_, POLLIN, 0};
        while (fd_ >= 0 && !isComplete(out) && ::poll(&poller, 1, timeoutMs) > 0) {
            const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }

private:
    static bool isComplete(const std::string& response) {
        const auto end = response.find("\r\n\r\n");
        if (end == std::string::npos) return false;
        const auto length = response.find("Content-Length: ");
        if (length == std::string::npos || length > end) return true;
        const auto size = std::strtoul(response.c_str() + length + 16, nullptr, 10);
        return response.size() >= end + 4 + size;
    }

public:

private:
    int fd_ = -1;
    std::string unexpected_;
};

// The status code of a raw HTTP response ("HTTP/1.1 413 ..."), or 0.
inline int statusOf(const std::string& response) {
    if (response.rfind("HTTP/1.", 0) != 0 || response.size() < 12) return 0;
    return std::atoi(response.substr(9, 3).c_str());
}

}  // namespace webtest
