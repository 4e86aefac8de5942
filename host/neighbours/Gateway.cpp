/*
 * Puts many people's browsers behind one web server, each person or guest served by an app process
 * of their own. A browser's request passes the pre-routing check, then route() finds its session,
 * the session names an App record, and forward() starts that app's process if need be and relays
 * the request. Requests from the apps themselves arrive in onMessage(), where a sign-up or log-in
 * turns a guest's app into a person's or moves its sessions to the app that person already has.
 * mutex_ guards the tables of apps and sessions; an app's startMutex covers its whole start or
 * stop and is taken before mutex_, never after it. Slow or postponed work, such as stopping
 * retired apps and answering delayed log-ins, is queued for housekeep().
 */
#include "host/neighbours/Gateway.h"

#include <algorithm>
#include <cstdlib>

#include "host/JsonWriter.h"
#include "host/WebHost.h"
#include "host/neighbours/AppProcess.h"
#include "host/neighbours/ChildForwarding.h"
#include "host/neighbours/NeighbourDocument.h"
#include "host/neighbours/SignUpRules.h"
#include "host/web/AccessToken.h"
#include "host/web/HostNames.h"
#include "host/web/RequestGuard.h"

namespace host::neighbours {

using web::HttpRequest;
using web::HttpResponse;
using Routing = web::HttpServer::Routing;

namespace {

constexpr char kText[] = "text/plain; charset=utf-8";
// Checked once per housekeeping round, so the real gap is rounded up to a round: with rounds every
// 10 s, a beat goes out every 20 s.
constexpr std::chrono::seconds kStreamHeartbeat{15};
constexpr char kNoSession[] =
    "Open the address that lendrobe printed when it started, or an invitation link someone sent you.";
constexpr char kStrangeSession[] =
    "This session is not one of this Lendrobe's: open the address or your invitation link again.";
// A field line of its own: the browser takes it as it reads it, and the app's first message that
// follows still ends the block.
constexpr std::string_view kStreamRetry = "retry: 250\n";
constexpr char kRemoved[] = "The person who runs this Lendrobe has removed your account.";
// One sentence for an unknown name, a wrong password and an empty or overlong field, so the answer
// does not tell which of them it was.
constexpr char kWrongLogIn[] = "The name, e-mail or password is not right.";
constexpr char kTooManyAttempts[] = "Too many attempts at once: wait a moment and try again.";
constexpr char kNoPasswordToChange[] = "There is no password to change for this account.";
constexpr char kWrongCurrentPassword[] = "Your current password is not right.";
constexpr char kPasswordNotSaved[] =
    "Your new password could not be saved on this computer, so the old one still holds. Please try again.";
constexpr char kStarterOnly[] = "Only the person who started this Lendrobe can do that.";
// jemalloc's settings for a person's app: ordinary pages, freed memory handed back at once, no
// per-thread caches. With 50 apps at 10,000 items these took their memory from 3.1 GiB (the
// single-person app's settings) to 1.3 GiB, borrows and first screens no slower (docs/scale.md).
// The single-person app keeps its own (shell/JemallocSettings.cpp).
constexpr char kAppHeapSettings[] = "thp:never,dirty_decay_ms:0,muzzy_decay_ms:0,tcache:false";

void answerText(HttpResponse& response, int status, const std::string& message) {
    response.status = status;
    response.set_content(message + "\n", kText);
}

// A refusal the browser shows as a page (the address opened, a reload): the same sentence, large
// enough to read on a phone. A script's request gets the text alone.
void answerRefusal(const HttpRequest& request, HttpResponse& response, int status, const std::string& message) {
    // A browser opening an address lists text/html in Accept; a script that does not ask for it
    // gets the plain sentence.
    if (request.get_header_value("Accept").find("text/html") == std::string::npos) {
        return answerText(response, status, message);
    }
    std::string escaped;
    for (const char c : message) {
        if (c == '<') escaped += "&lt;";
        else if (c == '>') escaped += "&gt;";
        else if (c == '&') escaped += "&amp;";
        else if (c == '"') escaped += "&quot;";
        else escaped += c;
    }
    response.status = status;
    response.set_content(
        "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>Lendrobe</title>"
        "<style>body{margin:0;padding:48px 24px;font:20px/1.4 Georgia,serif;color:#33302C;background:#FBF7F2}"
        "h1{font-size:28px;font-weight:normal;margin:0 0 16px}</style></head>"
        "<body><h1>Lendrobe</h1><p>" + escaped + "</p></body></html>\n",
        "text/html; charset=utf-8");
}

// Builds one answer to an app: the request's id, then `what` with whatever `value` writes. `value`
// must append exactly one JSON value. The inner block ends the writer, and with it the object,
// before the line is returned. The cast of `id` relies on onMessage() having dropped negative ids.
std::string answerLine(std::int64_t id, const char* what, const std::function<void(std::string&)>& value) {
    std::string line;
    {
        JsonObjectWriter answer(line);
        answer.whole("id", static_cast<std::uint64_t>(id));
        value(answer.key(what));
    }
    return line;
}

std::string refusedLine(std::int64_t id, const std::string& sentence) {
    return answerLine(id, "refused", [&](std::string& out) { appendJsonText(out, sentence); });
}

// The nested writer ends with the lambda, so the inner object is closed before the outer one.
std::string signedInLine(std::int64_t id, std::int64_t userId) {
    return answerLine(id, "signedIn", [&](std::string& out) {
        JsonObjectWriter signedIn(out);
        signedIn.whole("user_ID", static_cast<std::uint64_t>(userId));
    });
}

// A value that holds no text gives an empty string, so the callers' checks for empty fields cover
// missing ones too.
std::string text(const platform::JsonValue& value) { return std::string(value.textValue().value_or("")); }

// onMessage() tells requests apart by which key holds an object; a key with a plain value does not
// count.
bool isObject(const platform::JsonValue& value) { return value.kind() == platform::JsonValue::Kind::Object; }

// The one header of a name; `repeated` when it comes twice.
std::optional<std::string> singleHeader(const HttpRequest& request, const char* name, bool& repeated) {
    // `repeated` is only ever set, never cleared, so one flag can gather the result of several
    // calls. The first value is returned even when there are more, so the caller has to look at
    // the flag.
    const auto range = request.headers.equal_range(name);
    if (range.first == range.second) return std::nullopt;
    if (std::next(range.first) != range.second) repeated = true;
    return range.first->second;
}

// The name part of a Host header ("127.0.0.1:8080", "[::1]:8080").
std::string hostName(const std::string& hostHeader) {
    const auto colon = hostHeader.rfind(':');
    if (colon == std::string::npos || hostHeader.find(']', colon) != std::string::npos) return hostHeader;
    return hostHeader.substr(0, colon);
}

std::size_t bodyLimitFor(const std::string& method, const std::string& path) {
    if (method != "POST") return WebHost::kOtherBodyLimit;
    if (path == "/api/event") return WebHost::kEventBodyLimit;
    if (path == "/api/photo") return WebHost::kPhotoBodyLimit;
    return WebHost::kOtherBodyLimit;
}

}  // namespace

// The record of one guest's or person's app. It outlives the process: `process` may be null or
// dead, and running() starts another one for the same record. Sessions and apps_ share ownership,
// so a request under way keeps its record even after it has left the table.
struct Gateway::App {
    std::uint64_t serial = 0;
    // "app-" and the serial. The server's event streams are opened, fed, counted and closed under
    // this name.
    std::string channel;
    std::string address;  // the client address that made a guest
    // Under Gateway::mutex_: the client address of the latest request forwarded to the app. A
    // request on the channel does not say which phone made it; the tap that made it came
    // just before.
    std::string lastAddress;
    // Held through a whole start or stop, so two requests that find the app down start one
    // process, not two. Take it before Gateway::mutex_, and never while holding that one.
    std::mutex startMutex;
    // Raised on the relay's thread without Gateway::mutex_, hence atomic. It lives here and not in
    // the relay so that the numbers go on rising when the process is replaced.
    std::atomic<std::uint64_t> streamVersion{0};
    // Under Gateway::mutex_:
    std::int64_t userId = 0;  // 0: a guest
    bool maySignUp = false;
    // Kept from the opening of the link until the sign-up, which checks it again: another guest
    // may have used it in between.
    std::string invitation;
    std::shared_ptr<AppProcess> process;
    std::shared_ptr<StreamRelay> relay;
    GatewayClock::Time lastUsed{};
    // Raised before the process is looked up and lowered after the answer, so housekeep() does not
    // stop an app that is starting for a request or answering one.
    int activeRequests = 0;
    bool retired = false;  // removed, or merged into another: never started again
};

// What a browser's cookie stands for. Several sessions may share one App, as when a person uses
// two phones, and becomePerson() can point a session at another App without the browser's cookie
// changing.
struct Gateway::Session {
    std::shared_ptr<App> app;  // null once the person was removed
};

// The options are read from options_, as the parameter has been moved from by then. The
// invitations and the limiter measure time on clock_, so it has to be set before they are built.
Gateway::Gateway(GatewayOptions options, Accounts accounts)
    : options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : steadyClock_),
      accounts_(std::move(accounts)),
      invitations_(clock_),
      limiter_(clock_),
      token_(web::makeAccessToken()),
      sessionHost_(web::makeSessionHostName()) {}

