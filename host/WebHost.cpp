#include "host/WebHost.h"

#include <charconv>
#include <cstdio>
#include <future>

#include "host/PageProtocol.h"
#include "host/RenderTree.h"
#include "host/web/AccessToken.h"
#include "host/web/ClientFiles.h"
#include "host/web/ContentEncoding.h"
#include "host/web/HostNames.h"
#include "host/web/HttpServer.h"
#include "host/web/MainLoopCall.h"
#include "host/web/PhotoCheck.h"
#include "host/web/PictureServer.h"
#include "host/web/PictureSizes.h"
#include "host/web/RememberedBrowsers.h"
#include "host/web/RenderPublisher.h"
#include "host/web/RequestGuard.h"
#include "host/web/StaticAnswer.h"
#include "host/web/UiEvent.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/RunLoop.h"

namespace host {

namespace {

using Request = web::HttpRequest;
using Response = web::HttpResponse;
using web::RenderSnapshot;

constexpr char kJson[] = "application/json; charset=utf-8";
constexpr char kText[] = "text/plain; charset=utf-8";
constexpr char kNoPicker[] = "No photo picker is open: open one, then send the photo.";
// How long the event stream waits before it sends a comment to keep the connection alive.
constexpr std::chrono::seconds kStreamHeartbeat{15};

const web::HttpHeaders& securityHeaders() {
    static const web::HttpHeaders headers{
        {"Content-Security-Policy",
         "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' blob:; "
         "font-src 'self'; connect-src 'self'; manifest-src 'self'; worker-src 'self'; base-uri 'none'; "
         "form-action 'none'; frame-ancestors 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"X-Frame-Options", "DENY"},
        {"Cross-Origin-Opener-Policy", "same-origin"},
        // With the opener policy, this makes the page cross-origin isolated: it may share memory
        // with its event worker (web/event-line.mjs). Everything it loads is its own.
        {"Cross-Origin-Embedder-Policy", "require-corp"},
        {"Cross-Origin-Resource-Policy", "same-origin"},
        {"Cache-Control", "no-store"},
    };
    return headers;
}

void setCacheControl(Response& response, const char* value) {
    // Headers can hold one name several times, so the default no-store is taken out first;
    // otherwise both values could be sent and the stricter one would win.
    response.headers.erase("Cache-Control");
    response.set_header("Cache-Control", value);
}

// A file the browser keeps: "no-cache" has it ask each time, and the validator lets the answer
// be an empty 304 while its copy is current (a reload would otherwise fetch the fonts' 1.1 MB
// and every picture again).
void answerKeptFile(const Request& request, Response& response, const std::string& bytes, const std::string& etag,
                    const char* contentType) {
    setCacheControl(response, "no-cache");
    response.set_header("ETag", etag);
    // Compares the whole header with one validator. A list of validators or a weak one does not
    // match, which costs only a full answer.
    if (request.get_header_value("If-None-Match") == etag) {
        response.status = 304;
        return;
    }
    response.set_content(bytes, contentType);
}

void answerText(Response& response, int status, const std::string& message) {
    response.status = status;
    response.set_content(message + "\n", kText);
}

void answerError(Response& response, int status, const std::string& message, std::string_view reason = {}) {
    response.status = status;
    response.set_content(page::errorJson(message, reason), kJson);
}

// The one header of a name; nothing when it is absent; `repeated` when it comes twice.
std::optional<std::string> singleHeader(const Request& request, const char* name, bool& repeated) {
    // The flag is only ever raised, so one variable can gather the result of several calls.
    const auto range = request.headers.equal_range(name);
    if (range.first == range.second) return std::nullopt;
    if (std::next(range.first) != range.second) repeated = true;
    return range.first->second;
}

// What the guard looks at; `repeated` when Host or Origin comes twice.
web::RequestFacts requestFacts(const Request& request, bool& repeated) {
    web::RequestFacts facts;
    facts.method = request.method;
    facts.path = request.path;
    facts.host = singleHeader(request, "Host", repeated);
    facts.origin = singleHeader(request, "Origin", repeated);
    const auto cookies = request.headers.equal_range("Cookie");
    for (auto it = cookies.first; it != cookies.second; ++it) facts.cookies.push_back(it->second);
    if (request.has_param("token")) facts.token = request.get_param_value("token");
    return facts;
}

// True when the request's Content-Length is a number above `limit`.
bool announcesMoreThan(const Request& request, std::size_t limit) {
    const std::string length = request.get_header_value("Content-Length");
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), value);
    if (error == std::errc::result_out_of_range) return true;
    return error == std::errc() && end == length.data() + length.size() && value > limit;
}

// Body limits by route: the server refuses a larger Content-Length before a byte of the body is
// read, and cuts a chunked body off when it passes the limit.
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
      imageWork_(options_.imageWork),
      pictures_(std::make_unique<web::PictureServer>(imageWork_)),
      scaledPictures_(std::make_unique<web::ScaledPictures>(imageWork_)),
      publisher_(std::make_unique<web::RenderPublisher>()) {
    if (options_.keepBrowsersIn.empty()) {
        sessionHost_ = web::makeSessionHostName();
        return;
    }
    std::string warning;
    sessionHost_ = web::keptSessionHostName(options_.keepBrowsersIn / web::kSessionHostFile, warning);
    if (!warning.empty()) warnings_.push_back(warning);
    remembered_ = std::make_unique<web::RememberedBrowsers>(options_.keepBrowsersIn / web::kRememberedBrowsersFile);
    if (!remembered_->load(warning)) {
        warnings_.push_back(warning + ": no browser is remembered from an earlier launch");
    }
}

WebHost::~WebHost() { stop(); }

// Meaningful only after start() has succeeded, since the port is read from the bound server. A
// wildcard listen address is no place a browser can open, so the loopback address stands in for
// it.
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

