#include "host/web/HttpServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/web/HttpTarget.h"

namespace host::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
    // Taking the characters as unsigned char matters: std::tolower is undefined for negative
    // values, which a plain char above 127 can be. Names that differ only in case compare as
    // equivalent, so "content-type" finds "Content-Type".
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

std::string HttpRequest::get_header_value(const std::string& name) const {
    const auto found = headers.find(name);
    // A missing header and one with an empty value both give an empty string; has_header tells
    // them apart.
    return found == headers.end() ? std::string() : found->second;
}

std::string HttpRequest::get_param_value(const std::string& name) const {
    const auto found = params.find(name);
    return found == params.end() ? std::string() : found->second;
}

std::string HttpResponse::get_header_value(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

void HttpResponse::set_content(std::string content, const char* contentType) {
    body = std::move(content);
    // The headers are a multimap, so emplace alone would leave an earlier Content-Type in place
    // and send two.
    headers.erase("Content-Type");
    headers.emplace("Content-Type", contentType);
}

void HttpResponse::openEventStream(std::uint64_t version, std::string first, std::string channel) {
    streamVersion = version;
    streamChannel = std::move(channel);
    body = std::move(first);
    headers.erase("Content-Type");
    headers.emplace("Content-Type", "text/event-stream");
}

namespace {

struct Route {
    std::string method;
    std::regex pattern;
    HttpServer::Handler handler;
};

// How much of a refused request's body is read and dropped before the connection closes, so
// the refusal is not lost to a reset (closing with unread data resets the connection).
constexpr std::size_t kDrainLimit = 64 * 1024;
constexpr std::chrono::seconds kDrainTime{2};
// The Content-Length is written by hand and must equal the length of the text after the blank
// line, now 32 characters; change both together.
constexpr char kBusy[] =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 32\r\n"
    "Connection: close\r\n\r\nToo many connections; try again.";

// Frames one chunk of a chunked body: the length in hex, then the data. "hello" becomes
// "5\r\nhello\r\n", and a 26-byte message starts with "1a". The message must not be empty, because
// a chunk of length zero ends the whole body.
std::string chunkFrame(const std::string& message) {
    char size[24];
    std::snprintf(size, sizeof size, "%zx\r\n", message.size());
    return size + message + "\r\n";
}

}  // namespace

class HttpServer::Impl {
public:
    // With no worker threads a posted handler would never run, so a limit of 0 is raised to 1.
    explicit Impl(HttpServerLimits limits) : limits(limits), workers(std::max<std::size_t>(limits.workers, 1)) {}

    HttpServerLimits limits;
    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    // After a failed accept (out of descriptors, say), the next waits a moment.
    asio::steady_timer acceptPause{io};
    asio::thread_pool workers;
    std::thread ioThread;
    // Guards `started` and `stopped`, and is held for the whole of start() and stop(), so a second
    // caller of stop() returns only once the first has finished.
    std::mutex lifecycle;
    bool started = false;
    bool stopped = false;

    HttpHeaders defaultHeaders;
    PreRoutingHandler preRouting;
    CredentialCheck credentialCheck;
    // Until setBodyLimit is called the limit is 0, so a request with any body is refused with 413.
    BodyLimit bodyLimit = [](const std::string&, const std::string&) { return std::size_t{0}; };
    Handler exceptionHandler;
    std::vector<Route> routes;

    struct AddressCount {
        std::size_t open = 0;
        std::size_t uncredentialed = 0;
    };

    // I/O thread only.
    std::unordered_set<Session*> sessions;
    std::unordered_map<std::string, AddressCount> perAddress;
    std::unordered_set<std::shared_ptr<Session>> streams;
    std::atomic<std::size_t> bodyBytesReserved{0};
    // The newest message of each stream channel ("" for the one every plain stream is on).
    struct Latest {
        std::uint64_t version = 0;
        std::string message;
    };
    std::unordered_map<std::string, Latest> latest;

    void accept();
    // Closes connections, least claim first, until `address` may open one more. False when
    // none may be closed for it.
    bool makeRoomFor(const std::string& address);
    // Which connections leastClaim may choose: for the share of those without the credential,
    // only such connections whose bytes the server has read (a browser's connection, accepted a
    // moment before its head is read, is not pushed out by a burst of newer ones); for a full
    // address or server, any but those busy in a handler or streaming.
    enum class Candidates { talkativeStrangers, any };
    // The connection to close for room, or null: of `address` alone unless it is null. Strangers
    // whose bytes were read go first (the oldest), then the others, then the credentialed
    // connection that has waited longest on its client.
    Session* leastClaim(const std::string* address, Candidates candidates) const;
    void dispatch(HttpRequest& request, HttpResponse& response) const;
};

// One connection, driven on the I/O thread; only the route handler runs on a worker.
class HttpServer::Session : public std::enable_shared_from_this<HttpServer::Session> {
public:
    Session(Impl& server, tcp::socket socket, std::string address)
        : server_(server), socket_(std::move(socket)), address_(std::move(address)), deadline_(server.io) {}

    void start() {
        server_.sessions.insert(this);
        credentialed_ = !server_.credentialCheck;
        auto& count = server_.perAddress[address_];
        ++count.open;
        if (!credentialed_) ++count.uncredentialed;
        readHead();
    }

    // Ends the connection now (server stopping, deadline passed).
    void close() {
        if (closed_) return;
        closed_ = true;
        {
            std::lock_guard lock(socketMutex_);
            socketClosed_ = true;
            beast::error_code ignored;
            socket_.shutdown(tcp::socket::shutdown_both, ignored);
            socket_.close(ignored);
        }
        deadline_.cancel();
        releaseBody(phase_ != Phase::handler);
        server_.sessions.erase(this);
        auto& count = server_.perAddress[address_];
        if (!credentialed_) --count.uncredentialed;
        if (--count.open == 0) server_.perAddress.erase(address_);
        if (stream_) server_.streams.erase(shared_from_this());
    }

    // Closed to make room for a newer connection. One still waiting for its first head is told
    // why; a kept-alive one just closes, so that a browser sends its next request again on a
    // new connection instead of reading a refusal it did not ask for.
    void closeForRoom() {
        if (phase_ == Phase::head && !answeredBefore_) {
            std::lock_guard lock(socketMutex_);
            beast::error_code ignored;
            socket_.non_blocking(true, ignored);
            socket_.send(asio::buffer(kBusy, sizeof kBusy - 1), 0, ignored);
        }
        close();
    }

    const std::string& address() const { return address_; }
    bool credentialed() const { return credentialed_; }
    // True once the server has read some of what the client sent (the parser takes a head's
    // lines as they come) and found no credential in it. Bytes not read yet may be the
    // person's whole head.
    bool shownSomething() const {
        return answeredBefore_ || headBytes_ > 0 || (parser_ && parser_->got_some());
    }
    Clock::time_point openedAt() const { return openedAt_; }
    // Waiting on the client (its head, its body, its reading of an answer): so not busy in a
    // handler and no event stream.
    bool waitingOnClient() const { return phase_ != Phase::handler && phase_ != Phase::stream; }
    Clock::time_point waitingSince() const { return waitingSince_; }

    void sendStreamMessage(std::uint64_t version, const std::string& message) {
        // `streamVersion_` moves on when a message is queued, not when it is written. If 5 is
        // being written and 6 waits, 7 replaces 6 and the client sees 5, then 7; each message must
        // therefore make sense without the ones before it.
        if (closed_ || version <= streamVersion_) return;
        streamVersion_ = version;
        queueStreamBytes(chunkFrame(message), true);
    }

    void sendHeartbeat(const std::string& message) {
        // A stream with a write under way is already showing signs of life, so the heartbeat is
        // dropped and not queued.
        if (closed_ || writing_ || pending_) return;
        queueStreamBytes(chunkFrame(message), false);
    }

    void openStream(std::uint64_t version, std::string channel) {
        stream_ = true;
        phase_ = Phase::stream;
        streamVersion_ = version;
        channel_ = std::move(channel);
        server_.streams.insert(shared_from_this());
        const auto latest = server_.latest.find(channel_);
        if (latest != server_.latest.end() && latest->second.version > version) {
            sendStreamMessage(latest->second.version, latest->second.message);
        }
    }

    const std::string& channel() const { return channel_; }

private:
    // Where the connection is in its request; what it may be closed for.
    enum class Phase { head, body, handler, writing, draining, stream };

    void enterWaitingPhase(Phase phase) {
        phase_ = phase;
        waitingSince_ = Clock::now();
    }

    // Closes the connection when `deadline_` passes, unless it was moved on since. A body cut
    // short is told so.
    void armDeadline(std::chrono::milliseconds within) {
        deadline_.expires_after(within);
        deadline_.async_wait([self = shared_from_this()](beast::error_code error) {
            if (error || self->deadline_.expiry() > Clock::now() || self->closed_) return;
            if (self->phase_ == Phase::body) return self->expireBody();
            self->close();
        });
    }

    // Bodies are held whole until their handler is done: what all of them may hold at once is
    // bounded, each reserving what it declares (a chunked one, its route's limit).
    // The handler's worker gives the room back as soon as it is done, before the answer goes
    // out: whoever reads the answer finds the room free.
    bool reserveBody(std::size_t bytes) {
        const std::size_t before = server_.bodyBytesReserved.fetch_add(bytes);
        if (before + bytes > server_.limits.maxBodyBytesAtOnce) {
            server_.bodyBytesReserved -= bytes;
            return false;
        }
        bodyReserved_ = bytes;
        return true;
    }

    // Any thread, once. `dropBody`: no handler reads the body any more (one still running when
    // the server stops reads it until it returns).
    void releaseBody(bool dropBody) {
        server_.bodyBytesReserved -= bodyReserved_.exchange(0);
        if (dropBody) request_.body = std::string();
    }

    std::chrono::milliseconds bodyDeadline(std::size_t bytes) const {
        constexpr std::size_t kStep = 64 * 1024;
        const auto steps = static_cast<std::chrono::milliseconds::rep>((bytes + kStep - 1) / kStep);
        return server_.limits.bodyDeadline + server_.limits.bodyDeadlinePer64KiB * steps;
    }

    // The read under way ends with operation_aborted; its handler answers 408.
    void expireBody() {
        bodyExpired_ = true;
        beast::error_code ignored;
        socket_.cancel(ignored);
    }

    void readHead() {
        enterWaitingPhase(Phase::head);
        parser_.emplace();
        parser_->header_limit(HttpServerLimits::kHeadLimit);
        // The route's limit is set once the head says which route; bodies without a length are
        // counted against it as they arrive.
        parser_->body_limit(boost::none);
        armDeadline(server_.limits.headDeadline);
        headBytes_ = 0;
        readHeadPart();
    }

    // The parser's own limit applies to the request line and to the header lines each on their
    // own, so the head as a whole is counted here.
    void readHeadPart() {
        http::async_read_some(socket_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t n) {
            if (self->closed_) return;
            if (error) return self->refuseMalformed(error);
            self->headBytes_ += n;
            const bool done = self->parser_->is_header_done();
            // Until the head is complete, bytes waiting in the buffer count as part of it: 10,000
            // parsed and 7,000 waiting make 17,000, over the 16,384 allowed. Once it is complete,
            // what is left in the buffer belongs to the body or the next request and is not
            // counted.
            const std::size_t seen = self->headBytes_ + (done ? 0 : self->buffer_.size());
            if (seen > HttpServerLimits::kHeadLimit) return self->refuseMalformed(http::error::header_limit);
            if (done) return self->onHead({});
            self->readHeadPart();
        });
    }

    void onHead(beast::error_code error) {
        if (closed_) return;
        if (error) return refuseMalformed(error);
        request_ = HttpRequest{};
        const auto& head = parser_->get();
        request_.method = std::string(head.method_string());
        request_.target = std::string(head.target());
        request_.remoteAddress = address_;
        for (const auto& field : head) {
            request_.headers.emplace(std::string(field.name_string()), std::string(field.value()));
        }
        splitTarget(request_.target, request_.path, request_.params);
        keepAlive_ = head.keep_alive();
        if (!credentialed_ && server_.credentialCheck(request_)) {
            credentialed_ = true;
            --server_.perAddress[address_].uncredentialed;
        }

        HttpResponse response = freshResponse();
        if (server_.preRouting && server_.preRouting(request_, response) == Routing::handled) {
            // Whatever body came with it stays unread: the connection cannot go on.
            if (parser_->content_length().value_or(0) > 0 || parser_->chunked()) response.set_header("Connection", "close");
            return answer(std::move(response));
        }
        const std::size_t limit = server_.bodyLimit(request_.method, request_.path);
        if (parser_->content_length() && *parser_->content_length() > limit) return refuseBody(limit);
        parser_->body_limit(limit);
        if (parser_->is_done()) return runHandler();
        const std::size_t expected =
            parser_->content_length() ? static_cast<std::size_t>(*parser_->content_length()) : limit;
        if (!reserveBody(expected)) {
            return refuse(503, "The server is taking in too many large requests at once; try again.");
        }
        phase_ = Phase::body;
        bodyExpired_ = false;
        bodyDeadline_ = bodyDeadline(expected);
        armDeadline(bodyDeadline_);
        const auto expect = head[http::field::expect];
        if (beast::iequals(expect, "100-continue")) {
            auto interim = std::make_shared<std::string>("HTTP/1.1 100 Continue\r\n\r\n");
            asio::async_write(socket_, asio::buffer(*interim),
                              [self = shared_from_this(), interim, limit](beast::error_code writeError, std::size_t) {
                                  if (writeError) return self->close();
                                  self->readBody(limit);
                              });
            return;
        }
        readBody(limit);
    }

    void readBody(std::size_t limit) {
        http::async_read(socket_, buffer_, *parser_,
                         [self = shared_from_this(), limit](beast::error_code error, std::size_t) {
                             if (self->closed_) return;
                             if (self->bodyExpired_) {
                                 return self->refuse(408, "The request body did not arrive within " +
                                                              std::to_string(self->bodyDeadline_.count() / 1000) +
                                                              " s.");
                             }
                             if (error == http::error::body_limit) return self->refuseBody(limit);
                             if (error) return self->refuseMalformed(error);
                             self->runHandler();
                         });
    }

    void refuseMalformed(beast::error_code error) {
        // A client that went away or ran out of time gets no answer.
        if (error == http::error::end_of_stream || error == asio::error::eof ||
            error == asio::error::operation_aborted || error == asio::error::connection_reset) {
            return close();
        }
        // Two limits end here: the count made in readHeadPart, and the capacity of `buffer_`,
        // which overflows when a single unfinished line grows too long.
        if (error == http::error::header_limit || error == http::error::buffer_overflow) {
            return refuse(431, "The request head is larger than " + std::to_string(HttpServerLimits::kHeadLimit) +
                                   " bytes.");
        }
        if (error == http::error::bad_content_length) {
            return refuse(413, "The request body's length is too large or not a number.");
        }
        refuse(400, "The request is not well-formed HTTP (" + error.message() + ").");
    }

    void refuseBody(std::size_t limit) {
        refuse(413, "The request body is larger than " + std::to_string(limit) + " bytes.");
    }

    void refuse(int status, const std::string& message) {
        HttpResponse response = freshResponse();
        response.status = status;
        response.set_content(message + "\n", "text/plain; charset=utf-8");
        // headLines reads this header and turns `keepAlive_` off, which is what sends the
        // connection to closeAfterDraining after the answer.
        response.set_header("Connection", "close");
        answer(std::move(response));
    }

    HttpResponse freshResponse() const {
        HttpResponse response;
        response.headers = server_.defaultHeaders;
        return response;
    }

    void runHandler() {
        request_.body = parser_->release().body();
        deadline_.cancel();
        phase_ = Phase::handler;
        asio::post(server_.workers, [self = shared_from_this()] {
            HttpResponse response = self->freshResponse();
            self->server_.dispatch(self->request_, response);
            self->releaseBody(true);
            if (response.streamVersion) {
                asio::post(self->server_.io, [self, response = std::move(response)]() mutable {
                    self->answer(std::move(response));
                });
                return;
            }
            // The worker sends what the socket takes at once, so the answer does not wait for
            // the I/O thread to be scheduled; the I/O thread sends the rest and goes on.
            std::string bytes = self->plainAnswer(response);
            const std::size_t sent = self->sendFromWorker(bytes);
            asio::post(self->server_.io, [self, bytes = std::move(bytes), sent]() mutable {
                self->sendPlain(std::move(bytes), sent);
            });
        });
    }

    // Never waits: stops at the first write the socket cannot take whole.
    std::size_t sendFromWorker(const std::string& bytes) {
        std::lock_guard lock(socketMutex_);
        // After a close the system may give the same descriptor number to another connection, and
        // a send would then go to the wrong client.
        if (socketClosed_) return 0;
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            // MSG_DONTWAIT makes a full send buffer return an error at once, and MSG_NOSIGNAL
            // turns a vanished client into an error where SIGPIPE would otherwise end the process.
            const ssize_t n = ::send(socket_.native_handle(), bytes.data() + sent, bytes.size() - sent,
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            // A full buffer and a broken connection look alike here. The I/O thread tries the
            // remainder, and its write either waits for room or reports the failure.
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        return sent;
    }

    // The status line and header lines; settles whether the connection stays open.
    std::string headLines(HttpResponse& response) {
        const auto connection = response.headers.find("Connection");
        if (connection != response.headers.end()) {
            if (beast::iequals(connection->second, "close")) keepAlive_ = false;
            // Removed because plainAnswer writes its own Connection line from `keepAlive_`.
            response.headers.erase(connection);
        }
        std::string bytes = "HTTP/1.1 " + std::to_string(response.status) + " " +
                            std::string(http::obsolete_reason(static_cast<http::status>(response.status))) + "\r\n";
        for (const auto& [name, value] : response.headers) {
            // The body's framing is decided by the callers of this method; a length set by a
            // handler could contradict it and make the client misread where the answer ends.
            if (beast::iequals(name, "Content-Length") || beast::iequals(name, "Transfer-Encoding")) continue;
            bytes += name + ": " + value + "\r\n";
        }
        return bytes;
    }

    std::string plainAnswer(HttpResponse& response) {
        std::string bytes = headLines(response);
        // A 304 or 204 has no body, and a 304's length would be that of the full answer.
        if (response.status != 304 && response.status != 204) {
            bytes += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        }
        if (!keepAlive_) bytes += "Connection: close\r\n";
        bytes += "\r\n";
        bytes += response.body;
        return bytes;
    }

    // I/O thread: sends what is left of an answer, then reads the next request or closes.
    void sendPlain(std::string bytes, std::size_t alreadySent) {
        if (closed_) return;
        if (alreadySent >= bytes.size()) return afterAnswer();
        outgoing_ = std::move(bytes);
        enterWaitingPhase(Phase::writing);
        armDeadline(server_.limits.writeTimeout);
        asio::async_write(socket_, asio::buffer(outgoing_) + alreadySent,
                          [self = shared_from_this()](beast::error_code error, std::size_t) {
                              if (self->closed_) return;
                              if (error) return self->close();
                              self->afterAnswer();
                          });
    }

    void afterAnswer() {
        answeredBefore_ = true;
        releaseBody(true);
        if (keepAlive_) return readHead();
        closeAfterDraining();
    }

    void answer(HttpResponse response) {
        if (closed_) return;
        if (response.streamVersion && server_.streams.size() >= server_.limits.maxEventStreams) {
            response = freshResponse();
            response.status = 503;
            response.set_content("Too many event streams are open.\n", "text/plain; charset=utf-8");
        }
        if (response.streamVersion) {
            std::string bytes = headLines(response) + "Transfer-Encoding: chunked\r\n\r\n";
            if (!response.body.empty()) bytes += chunkFrame(response.body);
            // The head goes first: a newer message that opening the stream sends must follow it.
            queueStreamBytes(std::move(bytes), false);
            return openStream(*response.streamVersion, std::move(response.streamChannel));
        }
        sendPlain(plainAnswer(response), 0);
    }

    // Stops sending, then reads and drops what the client still sends for a short while: a
    // close with unread data would reset the connection and could lose the answer on its way.
    void closeAfterDraining() {
        beast::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        enterWaitingPhase(Phase::draining);
        armDeadline(std::chrono::duration_cast<std::chrono::milliseconds>(kDrainTime));
        drain(0);
    }

    void drain(std::size_t drained) {
        socket_.async_read_some(asio::buffer(drainBuffer_),
                                [self = shared_from_this(), drained](beast::error_code error, std::size_t n) {
                                    if (self->closed_) return;
                                    // Whichever comes first ends the drain: the client closing,
                                    // more than 64 KiB dropped, or the deadline set above.
                                    if (error || drained + n > kDrainLimit) return self->close();
                                    self->drain(drained + n);
                                });
    }

    // Event streams: one write at a time; at most one message waits, and a message replaces a
    // waiting heartbeat or an older message.
    void queueStreamBytes(std::string bytes, bool isMessage) {
        if (writing_) {
            if (isMessage || !pending_) pending_ = std::move(bytes);
            return;
        }
        writing_ = true;
        outgoing_ = std::move(bytes);
        armDeadline(server_.limits.writeTimeout);
        asio::async_write(socket_, asio::buffer(outgoing_), [self = shared_from_this()](beast::error_code error, std::size_t) {
            self->writing_ = false;
            if (self->closed_) return;
            if (error) return self->close();
            // An idle stream has no deadline; the next write arms one.
            self->deadline_.cancel();
            if (self->pending_) {
                std::string next = std::move(*self->pending_);
                self->pending_.reset();
                // `writing_` was cleared above, so this call starts a write at once and does not
                // put the bytes back in the waiting slot.
                self->queueStreamBytes(std::move(next), false);
            } else {
                self->watchForHangUp();
            }
        });
    }

    // A stream's client sends nothing more; a read that ends tells that it went away.
    void watchForHangUp() {
        // Called after each write that leaves nothing waiting, so the flag keeps a single read
        // outstanding.
        if (watching_) return;
        watching_ = true;
        socket_.async_read_some(asio::buffer(drainBuffer_), [self = shared_from_this()](beast::error_code error, std::size_t) {
            self->watching_ = false;
            if (error) return self->close();
            self->watchForHangUp();
        });
    }

    Impl& server_;
    tcp::socket socket_;
    std::string address_;
    asio::steady_timer deadline_;
    // Never more than a head's worth waits unparsed.
    beast::flat_buffer buffer_{HttpServerLimits::kHeadLimit};
    std::size_t headBytes_ = 0;
    std::optional<http::request_parser<http::string_body>> parser_;
    HttpRequest request_;
    bool keepAlive_ = true;
    bool closed_ = false;
    bool credentialed_ = false;
    bool answeredBefore_ = false;
    Phase phase_ = Phase::head;
    const Clock::time_point openedAt_ = Clock::now();
    Clock::time_point waitingSince_ = openedAt_;
    std::chrono::milliseconds bodyDeadline_{0};
    std::atomic<std::size_t> bodyReserved_{0};
    bool bodyExpired_ = false;
    // A worker sends an answer while the I/O thread may be closing the connection.
    std::mutex socketMutex_;
    bool socketClosed_ = false;
    std::string outgoing_;
    std::array<char, 4096> drainBuffer_{};
    // Event streams.
    bool stream_ = false;
    bool writing_ = false;
    bool watching_ = false;
    std::uint64_t streamVersion_ = 0;
    std::string channel_;
    std::optional<std::string> pending_;
};

void HttpServer::Impl::accept() {
    acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !acceptor.is_open()) return;
        if (error) {
            // Accepting again at once would fail again at once, and spin the I/O thread; the
            // connections wait in the listen queue a moment instead.
            acceptPause.expires_after(std::chrono::milliseconds(50));
            acceptPause.async_wait([this](beast::error_code waited) {
                if (!waited && acceptor.is_open()) accept();
            });
            return;
        }
        if (!error) {
            beast::error_code ignored;
            const auto remote = socket.remote_endpoint(ignored);
            std::string address = remote.address().to_string();
            if (!makeRoomFor(address)) {
                // Best effort and never waiting: a new socket's send buffer takes this at once.
                socket.non_blocking(true, ignored);
                socket.send(asio::buffer(kBusy, sizeof kBusy - 1), 0, ignored);
                socket.close(ignored);
            } else {
                // Headers and body may go out in separate segments: without this, Nagle's
                // algorithm holds the second back until the client's delayed ACK (some 40 ms).
                socket.set_option(tcp::no_delay(true), ignored);
                std::make_shared<Session>(*this, std::move(socket), std::move(address))->start();
            }
        }
        accept();
    });
}

