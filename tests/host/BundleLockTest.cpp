// One app per bundle: a second launch on a bundle an app runs on stops at once, says where the
// first one is, and changes no file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/web/BundleLock.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using host::web::BundleLock;

// Every file under `root` with its size, modification time and bytes: what "touched nothing"
// compares.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    // Paths relative to `root` are the keys, so two snapshots compare with ==: a file added,
    // removed or renamed gives a different set of keys, a changed one a different state. `root`
    // itself has no entry, because the iterator only visits what is below it.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        std::string state = std::to_string(info.st_size) + "@" + std::to_string(info.st_mtim.tv_sec) + "." +
                            std::to_string(info.st_mtim.tv_nsec) + ":" + std::to_string(info.st_mode);
        // Folders have no bytes to read, but their modification time is in the state already, so a
        // temporary file made and removed again in a subfolder can still show.
        if (entry.is_regular_file()) state += ":" + testsupport::readText(entry.path());
        files[fs::relative(entry.path(), root).string()] = state;
    }
    return files;
}

// Both holders live in this one process, so the lock must refuse a second take even from the
// process that has the first. A POSIX record lock would not, since it belongs to the whole
// process.
TEST(BundleLock, ASecondHolderIsRefusedAndToldTheFirstOnesAddress) {
    testsupport::TempDir bundle("bundle-lock");
    testsupport::writeText(bundle / "search.json", "[]");
    std::optional<BundleLock> first;
    std::string detail;
    ASSERT_EQ(BundleLock::take(bundle.path(), first, detail), BundleLock::Outcome::taken) << detail;

    std::optional<BundleLock> second;
    EXPECT_EQ(BundleLock::take(bundle.path(), second, detail), BundleLock::Outcome::heldByAnother);
    EXPECT_EQ(detail, "") << "no address recorded yet";
    EXPECT_FALSE(second);

    first->recordAddress("http://127.0.0.1:8123/?token=abc");
    // Taken after recordAddress, which itself writes the note into the bundle; an earlier snapshot
    // would blame that write on the refused holder.
    const auto before = snapshot(bundle.path());
    EXPECT_EQ(BundleLock::take(bundle.path(), second, detail), BundleLock::Outcome::heldByAnother);
    EXPECT_EQ(detail, "http://127.0.0.1:8123/?token=abc");
    EXPECT_EQ(snapshot(bundle.path()), before) << "a refused holder changes nothing";

    // Destroying the holder is the whole release. `second` stayed empty through both refusals and
    // can now take the same folder.
    first.reset();
    EXPECT_FALSE(fs::exists(bundle / host::web::kRunningNote)) << "the note goes with the lock";
    EXPECT_EQ(BundleLock::take(bundle.path(), second, detail), BundleLock::Outcome::taken) << detail;
}

// --reset moves a bundle aside while the app holds it: its note goes from the folder it is in,
// never from the new folder at the old path.
TEST(BundleLock, AMovedFolderKeepsItsLockAndItsNote) {
    // The lock has to follow the folder and not the path it was taken by: after the rename the old
    // path names another folder, with a note of its own.
    testsupport::TempDir root("bundle-lock-moved");
    fs::create_directory(root / "Bundle");
    std::optional<BundleLock> held;
    std::string detail;
    ASSERT_EQ(BundleLock::take(root / "Bundle", held, detail), BundleLock::Outcome::taken) << detail;
    held->recordAddress("http://old");
    fs::rename(root / "Bundle", root / "Aside");
    fs::create_directory(root / "Bundle");
    // A decoy at the old path. A release that removed the note by the remembered path would delete
    // this one and leave the one in Aside, and the last two checks would both fail.
    testsupport::writeText(root / "Bundle" / host::web::kRunningNote, "http://new\n");

    std::optional<BundleLock> other;
    EXPECT_EQ(BundleLock::take(root / "Aside", other, detail), BundleLock::Outcome::heldByAnother);
    EXPECT_EQ(detail, "http://old");
    held.reset();
    EXPECT_FALSE(fs::exists(root / "Aside" / host::web::kRunningNote));
    EXPECT_TRUE(fs::exists(root / "Bundle" / host::web::kRunningNote));
}

