#pragma once

// Serves a running Device to a web browser over HTTP.
//
// Decisions:
// - Threads: HTTP workers never touch app objects. An event is parsed on the worker, run on
//   the main run loop, and the screen is rendered in a second main-loop task queued after
//   whatever the event queued, so the answer shows the event's whole effect. Every wait for
//   the main loop is bounded (503 when it passes).
// - The main thread (run()) drives the run loop; when something other than a request ran (the
//   mock camera's timer), it renders and publishes, and the page hears of it through the event
//   stream (server-sent events).
// - Security (see web/RequestGuard.h): loopback unless told otherwise, Host and Origin checks,
//   the per-launch token as a cookie, and a remembered browser's own cookie that opens later
//   launches on the same bundle (web/RememberedBrowsers.h); strict Content-Security-Policy without inline script;
//   bounded bodies (events kEventBodyLimit, photos kPhotoBodyLimit, other routes
//   kOtherBodyLimit). A photo is refused before its body is read when no photo picker is open,
//   and decoded only with a ticket of the image work budget. What a connection may cost before any of this runs (head size and
//   deadline, connection caps, streams) is bounded by the server: see web/HttpServer.h.
// - The event stream: one thread waits for each new screen and hands it to the server, which
//   writes it to every open stream.
// - Routes: "/" and the client's files (also under "/c/<version>/", kept for good; text
//   gzipped once at start for browsers that take it: see web/ClientFiles.h), "/fonts/...",
//   "/sample-photos/<name>",
//   "/image?id=<content id>[&format=png|jpeg][&w=<width>]" (w: see web/PictureSizes.h), "/api/render", "/api/event" (POST JSON),
//   "/api/photo" (POST image bytes), "/api/sample-photos", "/api/stream" (event stream).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/Device.h"
#include "host/PageProtocol.h"
#include "host/web/HttpServer.h"
#include "host/web/ImageWorkBudget.h"


namespace host {

namespace web {
class ClientFiles;
class PictureServer;
class ScaledPictures;
class RememberedBrowsers;
class RenderPublisher;
class RequestGuard;
struct RenderSnapshot;
struct UiEvent;
}  // namespace web

struct WebHostOptions {
    std::string listenAddress = "127.0.0.1";
    int port = 8080;  // 0: any free port (see WebHost::port())
    std::filesystem::path webDirectory;
    std::filesystem::path bundleDirectory;  // fonts and sample photos
    // Where the session's host name and the remembered browsers are kept, so that a browser
    // that opened the printed address once reaches later launches (the bundle: see
    // web/RememberedBrowsers.h). Empty: a new name each launch, and no browser is remembered.
    std::filesystem::path keepBrowsersIn;
    std::chrono::milliseconds mainLoopTimeout{5000};
    web::HttpServerLimits limits;
    // Photo decodes and picture encodes at once (see web/ImageWorkBudget.h).
    web::ImageWorkLimits imageWork;
};

class WebHost {
public:
    static constexpr std::size_t kEventBodyLimit = page::kEventByteLimit;
    static constexpr std::size_t kPhotoBodyLimit = page::kPhotoByteLimit;
    static constexpr std::size_t kOtherBodyLimit = 4 * 1024;

    // Made on the Device's main thread, after the Device booted.
    WebHost(Device& device, WebHostOptions options);
    ~WebHost();
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    // Loads the client, binds the port and starts serving. False with a one-line
    // reason (port taken, address not ours, client files missing).
    bool start(std::string& error);
    int port() const { return port_; }
    const std::string& token() const { return token_; }
    // The launch's own name under localhost, where a browser's session cookie is set.
    const std::string& sessionHost() const { return sessionHost_; }
    // The address to open: it carries the token.
    std::string startAddress() const;
    // What the host could not keep (the session's name, the remembered browsers), one line
    // each, for the launcher to print.
    const std::vector<std::string>& warnings() const { return warnings_; }

    // Main thread: drives the run loop until requestStop(); then stops the HTTP server.
    void run();
    // Any thread, and safe in a signal handler: run() returns soon after.
    void requestStop() { stopRequested_.store(true); }
    // Stops serving (joins the server's threads); start() again is not supported.
    void stop();

    // Main thread: renders the screen and publishes it to the page.
    web::RenderSnapshot publishNow();

private:
    void installRoutes();
    void feedEventStreams();
    void handleEvent(const web::HttpRequest& request, web::HttpResponse& response);
    void handlePhoto(const web::HttpRequest& request, web::HttpResponse& response);
    void handleStream(const web::HttpRequest& request, web::HttpResponse& response);
    void handleImage(const web::HttpRequest& request, web::HttpResponse& response);
    // Runs one event on the main loop and answers with the screen it led to.
    void answerEvent(std::function<EventResult()> event, web::HttpResponse& response);
    EventResult applyEvent(const web::UiEvent& event);
    // Main thread, inside a run-loop task: the screen as it is now. When nothing but this task
    // ran since the last render (answers to many clients queued one after another), that
    // render is still the screen and is answered again instead of being redone.
    web::RenderSnapshot currentScreen();

    Device& device_;
    WebHostOptions options_;
    std::string token_;
    std::string sessionHost_;
    int port_ = 0;
    std::unique_ptr<web::HttpServer> server_;
    std::unique_ptr<web::RememberedBrowsers> remembered_;
    std::unique_ptr<web::RequestGuard> guard_;
    std::vector<std::string> warnings_;
    std::unique_ptr<web::ClientFiles> files_;
    web::ImageWorkBudget imageWork_;
    std::unique_ptr<web::PictureServer> pictures_;
    std::unique_ptr<web::ScaledPictures> scaledPictures_;
    std::unique_ptr<web::RenderPublisher> publisher_;
    // Waits for new screens and hands them to the open event streams.
    std::thread streamThread_;
    std::atomic<bool> stopRequested_{false};
    // As of the last render: an upload needs an open picker, and is refused at once without.
    std::atomic<bool> pickerOpen_{false};
    std::atomic<std::size_t> ownTasksRun_{0};
    // Main thread: the run loop's callback count at the last render.
    std::optional<std::uint64_t> renderedAtCallback_;
    // Main thread: events applied so far; each answer carries its event's number.
    std::uint64_t eventsApplied_ = 0;
};

}  // namespace host