bool HttpServer::Impl::makeRoomFor(const std::string& address) {
    const auto count = [&] {
        const auto found = perAddress.find(address);
        return found == perAddress.end() ? AddressCount{} : found->second;
    };
    // The newcomer has shown nothing yet: it takes the place of the oldest of its kind.
    if (credentialCheck && count().uncredentialed >= std::max<std::size_t>(limits.maxUncredentialedPerAddress, 1)) {
        if (Session* oldest = leastClaim(&address, Candidates::talkativeStrangers)) oldest->closeForRoom();
    }
    if (count().open >= limits.maxConnectionsPerAddress) {
        Session* victim = leastClaim(&address, Candidates::any);
        if (!victim) return false;
        victim->closeForRoom();
    }
    if (sessions.size() >= limits.maxConnections) {
        Session* victim = leastClaim(nullptr, Candidates::any);
        if (!victim) return false;
        victim->closeForRoom();
    }
    return true;
}

HttpServer::Session* HttpServer::Impl::leastClaim(const std::string* address, Candidates candidates) const {
    // A scan, not an index: it runs only when an address's share or the server is full, over at
    // most maxConnections sessions.
    Session* oldestTalkative = nullptr;
    Session* oldestSilent = nullptr;
    Session* longestWaiting = nullptr;
    const auto older = [](Session* session, Session* than) { return !than || session->openedAt() < than->openedAt(); };
    for (Session* session : sessions) {
        if (!session->waitingOnClient() || (address && session->address() != *address)) continue;
        if (!session->credentialed()) {
            if (session->shownSomething()) {
                if (older(session, oldestTalkative)) oldestTalkative = session;
            } else if (candidates == Candidates::any && older(session, oldestSilent)) {
                oldestSilent = session;
            }
        } else if (candidates == Candidates::any) {
            if (!longestWaiting || session->waitingSince() < longestWaiting->waitingSince()) longestWaiting = session;
        }
    }
    if (oldestTalkative) return oldestTalkative;
    return oldestSilent ? oldestSilent : longestWaiting;
}

