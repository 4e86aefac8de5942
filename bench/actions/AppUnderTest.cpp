/*
 * Runs the measured program as a child process and reads its standard output through a pipe. The
 * starting thread spawns the child and polls until the drain thread has found the address line,
 * which yields the port and token. That thread then goes on reading and counting bytes until the
 * pipe closes. Stopping has a fixed order: signal the child, reap it, then join the drain thread,
 * whose read ends once no process holds the write end.
 */
#include "AppUnderTest.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

extern char** environ;

namespace actionsbench {
namespace {

using namespace std::chrono_literals;

// "Open http://127.0.0.1:PORT/?token=<64 hex digits>"
bool parseAddress(std::string_view line, int& port, std::string& token) {
    static constexpr std::string_view kStart = "Open http://127.0.0.1:";
    static constexpr std::string_view kToken = "/?token=";
    if (!line.starts_with(kStart)) return false;
    line.remove_prefix(kStart.size());
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), port);
    if (error != std::errc() || end == line.data()) return false;
    line.remove_prefix(static_cast<std::size_t>(end - line.data()));
    if (!line.starts_with(kToken)) return false;
    line.remove_prefix(kToken.size());
    // With 4321 as the port, "/?token=" and then exactly 64 characters must follow. Their count is
    // checked, not that they are hex digits. On a mismatch here port is already overwritten, while
    // token is set only on success.
    if (line.size() != 64) return false;
    token = std::string(line);
    return true;
}

// Polls every 10 ms and reaps the child when it has ended, so its pid must not be signalled or
// waited for afterwards. False means it was still running at the deadline.
bool waitEnded(pid_t pid, std::chrono::seconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

}  // namespace

std::unique_ptr<AppUnderTest> AppUnderTest::start(const std::filesystem::path& program,
                                                  const std::filesystem::path& bundle,
                                                  const std::filesystem::path& documents, std::string& error,
                                                  const std::vector<std::string>& extraArguments) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return nullptr;
    }
    std::vector<std::string> words{program.string(), "--port", "0", "--bundle", bundle.string(),
                                   "--documents", documents.string(), "--no-browser"};
    words.insert(words.end(), extraArguments.begin(), extraArguments.end());
    std::vector<char*> argv;
    // These pointers refer into the strings of words, so words must stay unchanged until the
    // spawn.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    // Both pipe ends are close-on-exec; the copy on descriptor 1 is not, so the child keeps just
    // that one.
    posix_spawn_file_actions_adddup2(&files, pipeEnds[1], 1);
    std::unique_ptr<AppUnderTest> app(new AppUnderTest);
    const int spawned = ::posix_spawn(&app->pid_, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        // Keeps the destructor from signalling a process that was never started.
        app->pid_ = -1;
        error = "cannot start " + program.string() + ": " + std::strerror(spawned);
        return nullptr;
    }
    app->drainer_ = std::thread([raw = app.get(), fd = pipeEnds[0]] { raw->drain(fd); });
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // The acquire load pairs with the release store in drain, making port_ and token_ readable
    // here.
    while (!app->addressSeen_.load(std::memory_order_acquire)) {
        int status = 0;
        if (::waitpid(app->pid_, &status, WNOHANG) == app->pid_) {
            // This waitpid has reaped the child, so stop() must only join the drain thread.
            app->pid_ = -1;
            error = program.string() + " ended before printing its address";
            return nullptr;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            error = program.string() + " printed no address within a minute";
            // Dropping app here runs its destructor, which stops the child.
            return nullptr;
        }
        std::this_thread::sleep_for(10ms);
    }
    return app;
}

void AppUnderTest::drain(int fd) {
    std::vector<char> buffer(1 << 20);
    while (true) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        consoleBytes_ += static_cast<std::uint64_t>(got);
        // After the address is found, output is only counted, and port_ and token_ stay fixed.
        if (addressSeen_.load(std::memory_order_relaxed)) continue;
        firstLines_.append(buffer.data(), static_cast<std::size_t>(got));
        // Scanning restarts at the beginning of the collected text, so a line split across two
        // reads is found once its newline arrives.
        std::size_t lineStart = 0;
        for (std::size_t end; (end = firstLines_.find('\n', lineStart)) != std::string::npos; lineStart = end + 1) {
            if (parseAddress(std::string_view(firstLines_).substr(lineStart, end - lineStart), port_, token_)) {
                addressSeen_.store(true, std::memory_order_release);
                break;
            }
        }
    }
    ::close(fd);
}

std::uint64_t AppUnderTest::peakResidentBytes() const {
    if (pid_ <= 0) return 0;
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) != 0) continue;
        std::istringstream fields(line.substr(6));
        std::uint64_t kibibytes = 0;
        fields >> kibibytes;
        // The kernel reports kB: a value of 2048 becomes 2097152 bytes.
        return kibibytes * 1024;
    }
    return 0;
}

std::string AppUnderTest::stop() {
    std::string outcome;
    if (pid_ > 0) {
        ::kill(pid_, SIGINT);
        if (!waitEnded(pid_, 60s)) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            outcome = "did not stop within a minute of SIGINT";
        }
        // Makes a second call, such as the destructor's, skip the signal.
        pid_ = -1;
    }
    if (drainer_.joinable()) drainer_.join();
    return outcome;
}

AppUnderTest::~AppUnderTest() { stop(); }

}  // namespace actionsbench