// A std::thread destroyed while still joinable ends the program, so the housekeeper has to be
// joined before the members go.
Gateway::~Gateway() { stop(); }

// Of use only after start(), which sets port_. A wildcard address cannot be opened in a browser,
// so loopback stands in for it. The result carries the launch's token, which admits whoever opens
// it as the starter.
std::string Gateway::startAddress() const {
    const std::string host = web::isWildcardAddress(options_.listenAddress) ? "127.0.0.1"
                                                                             : web::urlHost(options_.listenAddress);
    return "http://" + host + ":" + std::to_string(port_) + "/?token=" + token_;
}

// Every call issues a new invitation. phoneHost_ is used as it stands, so it must bring its own
// port, while the other two forms have port_ added.
std::string Gateway::newInvitationLink() {
    const std::string host = !phoneHost_.empty() ? phoneHost_
                             : web::isWildcardAddress(options_.listenAddress)
                                 ? "127.0.0.1:" + std::to_string(port_)
                                 : web::urlHost(options_.listenAddress) + ":" + std::to_string(port_);
    return "http://" + host + "/join?invite=" + invitations_.issue();
}

bool Gateway::start(std::string& error) {
    // Claims left waiting when an earlier run stopped between a claim and its end.
    std::string unsaved;
    // Done before the server listens, so no app is running yet. A failure does not keep the
    // gateway from starting.
    endUnconfirmableClaims(unsaved);
    web::HttpServerLimits limits;
    // Every person's page holds a stream, and a request waits on its app.
    limits.maxEventStreams = 512;
    limits.workers = 64;
    server_ = std::make_unique<web::HttpServer>(limits);
    server_->setBodyLimit(bodyLimitFor);
    std::string reason;
    if (!server_->bind(options_.listenAddress, options_.port, reason)) {
        error = "Cannot listen on " + web::urlHost(options_.listenAddress) + ":" + std::to_string(options_.port) +
                " (" + reason + ": the port is in use, or the address is not one of this machine's).";
        // Without a server, stop() and stopStarted() skip their calls to it.
        server_.reset();
        return false;
    }
    // Read back after binding, because the system picks the port when 0 was asked for. The guard
    // compares hosts and origins with the real port, so it is built here, and before the routes
    // that use it.
    port_ = server_->port();
    guard_ = std::make_unique<web::RequestGuard>(token_, port_, web::allowedHostNames(options_.listenAddress),
                                                 sessionHost_);
    installRoutes();
    server_->start();
    // With a period of zero no thread is made, and delayed log-ins and retired apps wait until
    // housekeep() is called some other way.
    if (options_.housekeepingEvery.count() > 0) {
        housekeeper_ = std::thread([this] {
            std::unique_lock lock(stopMutex_);
            while (!stopping_) {
                // Returns after the period or when becomePerson(), logOut() or stop() notifies.
                // There is no predicate, as a round that comes early does no harm. A notification
                // sent while housekeep() is running wakes nobody, and its work waits for the next
                // round.
                stopChanged_.wait_for(lock, options_.housekeepingEvery);
                if (stopping_) break;
                // Let go during the round, so stop() can set stopping_ at once; the loop looks at
                // it again before the next round.
                lock.unlock();
                housekeep();
                lock.lock();
            }
        });
    }
    return true;
}