void HttpServer::Impl::dispatch(HttpRequest& request, HttpResponse& response) const {
    try {
        // Routes are tried in the order they were added and the first match wins, so a narrow
        // pattern must be added before a broader one that also covers it.
        for (const auto& route : routes) {
            if (route.method != request.method) continue;
            // `matches` holds iterators into `request.path`, so the path must not change while a
            // handler uses the groups.
            if (!std::regex_match(request.path, request.matches, route.pattern)) continue;
            route.handler(request, response);
            return;
        }
        response.status = 404;
    } catch (...) {
        // Drops whatever the handler had filled in before it threw, including a stream it had
        // asked for.
        response = HttpResponse{};
        response.headers = defaultHeaders;
        // Called inside the catch block, so the handler can use `throw;` within its own try to
        // learn what went wrong.
        if (exceptionHandler) exceptionHandler(request, response);
        else response.status = 500;
    }
}

HttpServer::HttpServer(HttpServerLimits limits) : impl_(std::make_unique<Impl>(limits)) {}

HttpServer::~HttpServer() { stop(); }

void HttpServer::setDefaultHeaders(HttpHeaders headers) { impl_->defaultHeaders = std::move(headers); }
void HttpServer::setPreRoutingHandler(PreRoutingHandler handler) { impl_->preRouting = std::move(handler); }
void HttpServer::setCredentialCheck(CredentialCheck check) { impl_->credentialCheck = std::move(check); }
void HttpServer::setBodyLimit(BodyLimit limit) { impl_->bodyLimit = std::move(limit); }
void HttpServer::setExceptionHandler(Handler handler) { impl_->exceptionHandler = std::move(handler); }

