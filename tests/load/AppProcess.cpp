/*
 * Launches a lendrobe child with posix_spawn, waits until its redirected output holds the address
 * line, and keeps the port and token read from it. The exit status is the shared state: isRunning
 * polls waitpid without blocking and stores the status once the child is reaped, and howItEnded,
 * stop and the destructor rely on that record. A separate reader takes a process's resident memory
 * from /proc.
 */
#include "AppProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <charconv>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace loadtest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kStartPatience = 30s;

// Takes the raw status from waitpid, which must go through the W macros before it means anything:
// an exit with code 1 arrives as 256 on Linux.
std::string describeStatus(int status) {
    if (WIFEXITED(status)) return "exited with code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return "was killed by signal " + std::to_string(signal) + " (" + ::strsignal(signal) + ")";
    }
    return "ended with status " + std::to_string(status);
}

// The port and token of the "Open http://127.0.0.1:PORT/?token=HEX" line, once it is there.
bool findAddress(const fs::path& output, int& port, std::string& token) {
    // "Open http://127.0.0.1:PORT/?token=<64 hex digits>"
    static constexpr std::string_view kStart = "Open http://127.0.0.1:";
    static constexpr std::string_view kToken = "/?token=";
    // Reopened and read from the top on each poll, since the child may still be writing.
    std::ifstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        std::string_view rest(line);
        if (!rest.starts_with(kStart)) continue;
        rest.remove_prefix(kStart.size());
        int number = 0;
        // Parsing stops at the first non-digit: "8080/?token=ab" gives 8080 and leaves
        // "/?token=ab".
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
        if (error != std::errc() || end == rest.data()) continue;
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        if (!rest.starts_with(kToken)) continue;
        rest.remove_prefix(kToken.size());
        // The exact length also rejects a line caught half written; the next poll then sees it
        // whole.
        if (rest.size() != 64 || rest.find_first_not_of("0123456789abcdef") != std::string_view::npos) continue;
        port = number;
        token = std::string(rest);
        return true;
    }
    return false;
}

}  // namespace

// The child is owned by `process` from the spawn on, so each early return after it runs the
// destructor, which kills a child that is still running.
std::unique_ptr<AppProcess> AppProcess::start(const fs::path& program, const fs::path& bundle,
                                              const fs::path& documents, const fs::path& logStem,
                                              std::string& error) {
    const std::string out = logStem.string() + ".out";
    const std::string err = logStem.string() + ".err";
    std::vector<std::string> words{program.string(), "--port",     "0", "--bundle", bundle.string(),
                                   "--documents",    documents.string(), "--no-browser"};
    // These pointers lead into the strings of `words`, which must stay unchanged until the spawn
    // is done.
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    // Truncating matters: an address left by an earlier run with the same log stem would otherwise
    // be taken for this one's.
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::unique_ptr<AppProcess> process(new AppProcess);
    const int spawned = ::posix_spawn(&process->pid_, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // posix_spawn returns the error number itself and leaves the pid unspecified on failure, so it
    // is reset to keep the destructor from signalling a stranger.
    if (spawned != 0) {
        process->pid_ = -1;
        error = "cannot start " + program.string() + ": " + std::strerror(spawned);
        return nullptr;
    }

    const auto deadline = std::chrono::steady_clock::now() + kStartPatience;
    while (!findAddress(out, process->port_, process->token_)) {
        if (!process->isRunning()) {
            error = program.string() + " " + process->howItEnded() + " before printing its address (see " + err + ")";
            return nullptr;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            error = program.string() + " printed no address within 30 s (see " + out + ")";
            return nullptr;
        }
        std::this_thread::sleep_for(20ms);
    }
    return process;
}

AppProcess::~AppProcess() {
    // The pid must be positive, as kill with -1 would signal every process it may reach. After the
    // kill, the blocking waitpid reaps the child so no zombie stays.
    if (pid_ > 0 && isRunning()) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

void AppProcess::noteExit(int status) { exitStatus_ = status; }

bool AppProcess::isRunning() {
    // Once reaped, the pid may be given to another process, so a recorded exit ends the matter
    // before any waitpid.
    if (exitStatus_) return false;
    int status = 0;
    // With WNOHANG this returns 0 while the child runs, and its pid once, when it is reaped.
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) noteExit(status);
    return !exitStatus_;
}

std::string AppProcess::howItEnded() const { return exitStatus_ ? describeStatus(*exitStatus_) : std::string(); }

std::string AppProcess::stop(std::chrono::seconds patience) {
    if (!isRunning()) return "lendrobe " + howItEnded() + " before it was asked to stop";
    ::kill(pid_, SIGINT);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (isRunning()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            noteExit(status);
            return "lendrobe did not stop within " + std::to_string(patience.count()) + " s of SIGINT";
        }
        std::this_thread::sleep_for(20ms);
    }
    // The loop ends only after isRunning has recorded a status, so the dereference holds.
    if (WIFEXITED(*exitStatus_) && WEXITSTATUS(*exitStatus_) == 0) return {};
    return "lendrobe " + howItEnded() + " on SIGINT";
}

// Expects a line such as "VmRSS: 2048 kB", which gives 2097152 bytes. A zombie's status file has
// no such line, and a reaped process has no file; both yield nothing.
std::optional<std::uint64_t> residentBytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) != 0) continue;
        std::istringstream fields(line.substr(6));
        std::uint64_t kibibytes = 0;
        std::string unit;
        if (fields >> kibibytes >> unit && unit == "kB") return kibibytes * 1024;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace loadtest