struct Finished {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Starts arguments[0], taken as a path without a PATH search, with no input and with `out` and
// `err` as its standard streams. Returns the process id, or -1 if it did not start. `arguments`
// must not be empty, and the caller closes its own descriptors and waits for the child.
pid_t spawn(const std::vector<std::string>& arguments, int out, int err) {
    std::vector<char*> argv;
    // The pointers borrow from `arguments`, which outlives the call; posix_spawn wants them
    // non-const but does not write through them. The list must end in a null pointer.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    // A descriptor made by dup2 does not inherit close-on-exec, so the child keeps 1 and 2 while
    // the O_CLOEXEC originals close when the program starts.
    posix_spawn_file_actions_adddup2(&files, out, 1);
    posix_spawn_file_actions_adddup2(&files, err, 2);
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return spawned == 0 ? child : -1;
}

TEST(BundleLock, ASecondLaunchOnTheSameBundleStopsAndTouchesNothing) {
    const std::string program = LENDROBE_BINARY_DIR "/lendrobe";
    if (!fs::exists(program)) GTEST_SKIP() << "lendrobe not built";
    testsupport::TempDir root("second-launch");
    const fs::path bundle = root / "Bundle";

    // The first app, until it prints its address.
    int firstOut[2];
    // The parent must close its copy of the write end after the spawn. Otherwise an app that died
    // before printing would never give end of file, and the read loop would block for good.
    ASSERT_EQ(::pipe2(firstOut, O_CLOEXEC), 0);
    const int firstErr = ::open((root / "first.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t first = spawn({program, "--port", "0", "--bundle", bundle.string(), "--documents",
                               (root / "Documents").string(), "--no-browser"},
                              firstOut[1], firstErr);
    ::close(firstOut[1]);
    ::close(firstErr);
    ASSERT_GT(first, 0);
    std::string printed;
    std::string address;
    char chunk[4096];
    // A read may end in the middle of a line, so the pieces are collected until "Open " is
    // followed by a newline.
    for (ssize_t got; address.empty() && (got = ::read(firstOut[0], chunk, sizeof chunk)) > 0;) {
        printed.append(chunk, got);
        const auto open = printed.find("Open ");
        if (open != std::string::npos && printed.find('\n', open) != std::string::npos) {
            // For "Open abc\n" the newline is at 8, so the length is 8 - 0 - 5 = 3 and the address
            // is "abc".
            address = printed.substr(open + 5, printed.find('\n', open) - open - 5);
        }
    }
    ASSERT_FALSE(address.empty()) << printed << testsupport::readText(root / "first.err");

    // Both launches name a documents folder the first app does not use, so only the bundle can be
    // in conflict. The second adds --reset, which would otherwise move the bundle aside.
    const std::vector<std::vector<std::string>> launches = {
        {program, "--port", "0", "--bundle", bundle.string(), "--documents", (root / "Other").string(),
         "--no-browser"},
        {program, "--port", "0", "--bundle", bundle.string(), "--documents", (root / "Other").string(),
         "--no-browser", "--reset"},
    };
    for (const auto& launch : launches) {
        SCOPED_TRACE(launch.back());
        const int out = ::open((root / "second.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = ::open((root / "second.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // The output files are opened first, so their creation is not counted as a change. The
        // snapshot covers all of `root`, so the first app's documents and its error output must
        // stay the same too.
        const auto beforeThis = snapshot(root.path());
        const pid_t second = spawn(launch, out, err);
        ::close(out);
        ::close(err);
        ASSERT_GT(second, 0);
        // A launch that ran anyway would serve until stopped: it is stopped after a while that no
        // refusal takes, so that the test fails rather than hangs.
        int status = 0;
        bool ended = false;
        // At most 1200 waits of 100 ms, about two minutes. With WNOHANG, waitpid gives 0 while the
        // child runs and its id once it has ended.
        for (int wait = 0; wait < 1200 && !ended; ++wait) {
            ended = ::waitpid(second, &status, WNOHANG) == second;
            if (!ended) ::usleep(100'000);
        }
        if (!ended) {
            ::kill(second, SIGKILL);
            ::waitpid(second, &status, 0);
        }
        EXPECT_TRUE(ended) << "the second launch kept running";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "status " << status;
        EXPECT_EQ(testsupport::readText(root / "second.out"), "");
        // The expected line is built from the address the first app printed, so the note it left
        // in the bundle must carry that same address.
        EXPECT_EQ(testsupport::readText(root / "second.err"),
                  "lendrobe: " + host::web::alreadyRunningLine(bundle, address) + "\n");
        auto after = snapshot(root.path());
        // Its own output files aside, nothing changed: not the bundle, nor a documents folder.
        after.erase("second.out");
        after.erase("second.err");
        auto expected = beforeThis;
        expected.erase("second.out");
        expected.erase("second.err");
        EXPECT_EQ(after, expected);
    }
    EXPECT_FALSE(fs::exists(root / "Other"));

    ::kill(first, SIGTERM);
    // Reads on to end of file before waiting: an app still printing while it stops could otherwise
    // block on a full pipe and never exit.
    for (ssize_t got; (got = ::read(firstOut[0], chunk, sizeof chunk)) > 0;) printed.append(chunk, got);
    ::close(firstOut[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    // SIGTERM has to be handled: a process killed by the signal has not exited in the sense of
    // WIFEXITED.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_FALSE(fs::exists(bundle / host::web::kRunningNote)) << "a stopped app leaves no note";
}

}  // namespace