void HttpServer::Get(const std::string& pattern, Handler handler) {
    impl_->routes.push_back({"GET", std::regex(pattern), std::move(handler)});
}

void HttpServer::Post(const std::string& pattern, Handler handler) {
    impl_->routes.push_back({"POST", std::regex(pattern), std::move(handler)});
}

bool HttpServer::bind(const std::string& address, int port, std::string& error) {
    beast::error_code code;
    const auto ip = asio::ip::make_address(address, code);
    if (code) {
        error = code.message();
        return false;
    }
    const tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    auto& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol(), code);
    // Address reuse only spares a restart the wait for old connections to time out; port
    // sharing (SO_REUSEPORT) is never set, so a second launch cannot take half the connections.
    if (!code) acceptor.set_option(tcp::acceptor::reuse_address(true), code);
    if (!code) acceptor.bind(endpoint, code);
    if (!code) acceptor.listen(asio::socket_base::max_listen_connections, code);
    if (code) {
        error = code.message();
        beast::error_code ignored;
        // Closing lets bind() be tried again with another address or port, since opening an
        // acceptor that is already open fails.
        acceptor.close(ignored);
        return false;
    }
    return true;
}

int HttpServer::port() const {
    // Gives 0 when the acceptor is not bound. After binding to port 0 it gives the port the system
    // chose.
    beast::error_code ignored;
    return impl_->acceptor.local_endpoint(ignored).port();
}

