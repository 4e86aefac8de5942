#pragma once

// One `lendrobe` process serving on a free loopback port, started on a given bundle and
// documents directory; its output goes to files beside them (NAME.out, NAME.err).

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace loadtest {

class AppProcess {
public:
    // Starts the program and waits for the line with the address to open. Nothing (with a
    // reason) when it cannot be started or exits or stays silent first.
    static std::unique_ptr<AppProcess> start(const std::filesystem::path& program,
                                             const std::filesystem::path& bundle,
                                             const std::filesystem::path& documents,
                                             const std::filesystem::path& logStem, std::string& error);
    // Still running: killed.
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    pid_t pid() const { return pid_; }
    int port() const { return port_; }
    const std::string& token() const { return token_; }

    // False once the process has ended (on its own or killed).
    bool isRunning();
    // How it ended, e.g. "was killed by signal 11 (Segmentation fault)"; empty while running.
    std::string howItEnded() const;
    // Stops it as Ctrl-C does and waits; empty when it exited with code 0, else what happened.
    std::string stop(std::chrono::seconds patience);

private:
    AppProcess() = default;
    void noteExit(int status);

    pid_t pid_ = -1;
    int port_ = 0;
    std::string token_;
    std::optional<int> exitStatus_;
};

// The resident set size of a process (VmRSS), or nothing once it is gone.
std::optional<std::uint64_t> residentBytes(pid_t pid);

}  // namespace loadtest