// Looks through every value of the cookie and returns the first that is a known session, so a
// leftover value beside it does not matter. Sessions of removed people are found too:
// serveSession() tells them what happened.
std::optional<std::string> Gateway::sessionOf(const HttpRequest& request) const {
    const auto cookies = request.headers.equal_range("Cookie");
    std::lock_guard lock(mutex_);
    for (auto it = cookies.first; it != cookies.second; ++it) {
        for (auto value : web::cookieValues(it->second, guard_->cookieName())) {
            if (sessions_.count(std::string(value))) return std::string(value);
        }
    }
    return std::nullopt;
}

void Gateway::installRoutes() {
    server_->setCredentialCheck([this](const HttpRequest& request) {
        // A token in the address decides by itself: a wrong one fails even beside a good cookie.
        if (request.has_param("token")) return web::sameSecret(request.get_param_value("token"), token_);
        return sessionOf(request).has_value();
    });
    // On the server's I/O thread: only checks that need no app.
    server_->setPreRoutingHandler([this](const HttpRequest& request, HttpResponse& response) {
        const auto refuse = [&response](int status, const std::string& message) {
            answerText(response, status, message);
            response.set_header("Connection", "close");
            return Routing::handled;
        };
        bool repeated = false;
        const auto host = singleHeader(request, "Host", repeated);
        const auto origin = singleHeader(request, "Origin", repeated);
        // singleHeader() looks at the first value only, so without this check a second Host or
        // Origin would go by unexamined.
        if (repeated) return refuse(400, "Host and Origin may each be given once.");
        if (!host) return refuse(400, "The request has no Host header.");
        if (!guard_->isOwnHost(*host)) return refuse(403, "The Host header does not name this server.");
        // A missing Origin passes, since browsers leave it out when a person simply opens an
        // address.
        if (origin && !guard_->isOwnOrigin(*origin)) return refuse(403, "Requests from another site are refused.");
        // These two addresses are how a browser without a session gets one; route() decides what
        // they are given.
        const bool ownWayIn = request.method == "GET" && (request.path == "/" || request.path == "/join");
        if (ownWayIn) return Routing::unhandled;
        if (sessionOf(request)) return Routing::unhandled;
        // Tells a cookie that matches no session (403) from no cookie at all (401), so the
        // sentence fits what the person has to do.
        const bool presented = request.has_header("Cookie") &&
                               !web::cookieValues(request.get_header_value("Cookie"), guard_->cookieName()).empty();
        return refuse(presented ? 403 : 401, presented ? kStrangeSession : kNoSession);
    });
    server_->setExceptionHandler([](const HttpRequest&, HttpResponse& response) {
        // The exception's own text is not passed on to the browser.
        answerText(response, 500, "The gateway failed to answer this request.");
    });
    const auto handle = [this](const HttpRequest& request, HttpResponse& response) {
        response.set_header("Cache-Control", "no-store");
        response.set_header("X-Content-Type-Options", "nosniff");
        route(request, response);
    };
    server_->Get(".*", handle);
    server_->Post(".*", handle);
}

// The token comes first, so the printed address also works in a browser that already has a
// session, even a guest's. Then comes the session, and last an invitation or a plain visit, which
// make a new guest. Every path fills in `response` and returns handled.
Routing Gateway::route(const HttpRequest& request, HttpResponse& response) {
    const std::string host = request.get_header_value("Host");
    // Cookies ignore ports: on a loopback name, the session lives under this launch's own name.
    const auto toSessionHost = [&] {
        // Answers with a redirect and returns true when the browser came by another loopback name;
        // the caller must then stop. The target keeps its query, so the token or invitation
        // arrives again under the session's name. A name that is not loopback, such as a phone
        // uses, stays as it is.
        const std::string name = hostName(host);
        if (!web::isLoopbackAddress(name) || name == sessionHost_) return false;
        response.status = 303;
        response.set_header("Location", "http://" + sessionHost_ + ":" + std::to_string(port_) + request.target);
        return true;
    };
    if (request.path == "/" && request.has_param("token")) {
        if (!web::sameSecret(request.get_param_value("token"), token_)) {
            answerText(response, 403, "The token is not this launch's token.");
            return Routing::handled;
        }
        // Before admit(), so that the cookie is set under the name the browser will go on using.
        if (toSessionHost()) return Routing::handled;
        admit(personApp(kStarterUserId), request, response);
        return Routing::handled;
    }
    if (const auto session = sessionOf(request)) {
        serveSession(*session, request, response);
        return Routing::handled;
    }
    // The pre-routing check lets such a request through only with a session, but that session may
    // have ended since.
    if (request.method != "GET" || (request.path != "/" && request.path != "/join")) {
        answerRefusal(request, response, 401, kNoSession);
        return Routing::handled;
    }
    // Before a guest is made: otherwise the visit would make one guest here and a second when the
    // redirect is followed.
    if (toSessionHost()) return Routing::handled;
    std::string refusal;
    std::shared_ptr<App> guest;
    if (request.path == "/join") {
        const std::string invitation = request.get_param_value("invite");
        // Only looks at the invitation. signUp() uses it up, so a link can be opened more than
        // once before someone joins with it.
        const Invitations::State state = invitations_.check(invitation);
        if (state != Invitations::State::valid) {
            answerRefusal(request, response, 403, Invitations::refusal(state));
            return Routing::handled;
        }
        guest = newGuest(true, invitation, request.remoteAddress, refusal);
    } else if (request.params.empty()) {
        // A plain visit may log in but not sign up.
        guest = newGuest(false, {}, request.remoteAddress, refusal);
    } else {
        refusal = kNoSession;
    }
    if (!guest) {
        answerRefusal(request, response, 503, refusal);
        return Routing::handled;
    }
    admit(guest, request, response);
    return Routing::handled;
}

// Makes a session for `app`, answers with the app's front page and sets the cookie. The cookie is
// set even when the app could not answer, so a reload comes back to the same app instead of making
// another guest.
void Gateway::admit(const std::shared_ptr<App>& app, const HttpRequest& request, HttpResponse& response) {
    const std::string sessionId = web::makeAccessToken();
    {
        std::lock_guard lock(mutex_);
        sessions_[sessionId] = std::make_shared<Session>(Session{app});
    }
    // The app is asked for "/" alone, so the token or invitation in the opened address does not
    // reach it.
    HttpRequest page = request;
    page.target = "/";
    page.path = "/";
    page.params.clear();
    forward(app, page, response);
    // The answer sets a secret: it is never kept.
    response.headers.erase("Cache-Control");
    response.set_header("Cache-Control", "no-store");
    // Set after forward(), which replaces the response's headers. HttpOnly keeps the id from the
    // page's scripts, and SameSite=Strict keeps it off requests that other sites cause. With no
    // expiry given, the cookie lasts for the browser's session.
    response.set_header("Set-Cookie", guard_->cookieName() + "=" + sessionId + "; Path=/; HttpOnly; SameSite=Strict");
}

