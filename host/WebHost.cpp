#include "host/WebHost.h"

#include <httplib.h>
#include <sys/socket.h>

#include <future>

#include "host/PageProtocol.h"
#include "host/RenderTree.h"
#include "host/web/AccessToken.h"
#include "host/web/ClientFiles.h"
#include "host/web/HostNames.h"
#include "host/web/MainLoopCall.h"
#include "host/web/PhotoCheck.h"
#include "host/web/PictureServer.h"
#include "host/web/RenderPublisher.h"
#include "host/web/RequestGuard.h"
#include "host/web/UiEvent.h"
#include "platform/Console.h"
#include "platform/RunLoop.h"

namespace host {

// The HTTP library listens with a backlog of 5: twenty browsers (or clients) connecting at once
// would overflow it and lose connections. Listening again on the bound socket raises it.
class WebHostServer : public httplib::Server {
public:
    bool raiseListenBacklog() { return ::listen(svr_sock_, SOMAXCONN) == 0; }
};

namespace {

using httplib::Request;
using httplib::Response;
using web::RenderSnapshot;

constexpr char kJson[] = "application/json; charset=utf-8";
constexpr char kText[] = "text/plain; charset=utf-8";
// How long the event stream waits before it sends a comment to keep the connection alive.
constexpr std::chrono::seconds kStreamHeartbeat{15};

const httplib::Headers& securityHeaders() {
    static const httplib::Headers headers{
        {"Content-Security-Policy",
         "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' blob:; "
         "font-src 'self'; connect-src 'self'; base-uri 'none'; form-action 'none'; "
         "frame-ancestors 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"X-Frame-Options", "DENY"},
        {"Cross-Origin-Opener-Policy", "same-origin"},
        {"Cross-Origin-Resource-Policy", "same-origin"},
        {"Cache-Control", "no-store"},
    };
    return headers;
}

void setCacheControl(Response& response, const char* value) {
    response.headers.erase("Cache-Control");
    response.set_header("Cache-Control", value);
}

void answerText(Response& response, int status, const std::string& message) {
    response.status = status;
    response.set_content(message + "\n", kText);
}

void answerError(Response& response, int status, const std::string& message) {
    response.status = status;
    response.set_content(page::errorJson(message), kJson);
}

// The one header of a name; nothing when it is absent; `repeated` when it comes twice.
std::optional<std::string> singleHeader(const Request& request, const char* name, bool& repeated) {
    const auto range = request.headers.equal_range(name);
    if (range.first == range.second) return std::nullopt;
    if (std::next(range.first) != range.second) repeated = true;
    return range.first->second;
}

// Body limits by route, checked from Content-Length before a byte of the body is read.
std::optional<std::size_t> bodyLimitFor(const std::string& path) {
    if (path == "/api/event") return WebHost::kEventBodyLimit;
    if (path == "/api/photo") return WebHost::kPhotoBodyLimit;
    return std::nullopt;
}

}  // namespace

WebHost::WebHost(Device& device, WebHostOptions options)
    : device_(device),
      options_(std::move(options)),
      token_(web::makeAccessToken()),
      pictures_(std::make_unique<web::PictureServer>()),
      publisher_(std::make_unique<web::RenderPublisher>()) {}

WebHost::~WebHost() { stop(); }

std::string WebHost::startAddress() const {
    std::string host = web::isWildcardAddress(options_.listenAddress) ? "127.0.0.1"
                                                                      : web::urlHost(options_.listenAddress);
    return "http://" + host + ":" + std::to_string(port_) + "/?token=" + token_;
}

bool WebHost::start(std::string& error) {
    if (server_) {
        error = "The web host is already serving.";
        return false;
    }
    auto files = web::ClientFiles::load(options_.webDirectory, options_.bundleDirectory, error);
    if (!files) return false;
    files_ = std::make_unique<web::ClientFiles>(std::move(*files));

    auto server = std::make_unique<WebHostServer>();
    WebHostServer* ownServer = server.get();
    server_ = std::move(server);
    const std::size_t workers = std::max<std::size_t>(options_.workerThreads, 4);
    server_->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    const auto socketSeconds = static_cast<time_t>(options_.socketTimeout.count());
    server_->set_read_timeout(socketSeconds, 0);
    server_->set_write_timeout(socketSeconds, 0);
    server_->set_keep_alive_timeout(5);
    server_->set_keep_alive_max_count(1000);
    // Headers and body go out in separate writes: without this, Nagle's algorithm holds the
    // body back until the client's delayed ACK, some 40 ms per answer.
    server_->set_tcp_nodelay(true);
    // Bodies without a Content-Length (chunked) are cut off here; routes check their own limit.
    server_->set_payload_max_length(kPhotoBodyLimit);
    server_->set_default_headers(securityHeaders());
    // The library's default also sets SO_REUSEPORT, which lets a second launch on the same port
    // share it and receive half of the first one's connections. Address reuse alone only
    // spares a restart the wait for old connections to time out.
    server_->set_socket_options([](socket_t socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });

    if (options_.port == 0) {
        port_ = server_->bind_to_any_port(options_.listenAddress);
    } else {
        port_ = server_->bind_to_port(options_.listenAddress, options_.port) ? options_.port : -1;
    }
    if (port_ <= 0) {
        error = "Cannot listen on " + web::urlHost(options_.listenAddress) + ":" + std::to_string(options_.port) +
                " (the port is in use, or the address is not one of this machine's).";
        server_.reset();
        return false;
    }
    ownServer->raiseListenBacklog();
    guard_ = std::make_unique<web::RequestGuard>(token_, port_, web::allowedHostNames(options_.listenAddress));
    installRoutes();
    serverThread_ = std::thread([this] { server_->listen_after_bind(); });
    return true;
}

void WebHost::installRoutes() {
    server_->set_pre_routing_handler([this](const Request& request, Response& response) {
        bool repeated = false;
        web::RequestFacts facts;
        facts.method = request.method;
        facts.path = request.path;
        facts.host = singleHeader(request, "Host", repeated);
        facts.origin = singleHeader(request, "Origin", repeated);
        const auto cookies = request.headers.equal_range("Cookie");
        for (auto it = cookies.first; it != cookies.second; ++it) facts.cookies.push_back(it->second);
        if (request.has_param("token")) facts.token = request.get_param_value("token");

        auto refuse = [&response](int status, const std::string& message) {
            answerText(response, status, message);
            // The body (if any) is left unread: this connection cannot carry another request.
            response.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        };
        if (repeated) return refuse(400, "Host and Origin may each be given once.");
        const web::GuardVerdict verdict = guard_->check(facts);
        switch (verdict.kind) {
            case web::GuardVerdict::Kind::refuse:
                return refuse(verdict.status, verdict.message);
            case web::GuardVerdict::Kind::redirectWithCookie:
                response.status = verdict.status;
                response.set_header("Location", "/");
                response.set_header("Set-Cookie", verdict.setCookie);
                return httplib::Server::HandlerResponse::Handled;
            case web::GuardVerdict::Kind::allow:
                break;
        }
        if (request.method == "POST") {
            if (const auto limit = bodyLimitFor(request.path)) {
                if (request.has_header("Content-Length")) {
                    const std::string value = request.get_header_value("Content-Length");
                    char* end = nullptr;
                    errno = 0;
                    const unsigned long long length = std::strtoull(value.c_str(), &end, 10);
                    if (value.empty() || *end != '\0' || errno == ERANGE || length > *limit) {
                        return refuse(413, "The request body is larger than " + std::to_string(*limit) + " bytes.");
                    }
                }
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    server_->set_exception_handler([](const Request&, Response& response, std::exception_ptr) {
        answerText(response, 500, "The server failed to answer this request.");
    });

    server_->Get("/api/render", [this](const Request&, Response& response) {
        RenderSnapshot snapshot = publisher_->current();
        if (snapshot.version == 0) {
            auto fresh = web::callOnMainLoop([this] { return publishNow(); }, options_.mainLoopTimeout);
            if (!fresh) return answerError(response, 503, "The app did not answer in time.");
            snapshot = *fresh;
        }
        response.set_content(snapshot.json, kJson);
    });
    server_->Post("/api/event", [this](const Request& request, Response& response) { handleEvent(request, response); });
    server_->Post("/api/photo", [this](const Request& request, Response& response) { handlePhoto(request, response); });
    server_->Get("/api/stream", [this](const Request& request, Response& response) { handleStream(request, response); });
    server_->Get("/api/sample-photos", [this](const Request&, Response& response) {
        response.set_content(page::samplePhotosJson(files_->samplePhotoNames()), kJson);
    });
    server_->Get("/image", [this](const Request& request, Response& response) { handleImage(request, response); });
    server_->Get(R"(/sample-photos/([^/]+))", [this](const Request& request, Response& response) {
        const web::StaticFile* photo = files_->samplePhoto(request.matches[1].str());
        if (!photo) return answerText(response, 404, "No sample photo has this name.");
        setCacheControl(response, "no-cache");
        response.set_content(*photo->bytes, photo->contentType.c_str());
    });
    // Everything else is a fixed route of the client's files, or nothing.
    server_->Get(".*", [this](const Request& request, Response& response) {
        const web::StaticFile* file = files_->find(request.path);
        if (!file) return answerText(response, 404, "Nothing here.");
        setCacheControl(response, "no-cache");
        response.set_content(*file->bytes, file->contentType.c_str());
    });
}

void WebHost::handleEvent(const Request& request, Response& response) {
    if (request.body.size() > kEventBodyLimit) {
        return answerError(response, 413, "The event is larger than " + std::to_string(kEventBodyLimit) + " bytes.");
    }
    const web::UiEventParse parsed = web::parseUiEvent(request.body);
    if (!parsed.ok()) return answerError(response, 400, parsed.error());
    answerEvent([this, event = parsed.event()] { return applyEvent(event); }, response);
}

void WebHost::handlePhoto(const Request& request, Response& response) {
    if (request.body.size() > kPhotoBodyLimit) {
        return answerError(response, 413,
                           "The photo is larger than " + std::to_string(kPhotoBodyLimit / (1024 * 1024)) + " MiB.");
    }
    if (auto problem = web::photoProblem(request.body)) return answerError(response, 422, *problem);
    auto bytes = std::make_shared<const std::string>(request.body);
    answerEvent([this, bytes] { return device_.pickPhoto(*bytes); }, response);
    if (response.status == 409) response.status = 422;
}

void WebHost::answerEvent(std::function<EventResult()> event, Response& response) {
    struct Answer {
        EventResult result;
        std::uint64_t sequence;
        RenderSnapshot screen;
    };
    // One wait per request: the event's task posts the render, which so runs after whatever the
    // event queued and shows all of its effect. The task keeps the promise alive on its own; a
    // worker that gave up leaves nothing the task touches.
    auto answer = std::make_shared<std::promise<Answer>>();
    std::future<Answer> answered = answer->get_future();
    platform::RunLoop::main().post([this, event = std::move(event), answer] {
        ++ownTasksRun_;
        EventResult result = event();
        // The order the main thread applied events in: replaying them in this order one by one
        // gives the same app.
        const std::uint64_t sequence = ++eventsApplied_;
        platform::RunLoop::main().post([this, answer, sequence, result = std::move(result)]() mutable {
            ++ownTasksRun_;
            answer->set_value(Answer{std::move(result), sequence, currentScreen()});
        });
    });
    if (answered.wait_for(options_.mainLoopTimeout) != std::future_status::ready) {
        return answerError(response, 503, "The app did not answer in time.");
    }
    const Answer done = answered.get();
    response.status = done.result.ok ? 200 : 409;
    response.set_content(page::eventAnswerJson(done.result.ok, done.sequence, done.result.error, done.screen.json),
                         kJson);
}

EventResult WebHost::applyEvent(const web::UiEvent& event) {
    using Kind = web::UiEvent::Kind;
    switch (event.kind) {
        case Kind::tap: return device_.tap(event.view);
        case Kind::tapCell: return device_.tapCell(event.view, event.row);
        case Kind::typeText: return device_.typeText(event.view, event.text);
        case Kind::endEditing: return device_.endEditing(event.view);
        case Kind::pressReturn: return device_.pressReturn(event.view);
        case Kind::selectSegment: return device_.selectSegment(event.view, event.index);
        case Kind::chooseDropDownRow: return device_.chooseDropDownRow(event.row);
        case Kind::scroll: return device_.scroll(event.view, {event.x, event.y});
        case Kind::alertAction: return device_.tapAlertAction(static_cast<std::size_t>(event.index));
        case Kind::back: return device_.tapBackButton();
        case Kind::goBack: return device_.goBack();
        case Kind::closeDropDown: return device_.closeDropDown();
        case Kind::cancelPicker: return device_.cancelPicker();
        case Kind::samplePhoto: {
            const web::StaticFile* photo = files_->samplePhoto(event.text);
            if (!photo) return EventResult::failure("There is no sample photo called \"" + event.text + "\".");
            return device_.pickPhoto(*photo->bytes);
        }
    }
    return EventResult::failure("Unknown event.");
}

void WebHost::handleStream(const Request&, Response& response) {
    setCacheControl(response, "no-store");
    auto seen = std::make_shared<std::uint64_t>(0);
    response.set_chunked_content_provider("text/event-stream", [this, seen](std::size_t, httplib::DataSink& sink) {
        if (stopRequested_.load() || publisher_->isClosed()) {
            sink.done();
            return true;
        }
        const RenderSnapshot snapshot = publisher_->waitForChange(*seen, kStreamHeartbeat);
        if (publisher_->isClosed()) {
            sink.done();
            return true;
        }
        std::string chunk;
        if (snapshot.version != *seen && !snapshot.json.empty()) {
            // The JSON writer escapes line breaks, so the snapshot is one SSE data line.
            chunk = "event: render\ndata: " + snapshot.json + "\n\n";
            *seen = snapshot.version;
        } else {
            chunk = ": still here\n\n";
        }
        return sink.write(chunk.data(), chunk.size());
    });
}

void WebHost::handleImage(const Request& request, Response& response) {
    const std::string id = request.get_param_value("id");
    if (id.empty()) return answerText(response, 400, "Which picture? Give its id.");
    const std::string formatName = request.has_param("format") ? request.get_param_value("format") : "png";
    web::PictureServer::Format format;
    if (formatName == "png") format = web::PictureServer::Format::png;
    else if (formatName == "jpeg") format = web::PictureServer::Format::jpeg;
    else return answerText(response, 400, "The format is png or jpeg.");

    auto picture = pictures_->picture(id, format);
    if (auto* refusal = std::get_if<web::PictureRefusal>(&picture)) {
        return answerText(response, refusal->status, refusal->message);
    }
    const auto& found = std::get<web::Picture>(picture);
    // Pixel ids are hashes of their content: the same id is always the same picture.
    setCacheControl(response,
                    platform::UIImage::isPixelImageId(id) ? "private, max-age=86400, immutable" : "no-cache");
    response.set_content(*found.bytes, found.contentType.c_str());
}

RenderSnapshot WebHost::currentScreen() {
    const std::uint64_t started = platform::RunLoop::main().callbacksStarted();
    if (renderedAtCallback_ && started == *renderedAtCallback_ + 1) {
        renderedAtCallback_ = started;
        return publisher_->current();
    }
    return publishNow();
}

RenderSnapshot WebHost::publishNow() {
    renderedAtCallback_ = platform::RunLoop::main().callbacksStarted();
    RenderTree tree = device_.render();
    pictures_->rememberOnScreen(tree.pixelImages);
    return publisher_->publish(page::treeJson(tree));
}

void WebHost::run() {
    publishNow();
    while (!stopRequested_.load()) {
        const std::size_t ran = device_.runLoopOnce(0.1);
        const std::size_t own = ownTasksRun_.exchange(0);
        // Something other than a request ran (a timer): the page must hear of it.
        if (ran > own) publishNow();
    }
    stop();
}

void WebHost::stop() {
    stopRequested_.store(true);
    publisher_->close();
    if (server_) server_->stop();
    if (serverThread_.joinable()) serverThread_.join();
}

}  // namespace host
