// `lendrobe --person ... --channel-fd 3` as the host of neighbours mode starts it: the test holds
// the other end of the channel.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/web/BundleLock.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const std::string kProgram = LENDROBE_BINARY_DIR "/lendrobe";

struct Child {
    pid_t pid = -1;
    int channel = -1;  // our end; -1 when the child was given none
};

// Starts the program with `arguments`; with `giveChannel`, one end of a socketpair becomes its
// descriptor 3. Standard error goes to `errFile`.
Child spawnPerson(const std::vector<std::string>& arguments, bool giveChannel, const fs::path& errFile) {
    std::vector<std::string> all{kProgram};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int ends[2] = {-1, -1};
    if (giveChannel && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return {};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (giveChannel) posix_spawn_file_actions_adddup2(&files, ends[1], 3);
    Child child;
    const int spawned = ::posix_spawn(&child.pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (giveChannel) ::close(ends[1]);
    if (spawned != 0) {
        if (giveChannel) ::close(ends[0]);
        return {};
    }
    child.channel = giveChannel ? ends[0] : -1;
    return child;
}

// Waits for the child to end (a child that would run on is killed after a minute, so the test
// fails instead of hanging): its exit code, or nothing when it had to be killed.
std::optional<int> exitCode(pid_t pid) {
    int status = 0;
    for (int wait = 0; wait < 600; ++wait) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
        }
        ::usleep(100'000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return std::nullopt;
}

std::optional<std::string> readLine(int descriptor) {
    std::string line;
    char byte = 0;
    for (;;) {
        pollfd watched{descriptor, POLLIN, 0};
        if (::poll(&watched, 1, 60'000) != 1) return std::nullopt;
        if (::read(descriptor, &byte, 1) != 1) return std::nullopt;
        if (byte == '\n') return line;
        line += byte;
    }
}

class PersonProcess : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kProgram)) GTEST_SKIP() << "lendrobe not built";
        // The host makes the bundle before it starts anyone's app.
        fs::create_directories(bundle());
        for (const char* file : {"Main.storyboard.json", "search.json", "test2.json"}) {
            fs::copy_file(fs::path(LENDROBE_RESOURCES_DIR) / file, bundle() / file);
        }
        for (const char* folder : {"Assets", "fonts"}) {
            fs::copy(fs::path(LENDROBE_RESOURCES_DIR) / folder, bundle() / folder, fs::copy_options::recursive);
        }
    }
    fs::path bundle() const { return root_ / "Bundle"; }
    std::vector<std::string> common(const std::string& listen = "127.0.0.1") const {
        return {"--listen", listen, "--port", "0", "--no-browser", "--bundle", bundle().string(),
                "--documents", (root_ / "Documents").string(), "--screen", "375x667"};
    }
    std::string errors() const { return testsupport::readText(root_ / "err.txt"); }
    // Starts a person's app with `arguments` and the common ones: the child, and what its first
    // line on the channel says ("ready": port and token), or null when it said nothing.
    std::pair<Child, json> startPerson(std::vector<std::string> arguments) const {
        for (const std::string& argument : common()) arguments.push_back(argument);
        Child child = spawnPerson(arguments, true, root_ / "err.txt");
        if (child.pid <= 0) return {child, nullptr};
        const auto line = readLine(child.channel);
        return {child, line ? json::parse(*line)["ready"] : json(nullptr)};
    }

    testsupport::TempDir root_{"person"};
};

