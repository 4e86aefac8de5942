#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/AtomicFile.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace {

using platform::AtomicWriteStep;

std::size_t entriesIn(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(AtomicFile, EachFailingStepLeavesTheOldContentAndNoTemporaryFile) {
    struct Case {
        AtomicWriteStep failing;
        const char* contentAfter;
    } cases[] = {
        {AtomicWriteStep::createTemporary, "old"},
        {AtomicWriteStep::write, "old"},
        {AtomicWriteStep::syncFile, "old"},
        {AtomicWriteStep::rename, "old"},
        // Past the rename the new content is in place; the failed flush is still reported.
        {AtomicWriteStep::syncDirectory, "new"},
    };
    for (const auto& c : cases) {
        testsupport::TempDir dir("atomic");
        testsupport::writeText(dir / "doc.json", "old");
        platform::setAtomicWriteFaultHook([&](AtomicWriteStep step) { return step != c.failing; });
        std::string error;
        EXPECT_FALSE(platform::writeFileAtomically(dir / "doc.json", "new", &error)) << int(c.failing);
        platform::setAtomicWriteFaultHook({});
        EXPECT_NE(error.find("doc.json"), std::string::npos) << error;
        EXPECT_EQ(testsupport::readText(dir / "doc.json"), c.contentAfter) << int(c.failing);
        EXPECT_EQ(entriesIn(dir.path()), 1u) << int(c.failing);
    }
}

TEST(AtomicFile, CreatesReplacesAndRefusesWhatItCannotWrite) {
    testsupport::TempDir dir("atomic");
    EXPECT_TRUE(platform::writeFileAtomically(dir / "new.bin", std::string("a\0b", 3)));
    EXPECT_EQ(testsupport::readText(dir / "new.bin"), std::string("a\0b", 3));
    EXPECT_TRUE(platform::writeFileAtomically(dir / "new.bin", ""));
    EXPECT_EQ(testsupport::readText(dir / "new.bin"), "");

    std::string error;
    EXPECT_FALSE(platform::writeFileAtomically(dir / "missing-dir" / "x", "x", &error));
    EXPECT_FALSE(error.empty());
    std::filesystem::create_directory(dir / "a-directory");
    EXPECT_FALSE(platform::writeFileAtomically(dir / "a-directory", "x"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a-directory"));
    EXPECT_EQ(entriesIn(dir.path()), 2u);
}

TEST(AtomicFile, RemovesTemporariesOfKilledWritersOnlyAndOnlyOfItsTarget) {
    testsupport::TempDir dir("atomic");
    // A process that is gone: a child that has exited and been reaped.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(child);
    const std::vector<std::string> files = {
        ".doc.json.tmp-" + dead + "-0-77",                   // a killed writer's: removed
        ".doc.json.tmp-1-0-77",                              // pid 1 runs: kept
        ".other.json.tmp-" + dead + "-0-77",                 // another target's: kept
        ".doc.json.tmp-notapid",                             // not one of ours: kept
    };
    for (const auto& name : files) {
        ASSERT_TRUE(platform::writeFileAtomically(dir / name, "left behind"));
    }
    ASSERT_TRUE(platform::writeFileAtomically(dir / "doc.json", "new"));
    EXPECT_FALSE(std::filesystem::exists(dir / files[0]));
    for (std::size_t i = 1; i < files.size(); ++i) EXPECT_TRUE(std::filesystem::exists(dir / files[i])) << files[i];
    EXPECT_EQ(testsupport::readText(dir / "doc.json"), "new");
}

TEST(AtomicFile, ReadOnlyDirectoryRefusesTheWrite) {
    if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    testsupport::TempDir dir("atomic");
    testsupport::writeText(dir / "doc.json", "old");
    ::chmod((dir / "doc.json").c_str(), 0444);
    ::chmod(dir.path().c_str(), 0555);
    EXPECT_FALSE(platform::writeFileAtomically(dir / "doc.json", "new"));
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(testsupport::readText(dir / "doc.json"), "old");
}

// A few megabytes of text that differ from another seed's at every line.
std::string largeVersion(unsigned seed) {
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < 3'000'000) text += "line " + std::to_string(random()) + "\n";
    return text;
}

// A child saves two large versions in turn; it is killed at many moments. Every time, the
// file must read back whole as one of the two versions, byte for byte.
TEST(AtomicFile, SurvivesBeingKilledMidSave) {
    testsupport::TempDir dir("crash");
    const auto target = dir / "search.json";
    const std::string textA = largeVersion(1);
    const std::string textB = largeVersion(2);
    ASSERT_TRUE(platform::writeFileAtomically(target, textA));

    std::mt19937 random(7);
    constexpr int kKills = 30;
    for (int kill = 0; kill < kKills; ++kill) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (unsigned round = 0;; ++round) {
                platform::writeFileAtomically(target, round % 2 ? textA : textB);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2'000 + random() % 60'000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string after = testsupport::readText(target);
        ASSERT_TRUE(after == textA || after == textB) << "kill " << kill << ": " << after.size() << " bytes";
        // The killed writer's temporary file is all that may be left over.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            if (entry.path() != target) std::filesystem::remove(entry.path());
        }
    }
}

}  // namespace