    server_ = std::make_unique<web::HttpServer>(options_.limits);
    server_->setDefaultHeaders(securityHeaders());
    server_->setBodyLimit([](const std::string& method, const std::string& path) {
        return method == "POST" ? bodyLimitFor(path).value_or(kOtherBodyLimit) : kOtherBodyLimit;
    });
    std::string reason;
    if (!server_->bind(options_.listenAddress, options_.port, reason)) {
        error = "Cannot listen on " + web::urlHost(options_.listenAddress) + ":" + std::to_string(options_.port) +
                " (" + reason + ": the port is in use, or the address is not one of this machine's).";
        server_.reset();
        return false;
    }
    port_ = server_->port();
    std::function<bool(std::string_view)> remembered;
    if (remembered_) remembered = [this](std::string_view secret) { return remembered_->recognises(secret); };
    guard_ = std::make_unique<web::RequestGuard>(token_, port_, web::allowedHostNames(options_.listenAddress),
                                                 sessionHost_, std::move(remembered));
    installRoutes();
    server_->start();
    streamThread_ = std::thread([this] { feedEventStreams(); });
    return true;
}

void WebHost::installRoutes() {
    // The person's browser keeps its connection slots whatever other local programs do.
    server_->setCredentialCheck([this](const Request& request) {
        bool repeated = false;
        return guard_->showsCredential(requestFacts(request, repeated));
    });
    server_->setPreRoutingHandler([this](const Request& request, Response& response) {
        bool repeated = false;
        const web::RequestFacts facts = requestFacts(request, repeated);

        auto refuse = [&response](int status, const std::string& message) {
            answerText(response, status, message);
            // The body (if any) is left unread: this connection cannot carry another request.
            response.set_header("Connection", "close");
            return web::HttpServer::Routing::handled;
        };
        if (repeated) return refuse(400, "Host and Origin may each be given once.");
        const web::GuardVerdict verdict = guard_->check(facts);
        switch (verdict.kind) {
            case web::GuardVerdict::Kind::refuse:
                return refuse(verdict.status, verdict.message);
            case web::GuardVerdict::Kind::redirect:
                response.status = verdict.status;
                response.set_header("Location", verdict.location);
                return web::HttpServer::Routing::handled;
            case web::GuardVerdict::Kind::admit:
                // The page itself, with the cookie: this answer is never kept, it sets a secret.
                web::answerStaticFile(request, response, *files_->find("/"));
                setCacheControl(response, "no-store");
                response.set_header("Set-Cookie", verdict.setCookie);
                if (verdict.rememberBrowser && remembered_) {
                    std::string problem;
                    // Not remembered is no refusal: this launch's cookie still lets the browser in.
                    if (auto secret = remembered_->remember(problem)) {
                        response.set_header("Set-Cookie", guard_->rememberedCookie(*secret));
                    } else {
                        std::fprintf(stderr, "lendrobe: %s: this browser is not remembered\n", problem.c_str());
                    }
                }
                return web::HttpServer::Routing::handled;
            case web::GuardVerdict::Kind::allow:
                break;
        }
        // Reading 25 MiB for nothing is work too: a photo with no picker to take it is refused
        // on its head alone (one announced over the limit is told that first, by the server).
        if (request.method == "POST" && request.path == "/api/photo" && !pickerOpen_.load() &&
            !announcesMoreThan(request, kPhotoBodyLimit)) {
            answerError(response, 409, kNoPicker, web::kPhotoNoPicker);
            response.set_header("Connection", "close");
            return web::HttpServer::Routing::handled;
        }
        // The server holds every body, sized or chunked, to the route's limit (bodyLimitFor).
        return web::HttpServer::Routing::unhandled;
    });

    server_->setExceptionHandler([](const Request&, Response& response) {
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
        web::answerStaticFile(request, response, *photo);
    });
    // Everything else is a fixed route of the client's files, or nothing.
    server_->Get(".*", [this](const Request& request, Response& response) {
        const web::StaticFile* file = files_->find(request.path);
        if (!file) return answerText(response, 404, "Nothing here.");
        web::answerStaticFile(request, response, *file);
    });
}

