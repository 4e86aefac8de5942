#pragma once

// The web host's HTTP/1.1 server: bounds, by design, what a connection can make it hold before
// anything knows who is asking.
//
// Decisions:
// - Boost.Beast over asio. One I/O thread waits on every socket with epoll: a connection costs
//   a few kilobytes and no thread, and descriptors above 1024 work (no select()). Route
//   handlers run on a small pool of workers, because they may wait for the app's main loop.
// - Limits, each enforced before a handler runs:
//   - a request head (request line and header lines) of at most kHeadLimit bytes, else 431 and
//     the connection closes;
//   - the whole head within `headDeadline` of the connection's start (or of the previous
//     answer's end): a deadline, not an idle timer, so trickling one byte at a time buys nothing;
//   - connections in all and per client address. Every local program shares 127.0.0.1 with
//     the person's browser, so the slots are not first come, first served: a connection that
//     has not shown the launch's credential (see setCredentialCheck) may hold only a small
//     share of its address's slots (one whose bytes the server has not read yet is not pushed
//     out for the share: a browser's connection may be accepted a moment before its head is
//     read), and when a slot
//     is needed the server closes, first, the oldest connection without the credential, then
//     the connection with it that has waited longest on its client (a half-sent head or body,
//     an answer it does not read, an idle keep-alive). A connection whose handler runs, and an event stream, is never closed for
//     room. Only when nothing can be closed is the new one told 503 and closed at once;
//   - bodies, sized or chunked, at most the route's limit, counted as they arrive (413, closed),
//     and all bodies at once at most maxBodyBytesAtOnce (503, closed);
//   - the whole body within a deadline that grows with its size (`bodyDeadline` plus
//     `bodyDeadlinePer64KiB` for every 64 KiB declared, or of the route's limit when the body
//     is chunked), else 408 and the connection closes;
//   - a bounded number of event streams, each holding at most one message waiting behind the
//     one being written (a newer message replaces it), and every write within `writeTimeout`.
// - A refused request closes its connection: its body is never read, so nothing that follows
//   it on that connection could be told apart from it.
// - Requests and responses look like the HTTP library's this server replaced (`set_content`,
//   `get_param_value`, ...), so the routes written against it read the same.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>

namespace host::web {

struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using HttpHeaders = std::multimap<std::string, std::string, CaseInsensitiveLess>;
using HttpParams = std::multimap<std::string, std::string>;

struct HttpRequest {
    std::string method;
    std::string target;  // as sent
    std::string path;    // percent-decoded, without the query
    HttpParams params;   // the decoded query
    HttpHeaders headers;
    std::string body;
    std::string remoteAddress;
    std::smatch matches;  // the route pattern's groups, in `path`

    bool has_header(const std::string& name) const { return headers.count(name) > 0; }
    std::string get_header_value(const std::string& name) const;
    bool has_param(const std::string& name) const { return params.count(name) > 0; }
    std::string get_param_value(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    HttpHeaders headers;
    std::string body;
    // Set by openEventStream: the answer stays open and carries numbered messages.
    std::optional<std::uint64_t> streamVersion;
    std::string streamChannel;

    void set_header(const std::string& name, const std::string& value) { headers.emplace(name, value); }
    std::string get_header_value(const std::string& name) const;
    void set_content(std::string content, const char* contentType);
    // Makes this answer an event stream (text/event-stream) that starts with `first`, the
    // message numbered `version` (empty: nothing yet), on `channel`. See
    // HttpServer::publishToStreams.
    void openEventStream(std::uint64_t version, std::string first, std::string channel = {});
};

struct HttpServerLimits {
    static constexpr std::size_t kHeadLimit = 16 * 1024;
    std::chrono::milliseconds headDeadline{10000};
    // Taking an answer must finish within this.
    std::chrono::milliseconds writeTimeout{30000};
    // A body of n bytes must arrive within bodyDeadline + bodyDeadlinePer64KiB * ceil(n / 64 KiB)
    // of the head's end: a photo at a slow 64 KiB/s still makes it, a trickle does not.
    std::chrono::milliseconds bodyDeadline{10000};
    std::chrono::milliseconds bodyDeadlinePer64KiB{1000};
    std::size_t maxConnections = 1024;
    // Every local program shares 127.0.0.1: this bounds one address without starving the load
    // test's 50 clients or a few browser tabs (six connections each).
    std::size_t maxConnectionsPerAddress = 128;
    // Of an address's slots, those that connections without the credential may hold at once.
    std::size_t maxUncredentialedPerAddress = 16;
    std::size_t maxEventStreams = 32;
    // The bodies of all requests at once (each counts what it declares, a chunked one its
    // route's limit, until its answer is sent); one more is told 503. Two photos of the
    // largest size fit.
    std::size_t maxBodyBytesAtOnce = 64 * 1024 * 1024;
    std::size_t workers = 32;
};

class HttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
    enum class Routing { handled, unhandled };
    // Runs on the head alone, before a byte of the body is read: may answer (and so refuse).
    using PreRoutingHandler = std::function<Routing(const HttpRequest&, HttpResponse&)>;
    // True when a request shows the launch's credential: its connection is then the person's
    // for as long as it stays open (see the connection slots above).
    using CredentialCheck = std::function<bool(const HttpRequest&)>;
    // The largest body a method and path may carry.
    using BodyLimit = std::function<std::size_t(const std::string& method, const std::string& path)>;

    explicit HttpServer(HttpServerLimits limits);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Before start().
    void setDefaultHeaders(HttpHeaders headers);
    void setPreRoutingHandler(PreRoutingHandler handler);
    // Without one, every connection counts as showing the credential.
    void setCredentialCheck(CredentialCheck check);
    void setBodyLimit(BodyLimit limit);
    void setExceptionHandler(Handler handler);
    // `pattern` must match the whole decoded path (std::regex).
    void Get(const std::string& pattern, Handler handler);
    void Post(const std::string& pattern, Handler handler);

    // Binds and listens; port 0 picks a free one. False with the system's reason.
    bool bind(const std::string& address, int port, std::string& error);
    int port() const;
    // Serves on its own threads until stop(). Does nothing once stop() was called, even when
    // stop() came first.
    void start();
    // Closes every connection and joins the threads (a handler still running is waited for).
    void stop();

    // Any thread. Sends `message` (numbered `version`, newer numbers later) to every event
    // stream of `channel` that has not had it; a stream opened on it since gets it on opening.
    // Channels keep apart streams that carry different things (one app's screens each, behind
    // a gateway); a server with one thing to tell uses the one channel "".
    void publishToStreams(std::uint64_t version, std::string message, std::string channel = {});
    // Any thread. Ends every stream of `channel` and forgets its newest message.
    void closeStreams(std::string channel);
    // Any thread but the server's own: how many streams of `channel` are open.
    std::size_t openStreams(const std::string& channel);
    // Any thread. Sends `message` to every stream with nothing waiting to be written.
    void heartbeatStreams(std::string message);

private:
    class Impl;
    class Session;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host::web