void Gateway::serveSession(const std::string& sessionId, const HttpRequest& request, HttpResponse& response) {
    // Copied out under the lock and used without it: forwarding may wait for a process to start,
    // and no other request should wait with it.
    std::shared_ptr<App> app;
    {
        std::lock_guard lock(mutex_);
        const auto found = sessions_.find(sessionId);
        if (found != sessions_.end()) app = found->second->app;
    }
    if (!app) return answerRefusal(request, response, 403, kRemoved);
    // Not forwarded: the server holds the browser's stream itself and the relay feeds it, so
    // several open pages share the app's one stream.
    if (request.method == "GET" && request.path == "/api/stream") return openStream(app, response);
    if (request.path == "/join") {
        // An invitation opened again in a browser that has a session: the page, as it is.
        HttpRequest page = request;
        page.target = "/";
        page.path = "/";
        page.params.clear();
        return forward(app, page, response);
    }
    forward(app, request, response);
}

// Makes only the record; the process starts with the first request forwarded to it. Counting and
// adding happen under one lock, so two visits cannot both take the last place.
std::shared_ptr<Gateway::App> Gateway::newGuest(bool maySignUp, const std::string& invitation,
                                                const std::string& address, std::string& refusal) {
    std::lock_guard lock(mutex_);
    std::size_t guests = 0;
    std::size_t fromAddress = 0;
    for (const auto& app : apps_) {
        // A guest who has signed up or logged in no longer takes up a guest's place.
        if (app->retired || app->userId != 0) continue;
        ++guests;
        if (app->address == address) ++fromAddress;
    }
    if (guests >= kGuestsAtOnce || fromAddress >= kGuestsPerAddress) {
        refusal = "Too many people are signing in right now. Please try again in a few minutes.";
        return nullptr;
    }
    auto app = std::make_shared<App>();
    app->serial = nextAppSerial_++;
    app->channel = "app-" + std::to_string(app->serial);
    app->address = address;
    app->maySignUp = maySignUp;
    app->invitation = invitation;
    app->lastUsed = clock_.now();
    apps_.push_back(app);
    return app;
}

// Search and insertion share one lock, so two openings of the printed address at once get the same
// record.
std::shared_ptr<Gateway::App> Gateway::personApp(std::int64_t userId) {
    std::lock_guard lock(mutex_);
    for (const auto& app : apps_) {
        if (!app->retired && app->userId == userId) return app;
    }
    auto app = std::make_shared<App>();
    app->serial = nextAppSerial_++;
    app->channel = "app-" + std::to_string(app->serial);
    app->userId = userId;
    app->lastUsed = clock_.now();
    apps_.push_back(app);
    return app;
}

// Returns the app's live process, starting one if needed, or null with `refusal` set. startMutex
// is held throughout: a second caller waits, then finds the process alive. mutex_ is held only to
// read and write the record, so other apps carry on during a slow start.
std::shared_ptr<AppProcess> Gateway::running(const std::shared_ptr<App>& app, std::string& refusal) {
    std::lock_guard starting(app->startMutex);
    std::shared_ptr<AppProcess> old;
    std::shared_ptr<StreamRelay> oldRelay;
    AppLaunch launch;
    {
        std::lock_guard lock(mutex_);
        // Looked at under startMutex, which the stopping side takes too. removePerson() retires
        // the app and then stops it, so a start already under way finishes first and is stopped,
        // and no later one begins.
        if (app->retired) {
            refusal = kRemoved;
            return nullptr;
        }
        if (app->process && app->process->alive()) return app->process;
        // Only taken out here; stopping waits for the process, so it is done after mutex_ is
        // released.
        old = std::move(app->process);
        oldRelay = std::move(app->relay);
        launch.program = options_.appProgram;
        launch.arguments = options_.appArgumentsFirst;
        const std::vector<std::string> own{
            "--person", app->userId ? std::to_string(app->userId) : "guest"};
        launch.arguments.insert(launch.arguments.end(), own.begin(), own.end());
        if (!app->userId && app->maySignUp) launch.arguments.push_back("--may-sign-up");
    }
    // What is left of an app that ended: waited for before the next one starts.
    if (oldRelay) oldRelay->stop();
    if (old) old->stop();
    // The app listens on loopback only. Port 0 lets the system choose a free port, which
    // process->port() gives once the app is ready. The channel is expected on descriptor 3, the
    // first after the standard three.
    const std::vector<std::string> rest{"--channel-fd", "3",           "--listen",  "127.0.0.1",
                                        "--port",       "0",           "--no-browser",
                                        "--bundle",     options_.bundle.string(),
                                        "--documents",  options_.documents.string(),
                                        "--screen",     options_.screen};
    launch.arguments.insert(launch.arguments.end(), rest.begin(), rest.end());
    launch.readyTimeout = options_.appReadyTimeout;
    // Many apps side by side: a heap in huge pages and freed memory kept 30 s cost each of them
    // tens of MiB (docs/scale.md). A person's own MALLOC_CONF still counts.
    if (!std::getenv("MALLOC_CONF")) launch.environment.push_back(std::string("MALLOC_CONF=") + kAppHeapSettings);
    std::string error;
    // The record owns the process and the process holds this handler. A shared pointer here would
    // close the circle, and neither would ever be freed.
    std::weak_ptr<App> weak = app;
    auto process = AppProcess::start(
        launch, [this, weak](AppProcess&, const platform::JsonValue& message) { onMessage(weak, message); }, error);
    if (!process) {
        // The cause goes to the error output; the person gets a sentence without it.
        std::fprintf(stderr, "lendrobe: a person's app did not start: %s\n", error.c_str());
        refusal = "Your app could not be started just now. Please try again.";
        return nullptr;
    }
    // The relay lives no longer than the app's record (stopApp ends it first).
    auto relay = std::make_shared<StreamRelay>(process->port(), process->token(), [this, raw = app.get()](std::string message) {
        server_->publishToStreams(++raw->streamVersion, std::move(message), raw->channel);
    });
    std::lock_guard lock(mutex_);
    app->process = process;
    app->relay = relay;
    return process;
}