void WebHost::handleEvent(const Request& request, Response& response) {
    if (request.body.size() > kEventBodyLimit) {
        return answerError(response, 413, "The event is larger than " + std::to_string(kEventBodyLimit) + " bytes.");
    }
    const web::UiEventParse parsed = web::parseUiEvent(request.body);
    if (!parsed.ok()) return answerError(response, 400, parsed.error());
    // The parsed event is copied into the task, which may still run after this request has given
    // up waiting and its locals are gone.
    answerEvent([this, event = parsed.event()] { return applyEvent(event); }, response);
}

void WebHost::handlePhoto(const Request& request, Response& response) {
    if (request.body.size() > kPhotoBodyLimit) {
        return answerError(response, 413,
                           "The photo is larger than " + std::to_string(kPhotoBodyLimit / (1024 * 1024)) + " MiB.",
                           web::kPhotoTooLarge);
    }
    if (!pickerOpen_.load()) return answerError(response, 409, kNoPicker, web::kPhotoNoPicker);
    if (auto problem = web::photoProblem(request.body)) {
        return answerError(response, 422, problem->message, problem->reason);
    }
    // The memory the header declares is reserved before a pixel is allocated, and held until
    // the image is the picker's or gone.
    const auto size = web::photoSize(request.body);
    const auto ticket = imageWork_.reserve(web::ImageWorkBudget::pixelBytes(size->width, size->height));
    if (!ticket) return answerError(response, 503, "Too many photos are being read; try again.", web::kPhotoBusy);
    // Another upload may have been picked while this one waited.
    if (!pickerOpen_.load()) return answerError(response, 409, kNoPicker, web::kPhotoNoPicker);
    // Decoded here, on the worker: the main loop only hands the finished image to the picker.
    platform::UIImagePtr image = web::decodeUploadedPhoto(request.body);
    if (!image) return answerError(response, 422, "This photo is damaged and cannot be read.", web::kPhotoDamaged);
    answerEvent([this, image] { return device_.pickImage(image); }, response);
    if (response.status == 409) response.status = 422;
}

// Runs event on the main loop and answers with its result, its place in the order of events and
// the screen after it. Two tasks are posted, one inside the other: the first applies the event,
// the second renders.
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
        // Both tasks count themselves, so that run() can tell them from timers and does not render
        // a second time for them.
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
    // Giving up does not withdraw the event: it stays queued and can still be applied after the
    // page has received the 503.
    if (answered.wait_for(options_.mainLoopTimeout) != std::future_status::ready) {
        return answerError(response, 503, "The app did not answer in time.");
    }
    const Answer done = answered.get();
    // A refused event still carries the current screen, so the page can show where the app really
    // stands.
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
        case Kind::notificationPermission: return device_.answerNotificationPermission(event.permission);
        case Kind::samplePhoto: {
            const web::StaticFile* photo = files_->samplePhoto(event.text);
            if (!photo) return EventResult::failure("There is no sample photo called \"" + event.text + "\".");
            return device_.pickPhoto(*photo->bytes);
        }
    }
    return EventResult::failure("Unknown event.");
}

namespace {

// The JSON writer escapes line breaks, so the snapshot is one SSE data line.
std::string streamMessage(const RenderSnapshot& snapshot) {
    // The empty line ends the message; without it the browser would go on waiting for more of it.
    return "event: render\ndata: " + snapshot.json + "\n\n";
}

}  // namespace

void WebHost::handleStream(const Request&, Response& response) {
    setCacheControl(response, "no-store");
    const RenderSnapshot snapshot = publisher_->current();
    // With nothing published the stream opens empty, and feedEventStreams sends the first screen.
    // Otherwise the page gets the current one at once instead of waiting for a change.
    if (snapshot.json.empty()) return response.openEventStream(0, "");
    response.openEventStream(snapshot.version, streamMessage(snapshot));
}

