#pragma once

// One real `lendrobe` process on a free loopback port, its standard output drained by a thread
// (as a terminal would read it) so the app never waits on a full pipe, and its peak memory.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace actionsbench {

class AppUnderTest {
public:
    // Starts `program` on the bundle and waits (up to a minute) for its address line. Nothing,
    // with a reason, when it cannot be started or ends first.
    static std::unique_ptr<AppUnderTest> start(const std::filesystem::path& program,
                                               const std::filesystem::path& bundle,
                                               const std::filesystem::path& documents, std::string& error,
                                               const std::vector<std::string>& extraArguments = {});
    // Stops it as Ctrl-C does (killed if it takes more than a minute).
    ~AppUnderTest();
    AppUnderTest(const AppUnderTest&) = delete;
    AppUnderTest& operator=(const AppUnderTest&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    const std::string& token() const { return token_; }
    // The largest resident set the process has had so far (VmHWM), in bytes; 0 once it is gone.
    std::uint64_t peakResidentBytes() const;
    // Bytes the app has written to its standard output so far.
    std::uint64_t consoleBytes() const { return consoleBytes_.load(); }
    // Ends the process as Ctrl-C does and says how it ended ("" for a clean exit).
    std::string stop();

private:
    AppUnderTest() = default;
    void drain(int fd);

    pid_t pid_ = -1;
    int port_ = 0;
    std::string token_;
    std::atomic<std::uint64_t> consoleBytes_{0};
    std::atomic<bool> addressSeen_{false};
    std::string firstLines_;  // written by the drain thread until addressSeen_
    std::thread drainer_;
};

}  // namespace actionsbench