void HttpServer::start() {
    std::lock_guard lock(impl_->lifecycle);
    if (impl_->started || impl_->stopped) return;
    impl_->started = true;
    // The first accept must be pending before the thread starts, because io.run() returns at once
    // when there is nothing to wait for.
    impl_->accept();
    impl_->ioThread = std::thread([this] { impl_->io.run(); });
}

void HttpServer::stop() {
    std::lock_guard lock(impl_->lifecycle);
    if (impl_->stopped) return;
    impl_->stopped = true;
    if (impl_->started) {
        std::promise<void> closed;
        // The sessions may only be touched on the I/O thread, so closing them is posted there.
        // Capturing `closed` by reference works because this function waits for it below. For the
        // same reason stop() must not be called from the I/O thread, nor from a handler, which the
        // join at the end would wait for.
        asio::post(impl_->io, [this, &closed] {
            beast::error_code ignored;
            impl_->acceptor.close(ignored);
            // close() erases from `sessions`, so the loop needs its own copy.
            const std::vector<Session*> open(impl_->sessions.begin(), impl_->sessions.end());
            for (Session* session : open) session->close();
            closed.set_value();
        });
        closed.get_future().wait();
        impl_->io.stop();
        impl_->ioThread.join();
    } else {
        beast::error_code ignored;
        impl_->acceptor.close(ignored);
    }
    // Handlers still queued or running finish first. Their answers go nowhere: the sockets are
    // closed and the I/O thread has ended.
    impl_->workers.join();
}

