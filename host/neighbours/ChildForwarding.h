#pragma once

// Hands a browser's request to a person's app on loopback and its answer back, and relays the
// app's event stream.
//
// Decisions:
// - The gateway speaks to the app as the app's own page would: Host is the app's loopback
//   address, the one cookie is the app's own token, and Origin (already checked against the
//   gateway) is left out. The browser's cookies never reach the app, and the app's cookies,
//   token and port never reach the browser: Set-Cookie and Location are dropped from answers.
// - One connection per request (loopback connects in microseconds; nothing is kept to go
//   stale when an app stops), every read and write within kForwardTimeout.
// - The stream relay: one thread per running app holds the app's /api/stream open and
//   publishes each message, as it is, on the gateway's stream channel of that app.

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <mutex>
#include <thread>

#include "host/web/HttpServer.h"

namespace host::neighbours {

inline constexpr std::chrono::seconds kForwardTimeout{30};
// The largest answer relayed: the biggest picture an app serves fits many times.
inline constexpr std::size_t kForwardedAnswerLimit = 64 * 1024 * 1024;

enum class Forwarded {
    answered,     // `response` holds the app's answer
    unreachable,  // nothing was sent: the app is not listening (the caller may start it again)
    cutOff,       // the request went out but no whole answer came back
};

// Forwards `request` to the app on 127.0.0.1:`port` with `token`; `response`'s headers are
// replaced by the app's.
Forwarded forwardToApp(const web::HttpRequest& request, int port, const std::string& token,
                       web::HttpResponse& response);

class StreamRelay {
public:
    // Calls `publish(message)` for every message of the app's stream, on its own thread, until
    // stop() or the app's stream ends.
    StreamRelay(int port, std::string token, std::function<void(std::string message)> publish);
    ~StreamRelay();
    StreamRelay(const StreamRelay&) = delete;
    StreamRelay& operator=(const StreamRelay&) = delete;
    void stop();

private:
    void run(int port, std::string token);
    bool stopping();

    std::function<void(std::string)> publish_;
    // The stream's socket while run() holds it open, -1 before and after: stop() shuts down
    // only that socket, never a later one given the same number once run() has closed it.
    std::mutex socketMutex_;
    int socket_ = -1;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace host::neighbours