// Relays one request and always leaves an answer in `response`, either the app's or a 502 or 503.
// Callers hold no lock, as this can take as long as starting an app.
void Gateway::forward(const std::shared_ptr<App>& app, const HttpRequest& request, HttpResponse& response) {
    {
        std::lock_guard lock(mutex_);
        ++app->activeRequests;
        app->lastUsed = clock_.now();
        // For changePassword(), which arrives on the channel without an address of its own.
        app->lastAddress = request.remoteAddress;
    }
    std::string refusal;
    Forwarded outcome = Forwarded::unreachable;
    // Only `unreachable` is tried again, because nothing was sent then. After `cutOff` the app may
    // already have acted, and sending a POST twice could do its work twice. In the usual retry the
    // first attempt finds nobody listening, the process is stopped, and running() starts a new one
    // for the second.
    for (int attempt = 0; attempt < 2 && outcome == Forwarded::unreachable; ++attempt) {
        const auto process = running(app, refusal);
        // `outcome` stays unreachable, so the answer below is a 503 with running()'s reason.
        if (!process) break;
        outcome = forwardToApp(request, process->port(), process->token(), response);
        // Not listening though its channel is open: stopped, and started again on the retry.
        if (outcome == Forwarded::unreachable) process->stop();
    }
    if (outcome == Forwarded::cutOff) {
        answerText(response, 502, "Your app stopped while it was answering. Please try again.");
    } else if (outcome == Forwarded::unreachable) {
        answerText(response, 503, refusal.empty() ? "Your app could not be reached. Please try again." : refusal);
    }
    std::lock_guard lock(mutex_);
    // Pairs with the increment at the start. A return added in between would have to lower the
    // count too, or the app could never be stopped as idle.
    --app->activeRequests;
    app->lastUsed = clock_.now();
}

void Gateway::openStream(const std::shared_ptr<App>& app, HttpResponse& response) {
    std::string refusal;
    {
        std::lock_guard lock(mutex_);
        app->lastUsed = clock_.now();
    }
    // The app has to be running for its relay to feed the channel. An open stream is not counted
    // in activeRequests; housekeep() asks the server for it instead.
    if (!running(app, refusal)) return answerText(response, 503, refusal);
    // A session's stream ends whenever it moves to another app (a log-in, a log-out): the
    // browser's own wait before it asks again (3 s) would leave "Reconnecting…" on screen.
    response.openEventStream(0, std::string(kStreamRetry), app->channel);
}

// Handles one request from an app, matched to its answer by `id`. A message without a usable id,
// or from an app whose record is gone, is dropped, since it could not be answered. Log-in and
// password change send their own answers, perhaps much later; the other branches fill `answer`,
// which is sent at the end.
void Gateway::onMessage(const std::weak_ptr<App>& weak, const platform::JsonValue& message) {
    const auto id = message["id"].integerValue();
    const auto app = weak.lock();
    if (!id || *id < 0 || !app) return;
    std::int64_t userId = 0;
    std::shared_ptr<AppProcess> process;
    {
        std::lock_guard lock(mutex_);
        // Who is asking comes from the record, never from the message, so an app cannot speak for
        // another person. The process is held from here on, so the answer goes to the one that
        // asked even if the record changes meanwhile.
        userId = app->userId;
        process = app->process;
    }
    std::string answer;
    if (isObject(message["signUp"])) {
        answer = signUp(app, *id, message["signUp"]);
    } else if (isObject(message["logIn"])) {
        return logIn(app, *id, message["logIn"]);
    } else if (isObject(message["changePassword"])) {
        return changePassword(app, *id, message["changePassword"]);
    } else if (isObject(message["invite"])) {
        if (!userId) answer = refusedLine(*id, "Sign up or log in first.");
        else answer = answerLine(*id, "invitation", [&](std::string& out) {
            JsonObjectWriter invitation(out);
            invitation.text("link", newInvitationLink());
        });
    } else if (isObject(message["people"])) {
        // The list holds everyone's e-mail address, so only the starter gets it.
        if (userId != kStarterUserId) {
            answer = refusedLine(*id, kStarterOnly);
        } else {
            const auto people = accounts_.list();
            answer = answerLine(*id, "people", [&](std::string& out) {
                out += '[';
                // Each writer ends with its turn of the loop, closing its object before the next
                // comma. Nobody in the list gives "[]".
                for (std::size_t i = 0; i < people.size(); ++i) {
                    if (i) out += ',';
                    JsonObjectWriter person(out);
                    person.whole("user_ID", static_cast<std::uint64_t>(people[i].userId));
                    person.text("name", people[i].name);
                    person.text("email", people[i].email);
                }
                out += ']';
            });
        }
    } else if (isObject(message["remove"])) {
        const auto target = message["remove"]["user_ID"].integerValue();
        if (userId != kStarterUserId) answer = refusedLine(*id, kStarterOnly);
        else if (!target) answer = refusedLine(*id, "Say whom to remove.");
        else answer = removePerson(*id, *target);
    } else if (isObject(message["logOut"])) {
        answer = logOut(app, *id);
    } else if (isObject(message["claimed"])) {
        const auto item = message["claimed"]["item_id"].integerValue();
        if (!userId) answer = refusedLine(*id, "Sign up or log in first.");
        else if (!item) answer = refusedLine(*id, "Say which item is back.");
        else answer = claimMade(*id, userId, *item);
    } else {
        answer = refusedLine(*id, "Lendrobe does not know this request.");
    }
    if (process) process->send(answer);
}

