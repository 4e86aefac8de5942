/*
 * Starts an app as a child process, passes its messages to a handler, and ends it. start() spawns
 * the child with one end of a socket pair, starts the reader thread and waits on readyChanged_
 * until that thread has stored the port and token or has given up. mutex_ guards ready_ and ended_
 * for that wait; sendMutex_ and stopMutex_ each serialise one method. The child is waited for only
 * in stop(), which the destructor also calls, so an app that died by itself keeps its pid reserved
 * until then.
 */
#include "host/neighbours/AppProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/neighbours/ChannelLines.h"

extern char** environ;

namespace host::neighbours {
namespace {

constexpr int kChildChannel = 3;

// Waits for `pid` at most `within`; true when it was reaped.
bool reapWithin(pid_t pid, std::chrono::milliseconds within) {
    const auto until = std::chrono::steady_clock::now() + within;
    while (true) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // waitpid gives 0 while the child runs. An error other than EINTR, such as ECHILD, leaves
        // nothing to wait for and counts as reaped.
        if (done == pid || (done < 0 && errno != EINTR)) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

std::shared_ptr<AppProcess> AppProcess::start(const AppLaunch& launch, MessageHandler onMessage, std::string& error) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        error = std::string("cannot make the app's channel: ") + std::strerror(errno);
        return nullptr;
    }
    // dup2 onto the same number would keep close-on-exec set: the child's end is moved above
    // the number it must end up as.
    const int childEnd = ::fcntl(pair[1], F_DUPFD_CLOEXEC, 10);
    ::close(pair[1]);
    if (childEnd < 0) {
        ::close(pair[0]);
        error = std::string("cannot make the app's channel: ") + std::strerror(errno);
        return nullptr;
    }

    std::vector<std::string> argv{launch.program.string()};
    argv.insert(argv.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<char*> pointers;
    for (auto& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childEnd, kChildChannel);
    // File actions run in the order they were added: this must follow the dup2, or it would close
    // childEnd before it was copied to 3.
    posix_spawn_file_actions_addclosefrom_np(&actions, kChildChannel + 1);
    // The gateway ignores SIGPIPE; the app sets up its own signals, from the defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // The gateway's environment, with the launch's own entries in place of any of the same name.
    std::vector<std::string> environment = launch.environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        // The '=' stays in the name, so a launch entry PATH=/x replaces the gateway's PATH=/bin
        // but not its PATHS=/y.
        const auto name = text.substr(0, text.find('=') + 1);
        const bool replaced = std::any_of(launch.environment.begin(), launch.environment.end(),
                                          [&](const std::string& own) { return own.rfind(name, 0) == 0; });
        if (!replaced) environment.emplace_back(text);
    }
    std::vector<char*> environmentPointers;
    for (auto& entry : environment) environmentPointers.push_back(entry.data());
    environmentPointers.push_back(nullptr);

    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, pointers[0], &actions, &attributes, pointers.data(), environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(childEnd);
    // The gateway's copy of the child's end is closed by now; left open, it would keep the reader
    // from seeing the end of the stream when the app exits. posix_spawn returns its error number,
    // so errno is not used here.
    if (spawned != 0) {
        ::close(pair[0]);
        error = "cannot start " + launch.program.string() + ": " + std::strerror(spawned);
        return nullptr;
    }

    std::shared_ptr<AppProcess> app(new AppProcess());
    app->pid_ = pid;
    app->channel_ = pair[0];
    app->onMessage_ = std::move(onMessage);
    // Last, since the thread uses channel_ and onMessage_ at once. It holds a plain pointer: a
    // shared_ptr would keep the object from being destroyed, and the destructor joins the thread
    // anyway.
    app->reader_ = std::thread([raw = app.get()] { raw->readChannel(); });

    std::unique_lock lock(app->mutex_);
    const bool settled =
        app->readyChanged_.wait_for(lock, launch.readyTimeout, [&] { return app->ready_ || app->ended_; });
    const bool ready = app->ready_;
    // Unlocked before stop() below, which joins the reader: the reader needs mutex_ to set ended_.
    lock.unlock();
    if (!ready) {
        error = settled ? "the app ended before it was serving" : "the app was not serving in time";
        app->stop();
        return nullptr;
    }
    return app;
}

AppProcess::~AppProcess() { stop(); }

void AppProcess::readChannel() {
    ChannelReader reader(channel_);
    while (auto line = reader.next()) {
        const auto parsed = platform::JsonValue::parse(*line);
        // A line that is not an object is not the channel: the app is ended as broken.
        if (!parsed.value || parsed.value->kind() != platform::JsonValue::Kind::Object) break;
        const platform::JsonValue& message = *parsed.value;
        bool wasReady = false;
        {
            std::lock_guard lock(mutex_);
            wasReady = ready_;
            if (!ready_) {
                const auto port = message["ready"]["port"].integerValue();
                const auto token = message["ready"]["token"].textValue();
                // Port 65535 passes, 0 and 65536 do not. Leaving the loop sets ended_ without
                // ready_, which start() reports as an app that ended too early.
                if (!port || *port <= 0 || *port > 65535 || !token || token->empty()) break;
                port_ = static_cast<int>(*port);
                token_ = std::string(*token);
                ready_ = true;
            }
        }
        if (!wasReady) {
            readyChanged_.notify_all();
            continue;
        }
        // May run before start() has returned, if the app sends more right after its ready line.
        if (onMessage_) onMessage_(*this, message);
    }
    alive_.store(false);
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    readyChanged_.notify_all();
    // Ends the app too when it is the one that spoke out of turn; nothing when it is gone.
    ::shutdown(channel_, SHUT_RDWR);
}

bool AppProcess::send(const std::string& line) {
    // One line may take several sends; the lock keeps lines from two threads from mixing.
    std::lock_guard lock(sendMutex_);
    return alive_.load() && writeChannelLine(channel_, line);
}

void AppProcess::stop() {
    std::lock_guard lock(stopMutex_);
    if (stopped_) return;
    stopped_ = true;
    ::kill(pid_, SIGTERM);
    if (!reapWithin(pid_, kStopGrace)) {
        ::kill(pid_, SIGKILL);
        reapWithin(pid_, std::chrono::hours(1));
    }
    ::shutdown(channel_, SHUT_RDWR);
    // The shutdown above wakes a reader blocked in read. It is joined before the close, so it
    // cannot read from a number already given to another descriptor.
    if (reader_.joinable()) reader_.join();
    alive_.store(false);
    ::close(channel_);
}

}  // namespace host::neighbours
