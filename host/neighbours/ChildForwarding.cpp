/*
 * Carries HTTP between the gateway and an app listening on loopback. forwardToApp() handles one
 * request on the caller's thread, over a connection made for it alone, and fills the response only
 * when the whole answer has been read. StreamRelay has a thread of its own that reads the app's
 * event stream and gives complete messages to publish_. Both present the cookie from appCookie()
 * to the app. In the relay, socketMutex_ guards stopping_ and the descriptor number through which
 * stop() wakes the thread.
 */
#include "host/neighbours/ChildForwarding.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>

namespace host::neighbours {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Headers that describe one connection, or that the gateway sets itself.
bool isOwnedByGateway(std::string_view name) {
    // Compared without case, as HTTP header names are: "cookie" is held back like "Cookie".
    static constexpr std::array<std::string_view, 11> kNames{
        "Host",    "Cookie",            "Origin",  "Connection", "Keep-Alive",          "Transfer-Encoding",
        "Upgrade", "Proxy-Connection", "TE",      "Trailer",    "Proxy-Authorization",
    };
    for (auto owned : kNames) {
        if (beast::iequals(name, owned)) return true;
    }
    return false;
}

// Of an app's answer, what concerns the app and its connection alone.
bool isKeptFromBrowser(std::string_view name) {
    // Transfer-Encoding and Content-Length describe how the app sent its body. The parser has
    // undone any chunking by the time the body is passed on, so they need not fit it.
    static constexpr std::array<std::string_view, 6> kNames{
        "Set-Cookie", "Location", "Connection", "Keep-Alive", "Transfer-Encoding", "Content-Length",
    };
    for (auto kept : kNames) {
        if (beast::iequals(name, kept)) return true;
    }
    return false;
}

void applyTimeouts(tcp::socket& socket) {
    timeval limit{};
    limit.tv_sec = kForwardTimeout.count();
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool connectToApp(tcp::socket& socket, int port) {
    beast::error_code error;
    socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)), error);
    if (error) return false;
    socket.set_option(tcp::no_delay(true), error);
    applyTimeouts(socket);
    return true;
}

// The port is part of the cookie's name: port 4100 gives a name ending in _4100, so apps on
// different ports do not share one.
std::string appCookie(int port, const std::string& token) { return "lendrobe_" + std::to_string(port) + "=" + token; }

}  // namespace

Forwarded forwardToApp(const web::HttpRequest& request, int port, const std::string& token,
                       web::HttpResponse& response) {
    asio::io_context io;
    tcp::socket socket(io);
    // Nothing has been sent at this point. After a cutOff further down, the app may already have
    // acted on the request, which matters to a caller that would try again.
    if (!connectToApp(socket, port)) return Forwarded::unreachable;

    http::request<http::string_body> outgoing;
    outgoing.method_string(request.method);
    outgoing.target(request.target);
    outgoing.version(11);
    for (const auto& [name, value] : request.headers) {
        if (!isOwnedByGateway(name) && !beast::iequals(name, "Content-Length")) outgoing.insert(name, value);
    }
    outgoing.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    outgoing.set(http::field::cookie, appCookie(port, token));
    outgoing.set(http::field::connection, "close");
    outgoing.body() = request.body;
    // Sets Content-Length from the body, so it must come after the body is in place; the incoming
    // value was left out above.
    outgoing.prepare_payload();

    beast::error_code error;
    http::write(socket, outgoing, error);
    if (error) return Forwarded::cutOff;
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // A longer body makes the read fail, which comes back as cutOff with `response` untouched.
    parser.body_limit(kForwardedAnswerLimit);
    http::read(socket, buffer, parser, error);
    if (error) return Forwarded::cutOff;

    auto& answer = parser.get();
    response.status = static_cast<int>(answer.result_int());
    response.headers.clear();
    for (const auto& field : answer) {
        if (!isKeptFromBrowser(field.name_string())) {
            response.headers.emplace(std::string(field.name_string()), std::string(field.value()));
        }
    }
    response.body = std::move(answer.body());
    socket.shutdown(tcp::socket::shutdown_both, error);
    return Forwarded::answered;
}

StreamRelay::StreamRelay(int port, std::string token, std::function<void(std::string)> publish)
    : publish_(std::move(publish)) {
    // publish_ is set before the thread starts. It is called on that thread, so it must not call
    // stop(), which would join the thread from within itself.
    thread_ = std::thread([this, port, token = std::move(token)]() mutable { run(port, std::move(token)); });
}

StreamRelay::~StreamRelay() { stop(); }

void StreamRelay::stop() {
    {
        // Only shuts the socket down and leaves the closing to run(). The lock ends before the
        // join, because run() needs it on its way out.
        std::lock_guard lock(socketMutex_);
        stopping_ = true;
        if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
    }
    if (thread_.joinable()) thread_.join();
}

bool StreamRelay::stopping() {
    std::lock_guard lock(socketMutex_);
    return stopping_;
}

void StreamRelay::run(int port, std::string token) {
    asio::io_context io;
    tcp::socket socket(io);
    beast::error_code error;
    socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)), error);
    if (error) return;
    {
        std::lock_guard lock(socketMutex_);
        // A stop() that came during the connect found no socket to shut down; its flag, read under
        // the same lock, ends the thread here.
        if (stopping_) return;
        socket_ = socket.native_handle();
    }
    // Closed under the lock on every way out, and forgotten, so that stop() cannot reach the
    // number once it is free for another socket.
    struct Forget {
        StreamRelay& relay;
        tcp::socket& socket;
        ~Forget() {
            std::lock_guard lock(relay.socketMutex_);
            relay.socket_ = -1;
            beast::error_code ignored;
            socket.close(ignored);
        }
    } forget{*this, socket};

    http::request<http::empty_body> outgoing{http::verb::get, "/api/stream", 11};
    outgoing.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    outgoing.set(http::field::cookie, appCookie(port, token));
    outgoing.set(http::field::accept, "text/event-stream");
    http::write(socket, outgoing, error);
    if (error) return;

    beast::flat_buffer buffer;
    http::response_parser<http::buffer_body> parser;
    // The stream may run on without end, so its total is not limited; the size of `pending` is
    // checked instead.
    parser.body_limit(boost::none);
    http::read_header(socket, buffer, parser, error);
    if (error || parser.get().result() != http::status::ok) return;

    std::string pending;
    std::array<char, 64 * 1024> chunk;
    while (!parser.is_done() && !stopping()) {
        parser.get().body().data = chunk.data();
        parser.get().body().size = chunk.size();
        // Some at a time: a whole read would wait for the stream's end.
        http::read_some(socket, buffer, parser, error);
        // need_buffer only says that `chunk` is full; the next round offers it empty again.
        if (error == http::error::need_buffer) error = {};
        if (error) return;
        // body().size is now the room left over: with 65500 of 65536 left, 36 bytes were read.
        pending.append(chunk.data(), chunk.size() - parser.get().body().size);
        // Messages end with an empty line; comments (": ...") only keep the connection alive.
        for (auto end = pending.find("\n\n"); end != std::string::npos; end = pending.find("\n\n")) {
            std::string message = pending.substr(0, end + 2);
            pending.erase(0, end + 2);
            if (!message.empty() && message.front() != ':') publish_(std::move(message));
        }
        // An app that never ends a message is not one to relay.
        if (pending.size() > kForwardedAnswerLimit) return;
    }
}

}  // namespace host::neighbours