// Checks everything that can be refused without writing, then writes the account and the document
// as one step, undoing the first if the second fails. The invitation is used up only after both
// have succeeded, so a failed attempt leaves the link good.
std::string Gateway::signUp(const std::shared_ptr<App>& app, std::int64_t id, const platform::JsonValue& request) {
    std::string invitation;
    {
        std::lock_guard lock(mutex_);
        if (app->userId) return refusedLine(id, "You are signed in already.");
        if (!app->maySignUp) {
            return refusedLine(id, "Joining needs an invitation: ask someone who uses this Lendrobe for a link.");
        }
        invitation = app->invitation;
    }
    std::string refusal;
    const auto name = acceptedName(text(request["name"]), refusal);
    if (!name) return refusedLine(id, refusal);
    const auto email = acceptedEmail(text(request["email"]), refusal);
    if (!email) return refusedLine(id, refusal);
    const std::string password = text(request["password"]);
    if (!acceptedPassword(password, refusal)) return refusedLine(id, refusal);
    const auto state = invitations_.check(invitation);
    if (state != Invitations::State::valid) return refusedLine(id, Invitations::refusal(state));
    if (accounts_.hasEmail(*email)) return refusedLine(id, "This e-mail address already has an account: log in instead.");
    // Hashed before signUpMutex_ is taken, so that people signing up at once do not wait for each
    // other's hashing.
    const auto hash = accounts_.hash(password);
    if (!hash) return refusedLine(id, "Your account could not be made just now. Please try again.");

    // When two guests hold the same link, both may pass the check above. The second then waits
    // here until the first has used the invitation, and is refused by the check inside
    // addNeighbour()'s callback.
    std::lock_guard oneAtATime(signUpMutex_);
    // The account is written with the id the document gives, before the document is: a
    // refused account leaves the document as it was.
    std::optional<std::int64_t> accountAdded;
    const auto userId = addNeighbour(
        *name,
        [&](std::int64_t chosen, std::string& why) {
            const auto used = invitations_.check(invitation);
            if (used != Invitations::State::valid) {
                why = Invitations::refusal(used);
                return false;
            }
            if (!accounts_.add(Account{chosen, *name, *email, *hash}, why)) return false;
            // Remembered so that only an account written by this very attempt is taken back.
            accountAdded = chosen;
            return true;
        },
        refusal);
    if (!userId) {
        // The document was not written: the account written for it goes again.
        std::string ignored;
        if (accountAdded) accounts_.remove(*accountAdded, ignored);
        return refusedLine(id, refusal);
    }
    invitations_.use(invitation);
    becomePerson(app, *userId);
    return signedInLine(id, *userId);
}

// Answers through the process itself instead of returning a line, because a delayed attempt is
// answered later by housekeep().
void Gateway::logIn(const std::shared_ptr<App>& app, std::int64_t id, const platform::JsonValue& request) {
    std::shared_ptr<AppProcess> process;
    bool signedIn = false;
    {
        std::lock_guard lock(mutex_);
        process = app->process;
        signedIn = app->userId != 0;
    }
    if (!process) return;
    if (signedIn) {
        process->send(refusedLine(id, "You are signed in already."));
        return;
    }
    const std::string who = text(request["who"]);
    const std::string password = text(request["password"]);
    // Turned away before the limiter and the password check, so overlong input costs neither. The
    // e-mail's limit also bounds a name, as `who` may be either.
    if (who.empty() || password.empty() || who.size() > kMaxEmailBytes || password.size() > kMaxPasswordBytes) {
        process->send(refusedLine(id, kWrongLogIn));
        return;
    }
    // An admitted attempt holds its name and address in the limiter until finish() or abandon()
    // lets them go, so every path after this must end in one of the two.
    const auto admission = limiter_.begin(who, app->address);
    if (!admission.admitted) {
        process->send(refusedLine(id, kTooManyAttempts));
        return;
    }
    if (admission.delay.count() > 0) {
        std::lock_guard lock(mutex_);
        // The attempt is put aside, not slept through: the first housekeeping round after it is
        // due finishes it. The 0 marks it as a log-in; a password change has the person's number
        // there.
        delayed_.push_back({clock_.now() + admission.delay, app, id, who, password, 0, {who}, app->address, {}});
        return;
    }
    process->send(finishLogIn(app, id, who, password));
}

std::string Gateway::finishLogIn(const std::shared_ptr<App>& app, std::int64_t id, const std::string& who,
                                 const std::string& password) {
    const auto userId = accounts_.logIn(who, password);
    // Reported for success and failure alike, before either answer is made.
    limiter_.finish(who, app->address, userId.has_value());
    if (!userId) return refusedLine(id, kWrongLogIn);
    // Before the answer is written, so the sessions already lead to the person's app when
    // "signedIn" goes out.
    becomePerson(app, *userId);
    return signedInLine(id, *userId);
}

// Guessing the current password is held back by the same limiter as a log-in. Obvious refusals,
// such as an unacceptable new password, come first and do not count as attempts.
void Gateway::changePassword(const std::shared_ptr<App>& app, std::int64_t id, const platform::JsonValue& request) {
    std::shared_ptr<AppProcess> process;
    std::int64_t userId = 0;
    std::string address;
    {
        std::lock_guard lock(mutex_);
        process = app->process;
        userId = app->userId;
        // The phone in use now may not be the one that made the app, so the latest request's
        // address is preferred.
        address = app->lastAddress.empty() ? app->address : app->lastAddress;
    }
    if (!process) return;
    const auto refuse = [&](const std::string& sentence) { process->send(refusedLine(id, sentence)); };
    if (!userId) return refuse("Sign up or log in first.");
    // The starter, who comes in by the printed address, has none.
    const auto account = accounts_.find(userId);
    if (!account) return refuse(kNoPasswordToChange);
    const std::string current = text(request["current"]);
    const std::string next = text(request["new"]);
    if (current.empty() || current.size() > kMaxPasswordBytes) {
        return refuse(kWrongCurrentPassword);
    }
    std::string refusal;
    if (!acceptedPassword(next, refusal)) return refuse(refusal);
    // Every name a log-in could give for this person: guessing here costs what guessing there does.
    const std::vector<std::string> names{account->name, account->email};
    const auto admission = limiter_.begin(names, address);
    if (!admission.admitted) return refuse(kTooManyAttempts);
    if (admission.delay.count() > 0) {
        std::lock_guard lock(mutex_);
        // `userId` marks this entry as a password change: the empty field is the log-in name it
        // does not need, `current` takes the password's place and `next` comes last.
        delayed_.push_back({clock_.now() + admission.delay, app, id, {}, current, userId, names, address, next});
        return;
    }
    process->send(finishPasswordChange(id, userId, names, address, current, next));
}