// Body of streamThread_. Each message holds a whole screen, so a version that passes between two
// waits may be skipped without harm.
void WebHost::feedEventStreams() {
    std::uint64_t seen = 0;
    while (!publisher_->isClosed()) {
        const RenderSnapshot snapshot = publisher_->waitForChange(seen, kStreamHeartbeat);
        // Asked again because the publisher may have closed during the wait, and nothing more
        // should then be sent.
        if (publisher_->isClosed()) return;
        if (snapshot.version != seen && !snapshot.json.empty()) {
            server_->publishToStreams(snapshot.version, streamMessage(snapshot));
            seen = snapshot.version;
        } else {
            // A line that starts with a colon is a comment in an event stream: the page sees no
            // event, but the connection carries traffic.
            server_->heartbeatStreams(": still here\n\n");
        }
    }
}

void WebHost::handleImage(const Request& request, Response& response) {
    const std::string id = request.get_param_value("id");
    if (id.empty()) return answerText(response, 400, "Which picture? Give its id.");
    const std::string formatName = request.has_param("format") ? request.get_param_value("format") : "png";
    web::PictureServer::Format format;
    if (formatName == "png") format = web::PictureServer::Format::png;
    else if (formatName == "jpeg") format = web::PictureServer::Format::jpeg;
    else return answerText(response, 400, "The format is png or jpeg.");

    std::optional<int> width;
    if (request.has_param("w")) {
        std::string problem;
        width = web::pictureWidth(request.get_param_value("w"), problem);
        if (!width) return answerText(response, 400, problem);
    }

    auto picture = pictures_->picture(id, format);
    if (width && std::holds_alternative<web::Picture>(picture)) {
        const bool webp = web::acceptsMediaType(request.get_header_value("Accept"), "image/webp");
        picture = scaledPictures_->scaled(id, std::get<web::Picture>(picture), *width, webp);
        response.set_header("Vary", "Accept");
    }
    if (auto* refusal = std::get_if<web::PictureRefusal>(&picture)) {
        return answerText(response, refusal->status, refusal->message);
    }
    const auto& found = std::get<web::Picture>(picture);
    // Pixel ids are hashes of their content: the same id is always the same picture.
    if (platform::UIImage::isPixelImageId(id)) {
        setCacheControl(response, "private, max-age=86400, immutable");
        return response.set_content(*found.bytes, found.contentType.c_str());
    }
    answerKeptFile(request, response, *found.bytes, web::entityTag(*found.bytes), found.contentType.c_str());
}

// Reuses the last render when no callback has run since. If events A and B run as callbacks 10 and
// 11, their renders follow as 12 and 13: 12 publishes, and 13 is 12 + 1, so it takes the same
// snapshot. A lone event as 14 makes its render 15, which is not 13 + 1, so the screen is rendered
// anew.
RenderSnapshot WebHost::currentScreen() {
    const std::uint64_t started = platform::RunLoop::main().callbacksStarted();
    if (renderedAtCallback_ && started == *renderedAtCallback_ + 1) {
        // Moved forward so that a third render task directly behind this one can reuse the
        // snapshot too.
        renderedAtCallback_ = started;
        return publisher_->current();
    }
    return publishNow();
}

RenderSnapshot WebHost::publishNow() {
    renderedAtCallback_ = platform::RunLoop::main().callbacksStarted();
    RenderTree tree = device_.render();
    pickerOpen_.store(tree.picker.has_value());
    pictures_->rememberOnScreen(tree.pixelImages);
    return publisher_->publish(page::treeJson(tree));
}

void WebHost::run() {
    // Gives the page a first screen before any callback has run.
    publishNow();
    while (!stopRequested_.load()) {
        const std::size_t ran = device_.runLoopOnce(0.1);
        // Read and cleared in one step, so each pass is compared with its own tasks. An event and
        // its render make 2 of 2 and need nothing more; a timer in the same pass makes 3 against
        // 2, and the screen is published again.
        const std::size_t own = ownTasksRun_.exchange(0);
        // Something other than a request ran (a timer): the page must hear of it.
        if (ran > own) publishNow();
    }
    stop();
}

// May be called more than once, as run() and the destructor both do, and also when start() never
// succeeded: the thread and the server are checked first.
void WebHost::stop() {
    stopRequested_.store(true);
    // Closing the publisher ends the loop in feedEventStreams. That thread uses server_, so it is
    // joined before the server stops.
    publisher_->close();
    if (streamThread_.joinable()) streamThread_.join();
    if (server_) server_->stop();
}

}  // namespace host
