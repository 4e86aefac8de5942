// The real `lendrobe --neighbours`, as a process: stopped by SIGTERM while people's apps run, it
// leaves none of them behind. Each app's pid is taken from /proc while the gateway runs and
// looked up again once the gateway has been waited for.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The processes whose parent is `parent`, from /proc/<pid>/stat.
std::set<pid_t> childrenOf(pid_t parent) {
    std::set<pid_t> children;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (command) state ppid ...": the command may hold spaces and parentheses.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        pid_t ppid = 0;
        if (rest >> state >> ppid && ppid == parent) children.insert(static_cast<pid_t>(std::stol(name)));
    }
    return children;
}

bool processExists(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// The gateway as a child of this test: its standard output read line by line; killed and
// waited for on every path out of the test, failures included.
class GatewayProcess {
public:
    GatewayProcess(const fs::path& bundle, const fs::path& documents) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<std::string> argv{LENDROBE_APP, "--neighbours", "--port", "0", "--bundle", bundle.string(),
                                      "--documents", documents.string(), "--no-browser"};
        std::vector<char*> pointers;
        for (auto& argument : argv) pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        if (::posix_spawn(&pid_, pointers[0], &actions, nullptr, pointers.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        output_ = ::fdopen(out[0], "r");
    }
    ~GatewayProcess() {
        // A test that failed half way: the gateway and the apps it started go at once.
        if (pid_ > 0) {
            for (pid_t app : childrenOf(pid_)) ::kill(app, SIGKILL);
            ::kill(pid_, SIGKILL);
            waitForExit();
        }
        if (output_) std::fclose(output_);
    }
    GatewayProcess(const GatewayProcess&) = delete;
    GatewayProcess& operator=(const GatewayProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Everything printed up to `last` (a whole line); empty when the gateway ended first.
    std::string readUntil(const std::string& last) {
        std::string printed;
        char* line = nullptr;
        std::size_t capacity = 0;
        while (output_ && ::getline(&line, &capacity, output_) > 0) {
            printed += line;
            if (std::string(line) == last + "\n") {
                std::free(line);
                return printed;
            }
        }
        std::free(line);
        return {};
    }
    // Waits for the gateway to end; its wait status.
    int waitForExit() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    std::FILE* output_ = nullptr;
};

// Opens `address` as a browser would, following the gateway's one redirect to the name its
// sessions live under: the gateway starts that person's app to answer with its page.
void openAsABrowser(std::string address) {
    for (int hop = 0; hop < 2; ++hop) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(address, parts, std::regex(R"(http://([^/:]+):(\d+)(/.*))"))) << address;
        httplib::Client client("127.0.0.1", std::stoi(parts[2].str()));
        client.set_read_timeout(120, 0);
        const auto answer = client.Get(parts[3].str(), {{"Host", parts[1].str() + ":" + parts[2].str()}});
        ASSERT_TRUE(answer) << address;
        if (answer->status == 303) {
            address = answer->get_header_value("Location");
            continue;
        }
        EXPECT_EQ(answer->status, 200) << answer->body;
        EXPECT_TRUE(answer->has_header("Set-Cookie"));
        return;
    }
    FAIL() << "redirected more than once, last to " << address;
}

TEST(GatewaySignal, SigtermWhileAppsRunLeavesNoAppBehind) {
    const testsupport::TempDir folder("gateway-signal");
    fs::create_directories(folder / "Documents");
    GatewayProcess gateway(folder / "Bundle", folder / "Documents");
    ASSERT_GT(gateway.pid(), 0);
    const std::string printed = gateway.readUntil("Press Ctrl-C to stop.");
    std::smatch start;
    std::smatch invite;
    ASSERT_TRUE(std::regex_search(printed, start, std::regex(R"(Open (\S+))"))) << printed;
    ASSERT_TRUE(std::regex_search(printed, invite, std::regex(R"(Invite: (\S+))"))) << printed;

    openAsABrowser(start[1].str());
    openAsABrowser(invite[1].str());
    const std::set<pid_t> apps = childrenOf(gateway.pid());
    ASSERT_EQ(apps.size(), 2u) << "the starter's app and the guest's";

    ASSERT_EQ(::kill(gateway.pid(), SIGTERM), 0);
    const int status = gateway.waitForExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (pid_t app : apps) {
        EXPECT_FALSE(processExists(app)) << "app " << app << " outlived the gateway";
        if (processExists(app)) ::kill(app, SIGKILL);
    }
}

}  // namespace