// The app says where it serves, serves there with its own token and no bundle lock (the host
// holds that one), and stops when the host closes the channel.
TEST_F(PersonProcess, ReportsItsPortAndTokenServesAndStopsWhenTheHostGoes) {
    const auto [child, ready] = startPerson({"--person", "guest", "--may-sign-up", "--channel-fd", "3"});
    ASSERT_GT(child.pid, 0);
    ASSERT_FALSE(ready.is_null()) << errors();
    const int port = ready["port"].get<int>();
    const std::string token = ready["token"].get<std::string>();
    EXPECT_GT(port, 0);
    EXPECT_EQ(token.size(), 64u) << token;

    httplib::Client client("127.0.0.1", port);
    const httplib::Headers withToken{{"Cookie", "lendrobe_" + std::to_string(port) + "=" + token}};
    const auto shown = client.Get("/api/render", withToken);
    ASSERT_TRUE(shown) << httplib::to_string(shown.error());
    EXPECT_EQ(shown->status, 200);
    EXPECT_NE(shown->body.find("Continue"), std::string::npos) << "the guest starts on the start screen";
    const auto refused = client.Get("/api/render");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401) << "nothing without the token";
    {
        std::optional<host::web::BundleLock> lock;
        std::string detail;
        EXPECT_EQ(host::web::BundleLock::take(bundle(), lock, detail), host::web::BundleLock::Outcome::taken)
            << "the host holds the bundle's lock, not a person's app: " << detail;
    }

    ::close(child.channel);
    EXPECT_EQ(exitCode(child.pid), 0) << errors();
}

// The host starts a signed-in person's app again after its idle minutes or a crash: it shows
// the tabs as that person from its first screen, while a guest's shows the start screen.
TEST_F(PersonProcess, ASignedInPersonsFirstScreenIsTheTabs) {
    struct Case {
        const char* person;
        const char* shows;
        const char* hides;
    };
    const Case cases[] = {
        {"123", "Wren A.", "Continue"},
        {"guest", "Continue", "Wren A."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.person);
        const auto [child, ready] = startPerson({"--person", c.person, "--channel-fd", "3"});
        ASSERT_GT(child.pid, 0);
        ASSERT_FALSE(ready.is_null()) << errors();
        const int port = ready["port"].get<int>();
        httplib::Client client("127.0.0.1", port);
        const auto shown = client.Get(
            "/api/render", httplib::Headers{{"Cookie", "lendrobe_" + std::to_string(port) + "=" +
                                                           ready["token"].get<std::string>()}});
        ::close(child.channel);
        EXPECT_EQ(exitCode(child.pid), 0) << errors();
        ASSERT_TRUE(shown) << httplib::to_string(shown.error());
        ASSERT_EQ(shown->status, 200);
        EXPECT_NE(shown->body.find(c.shows), std::string::npos) << shown->body.substr(0, 2000);
        EXPECT_EQ(shown->body.find(c.hides), std::string::npos);
    }
}

TEST_F(PersonProcess, RefusesOptionsThatMakeNoPersonsApp) {
    struct Case {
        std::vector<std::string> arguments;
        bool giveChannel;
        const char* says;
        const char* listen = "127.0.0.1";
    };
    const Case cases[] = {
        {{"--person", "seven", "--channel-fd", "3"}, true, "--person is a user_ID (a whole number) or guest"},
        {{"--person", "7", "--may-sign-up", "--channel-fd", "3"}, true, "--may-sign-up is for a guest only"},
        {{"--person", "guest"}, false, "--person needs --channel-fd"},
        {{"--person", "guest", "--channel-fd", "3"}, false, "--channel-fd 3 is not an open socket"},
        {{"--channel-fd", "3"}, true, "go with --person"},
        {{"--person", "guest", "--channel-fd", "3"}, true, "serves loopback alone", "0.0.0.0"},
        {{"--person", "123", "--channel-fd", "3", "--reset"}, true, "--reset is the host's to do"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> arguments = common(c.listen);
        for (const std::string& argument : c.arguments) arguments.push_back(argument);
        const Child child = spawnPerson(arguments, c.giveChannel, root_ / "err.txt");
        ASSERT_GT(child.pid, 0);
        EXPECT_EQ(exitCode(child.pid), 2);
        EXPECT_NE(errors().find(c.says), std::string::npos) << errors();
        if (child.channel >= 0) ::close(child.channel);
    }
}

}  // namespace
