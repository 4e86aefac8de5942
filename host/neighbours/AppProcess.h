#pragma once

// One person's app, as a child process of the gateway, and the gateway's end of its channel.
//
// Decisions:
// - Started with posix_spawn (safe in a process with threads): the channel's socket becomes
//   the child's descriptor 3 and every other descriptor above 2 is closed in the child, so no
//   app holds the gateway's listening socket or its bundle lock.
// - A reader thread reads the channel: the first line must be {"ready":{"port":P,"token":T}};
//   every later line goes to the message handler, on that thread. The end of the channel
//   means the app is gone (exited, crashed, killed): alive() turns false and the gateway
//   starts it again on the person's next request.
// - stop(): SIGTERM, up to kStopGrace for the app to end, then SIGKILL; the child is always
//   waited for and the reader thread always joined before stop() returns.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/json/JsonValue.h"

namespace host::neighbours {

inline constexpr std::chrono::seconds kStopGrace{5};

struct AppLaunch {
    std::filesystem::path program;
    // Everything after the program's name; "--channel-fd 3" is the caller's to include.
    std::vector<std::string> arguments;
    std::chrono::milliseconds readyTimeout{30000};
    // NAME=value entries that replace (or add to) the gateway's own environment in the app's.
    std::vector<std::string> environment;
};

class AppProcess {
public:
    using MessageHandler = std::function<void(AppProcess&, const platform::JsonValue& message)>;

    // Starts the app and waits until it is serving. Null, with the reason, when it could not be
    // started, ended first, or was not ready in time (it is then stopped).
    static std::shared_ptr<AppProcess> start(const AppLaunch& launch, MessageHandler onMessage, std::string& error);
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    int port() const { return port_; }
    const std::string& token() const { return token_; }
    pid_t pid() const { return pid_; }
    bool alive() const { return alive_.load(); }
    // Any thread: one line to the app. False when it is gone.
    bool send(const std::string& line);
    // Any thread but the reader's (never from the message handler), once or more; see above.
    void stop();

private:
    AppProcess() = default;
    void readChannel();

    pid_t pid_ = -1;
    int channel_ = -1;
    int port_ = 0;
    std::string token_;
    MessageHandler onMessage_;
    std::thread reader_;
    std::atomic<bool> alive_{true};
    std::mutex mutex_;
    std::condition_variable readyChanged_;
    bool ready_ = false;
    bool ended_ = false;
    std::mutex sendMutex_;
    std::mutex stopMutex_;
    bool stopped_ = false;
};

}  // namespace host::neighbours