void HttpServer::publishToStreams(std::uint64_t version, std::string message, std::string channel) {
    asio::post(impl_->io, [impl = impl_.get(), version, message = std::move(message), channel = std::move(channel)] {
        Impl::Latest& latest = impl->latest[channel];
        if (version <= latest.version) return;
        latest.version = version;
        latest.message = message;
        const std::vector<std::shared_ptr<Session>> open(impl->streams.begin(), impl->streams.end());
        for (const auto& stream : open) {
            if (stream->channel() == channel) stream->sendStreamMessage(version, message);
        }
    });
}

void HttpServer::closeStreams(std::string channel) {
    asio::post(impl_->io, [impl = impl_.get(), channel = std::move(channel)] {
        impl->latest.erase(channel);
        const std::vector<std::shared_ptr<Session>> open(impl->streams.begin(), impl->streams.end());
        for (const auto& stream : open) {
            if (stream->channel() == channel) stream->close();
        }
    });
}

std::size_t HttpServer::openStreams(const std::string& channel) {
    {
        std::lock_guard lock(impl_->lifecycle);
        if (!impl_->started || impl_->stopped) return 0;
    }
    auto counted = std::make_shared<std::promise<std::size_t>>();
    auto future = counted->get_future();
    asio::post(impl_->io, [impl = impl_.get(), channel, counted] {
        std::size_t count = 0;
        for (const auto& stream : impl->streams) count += stream->channel() == channel ? 1 : 0;
        counted->set_value(count);
    });
    // A server that is not running has none open.
    if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return 0;
    return future.get();
}

void HttpServer::heartbeatStreams(std::string message) {
    asio::post(impl_->io, [impl = impl_.get(), message = std::move(message)] {
        const std::vector<std::shared_ptr<Session>> open(impl->streams.begin(), impl->streams.end());
        for (const auto& stream : open) stream->sendHeartbeat(message);
    });
}

}  // namespace host::web