std::string Gateway::finishPasswordChange(std::int64_t id, std::int64_t userId, const std::vector<std::string>& names,
                                          const std::string& address, const std::string& current,
                                          const std::string& next) {
    using Change = Accounts::PasswordChange;
    const Change outcome = accounts_.changePassword(userId, current, next);
    // Only a wrong password counts as a failed guess. A change that could not be saved, or an
    // account gone meanwhile, is not held against the person.
    limiter_.finish(names, address, outcome != Change::wrongPassword);
    switch (outcome) {
        case Change::changed: return answerLine(id, "passwordChanged", [](std::string& out) { out += "{}"; });
        case Change::wrongPassword: return refusedLine(id, kWrongCurrentPassword);
        case Change::noAccount: return refusedLine(id, kNoPasswordToChange);
        case Change::notSaved: break;
    }
    return refusedLine(id, kPasswordNotSaved);
}

// Gives a guest's app its person. Without another app for that person, the same process goes on
// under the new number. Otherwise, say app-5 logs in as user 7 while app-2 is already theirs, the
// sessions of app-5 move to app-2 and app-5 is retired.
void Gateway::becomePerson(const std::shared_ptr<App>& app, std::int64_t userId) {
    std::lock_guard lock(mutex_);
    std::shared_ptr<App> existing;
    for (const auto& other : apps_) {
        if (other != app && !other->retired && other->userId == userId) existing = other;
    }
    if (!existing) {
        app->userId = userId;
        // A person's app no longer needs its invitation, and a later start must not offer signing
        // up.
        app->maySignUp = false;
        app->invitation.clear();
        return;
    }
    // The person has an app already (another phone): this session moves there, and the
    // guest's app goes.
    for (auto& [id, session] : sessions_) {
        if (session->app == app) session->app = existing;
    }
    app->retired = true;
    // Queued, not stopped here: the answer to the log-in still has to go out through this app, and
    // stopApp() takes startMutex, which must not be taken while mutex_ is held.
    toStop_.push_back(app);
    stopChanged_.notify_all();
}

// The order matters: first the app is retired and stopped, then the items are withdrawn, then the
// account goes. A failure before the last step leaves the account in place, so the removal can be
// asked for again.
std::string Gateway::removePerson(std::int64_t id, std::int64_t userId) {
    if (userId == kStarterUserId) return refusedLine(id, "The person who started this Lendrobe cannot be removed.");
    const auto people = accounts_.list();
    if (std::none_of(people.begin(), people.end(), [&](const Account& a) { return a.userId == userId; })) {
        return refusedLine(id, "Nobody with this number has joined.");
    }
    std::vector<std::shared_ptr<App>> theirs;
    {
        std::lock_guard lock(mutex_);
        for (const auto& app : apps_) {
            if (app->userId == userId && !app->retired) {
                // Marked under the same lock that empties the sessions, so no request can start
                // the app again in between.
                app->retired = true;
                theirs.push_back(app);
            }
        }
        for (auto& [sessionId, session] : sessions_) {
            // The session stays, without an app, so the browser is told of the removal instead of
            // being taken for a new guest.
            if (session->app && session->app->userId == userId) session->app = nullptr;
        }
    }
    // Their app is another process than the starter's, whose channel this is: it is stopped
    // now, before its records could be saved over the change below.
    for (const auto& app : theirs) stopApp(app);
    std::string refusal;
    if (!withdrawNeighbourItems(userId, refusal)) return refusedLine(id, refusal);
    if (!accounts_.remove(userId, refusal)) return refusedLine(id, refusal);
    // Items they lent out that the borrowers said were back before this: nobody is left to
    // confirm them. A save that fails leaves them for the next claim or start.
    std::string unsaved;
    // After the account is removed, because the check asks accounts_ which owners are gone.
    endUnconfirmableClaims(unsaved);
    return answerLine(id, "removed", [&](std::string& out) {
        JsonObjectWriter removed(out);
        removed.whole("user_ID", static_cast<std::uint64_t>(userId));
    });
}

// Ends the session of every browser that uses this app, so logging out on one phone logs out the
// person's others too. As the record is retired, a later log-in does not find it, and the new
// guest's app becomes the person's.
std::string Gateway::logOut(const std::shared_ptr<App>& app, std::int64_t id) {
    std::lock_guard lock(mutex_);
    if (!app->userId) return refusedLine(id, "Nobody is logged in here.");
    if (app->userId == kStarterUserId) {
        return refusedLine(id, "The person who started this Lendrobe comes in by the address it printed, so there is "
                               "no logging out.");
    }
    // A browser without a session comes back to the start screens, where anyone can log in.
    std::erase_if(sessions_, [&](const auto& entry) { return entry.second->app == app; });
    // Stopped by the housekeeper, after this answer has gone out: the app's own screens are
    // nobody's now.
    app->retired = true;
    toStop_.push_back(app);
    stopChanged_.notify_all();
    return answerLine(id, "loggedOut", [](std::string& out) { out += "{}"; });
}

// Supplies the two questions the document's function asks about an owner: is the person still
// here, and were they removed. The starter has no account and is counted as here by number. The
// namespace is spelled out because this method's own name would otherwise hide the function.
std::vector<EndedClaim> Gateway::endUnconfirmableClaims(std::string& refusal) {
    return neighbours::endUnconfirmableClaims(
        [this](std::int64_t owner) { return owner == kStarterUserId || accounts_.has(owner); },
        [this](std::int64_t owner) { return accounts_.wasRemoved(owner); }, refusal);
}

// Ends all claims that nobody can confirm and looks for this one among them. If it is there, the
// loan is over at once ("loanEnded"); if not, the owner can still confirm it and the borrower is
// told "waiting". Both item and borrower must match, since the same pass may end other people's
// claims.
std::string Gateway::claimMade(std::int64_t id, std::int64_t userId, std::int64_t itemId) {
    std::string refusal;
    const std::vector<EndedClaim> ended = endUnconfirmableClaims(refusal);
    if (!refusal.empty()) return refusedLine(id, refusal);
    for (const EndedClaim& claim : ended) {
        if (claim.itemId == itemId && claim.borrower == userId) {
            return answerLine(id, "loanEnded", [&](std::string& out) {
                JsonObjectWriter loan(out);
                loan.whole("item_id", static_cast<std::uint64_t>(itemId));
            });
        }
    }
    return answerLine(id, "waiting", [](std::string& out) { out += "{}"; });
}

// For callers that do not hold startMutex. The mutex cannot be locked twice by one thread, so code
// that already holds it calls stopStarted() instead.
void Gateway::stopApp(const std::shared_ptr<App>& app) {
    std::lock_guard starting(app->startMutex);
    stopStarted(app);
}

// The caller holds startMutex. Both pointers are moved out under the lock, which leaves the record
// without a process: a second call finds nothing to stop, and running() would start afresh. The
// relay is stopped before the process whose stream it reads.
void Gateway::stopStarted(const std::shared_ptr<App>& app) {
    std::shared_ptr<AppProcess> process;
    std::shared_ptr<StreamRelay> relay;
    {
        std::lock_guard lock(mutex_);
        process = std::move(app->process);
        relay = std::move(app->relay);
    }
    if (server_) server_->closeStreams(app->channel);
    if (relay) relay->stop();
    if (process) process->stop();
}

// housekeep() chose this process earlier, without startMutex. Since then a request may have
// arrived or another process taken its place, so both are checked again. Returns true only if the
// app was stopped here.
bool Gateway::stopIfStill(const std::shared_ptr<App>& app, const std::shared_ptr<AppProcess>& seen) {
    std::lock_guard starting(app->startMutex);
    {
        std::lock_guard lock(mutex_);
        if (app->process != seen || app->activeRequests > 0) return false;
    }
    stopStarted(app);
    return true;
}

// Works in three steps: collects what is due under mutex_, acts on it with the lock released,
// since checking passwords and stopping processes take time, then clears the tables under the lock
// again. housekeeping_ keeps two rounds from overlapping.
void Gateway::housekeep() {
    std::lock_guard once(housekeeping_);
    const auto now = clock_.now();
    std::vector<DelayedLogIn> due;
    std::vector<std::shared_ptr<App>> toStop;
    std::vector<std::pair<std::shared_ptr<App>, std::shared_ptr<AppProcess>>> candidates;
    std::vector<std::shared_ptr<App>> idle;
    {
        std::lock_guard lock(mutex_);
        for (auto it = delayed_.begin(); it != delayed_.end();) {
            if (it->due <= now) {
                due.push_back(std::move(*it));
                it = delayed_.erase(it);
            } else {
                ++it;
            }
        }
        toStop.swap(toStop_);
        for (const auto& app : apps_) {
            if (!app->process || app->activeRequests > 0) continue;
            // A process that has ended is collected whatever its age, a live one once it has been
            // unused for the whole idle limit.
            if (!app->process->alive() || now - app->lastUsed >= options_.idleLimit) {
                candidates.emplace_back(app, app->process);
            }
        }
    }
    for (auto& attempt : due) {
        const auto app = attempt.app.lock();
        // Nobody is left to answer (logged out, removed meanwhile): the attempt still lets go
        // of its keys, or that person and address could never try again.
        if (!app) {
            limiter_.abandon(attempt.names, attempt.address);
            continue;
        }
        const std::string answer =
            attempt.changingFor ? finishPasswordChange(attempt.id, attempt.changingFor, attempt.names, attempt.address,
                                                       attempt.password, attempt.newPassword)
                                : finishLogIn(app, attempt.id, attempt.who, attempt.password);
        // Read after the attempt was finished. An app retired by that log-in still has its
        // process, as it joins toStop_ for a later round, so the answer can go out.
        std::shared_ptr<AppProcess> process;
        {
            std::lock_guard lock(mutex_);
            process = app->process;
        }
        if (process) process->send(answer);
    }
    for (const auto& [app, seen] : candidates) {
        // A page that is open and listening is not idle.
        if (seen->alive() && server_->openStreams(app->channel) > 0) continue;
        // Sets an idle app apart from one whose process ended by itself. In the second case a
        // guest keeps the session, and the next request starts a new process.
        const bool wasIdle = seen->alive();
        if (stopIfStill(app, seen) && wasIdle) idle.push_back(app);
    }
    // After the delayed attempts, so that their answers leave before any of these apps is stopped.
    for (const auto& app : toStop) stopApp(app);
    {
        std::lock_guard lock(mutex_);
        // A guest whose app went idle has nothing to come back to: the session goes with it.
        for (const auto& app : idle) {
            // A person's record stays, and their next request starts the app again.
            if (!app->userId) app->retired = true;
        }
        // Sessions without an app are kept: they are how a removed person's browser learns of it.
        std::erase_if(sessions_, [](const auto& entry) { return entry.second->app && entry.second->app->retired; });
        std::erase_if(apps_, [this](const std::shared_ptr<App>& app) {
            // A record goes only when it is retired, its process has been taken out by
            // stopStarted(), and no session points to it.
            if (!app->retired || app->process) return false;
            for (const auto& [id, session] : sessions_) {
                if (session->app == app) return false;
            }
            return true;
        });
    }
    if (now - lastHeartbeat_ >= kStreamHeartbeat) {
        lastHeartbeat_ = now;
        // A line that begins with a colon is a comment in an event stream, so the page sees no
        // message while the connection still carries traffic.
        server_->heartbeatStreams(": still here\n\n");
    }
}

// The order matters: the housekeeper ends first, as it uses both the server and the apps; then the
// server, so no request starts an app again; then the apps. A second call, such as the
// destructor's after an explicit stop, returns at once.
void Gateway::stop() {
    {
        std::lock_guard lock(stopMutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    stopChanged_.notify_all();
    if (housekeeper_.joinable()) housekeeper_.join();
    if (server_) server_->stop();
    std::vector<std::shared_ptr<App>> apps;
    {
        std::lock_guard lock(mutex_);
        apps = apps_;
        // Attempts still waiting are dropped without an answer, as their apps are about to stop.
        delayed_.clear();
    }
    // From a copy and without mutex_, which stopApp() takes itself.
    for (const auto& app : apps) stopApp(app);
}

// Counts live processes, not records: an idle person's app keeps its record but is not counted.
std::size_t Gateway::runningApps() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(apps_.begin(), apps_.end(), [](const std::shared_ptr<App>& app) {
        return app->process && app->process->alive();
    }));
}

}  // namespace host::neighbours

namespace host::neighbours {

// Includes delayed password changes, which wait in the same queue.
std::size_t Gateway::delayedLogIns() const {
    std::lock_guard lock(mutex_);
    return delayed_.size();
}

}  // namespace host::neighbours
