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
#include "tests/support/Unprivileged.h"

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
        // Past the rename the new content is in place: the write has happened, and the failed
        // flush is reported beside it, not as a failure.
        {AtomicWriteStep::syncDirectory, "new"},
    };
    for (const auto& c : cases) {
        testsupport::TempDir dir("atomic");
        testsupport::writeText(dir / "doc.json", "old");
        platform::setAtomicWriteFaultHook([&](AtomicWriteStep step) { return step != c.failing; });
        std::string error;
        std::string notFlushed;
        const bool wrote = platform::writeFileAtomically(dir / "doc.json", "new", &error, &notFlushed);
        platform::setAtomicWriteFaultHook({});
        const bool late = c.failing == AtomicWriteStep::syncDirectory;
        EXPECT_EQ(wrote, late) << int(c.failing);
        EXPECT_NE((late ? notFlushed : error).find("doc.json"), std::string::npos) << error << notFlushed;
        EXPECT_TRUE((late ? error : notFlushed).empty()) << int(c.failing);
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

// Permission bits do not stop root, so each case runs in a child that has dropped to an
// unprivileged user; the refusals must hold for the user the app runs as.
TEST(AtomicFile, RefusesWhatAPlainWriteWouldRefuse) {
    struct Case {
        const char* what;
        mode_t fileMode;
        mode_t folderMode;  // the folder belongs to the unprivileged user
        bool writes;
    } cases[] = {
        {"read-only folder", 0444, 0555, false},
        // A plain write could change this file, but there is no room for the temporary one.
        {"writable file in a read-only folder", 0644, 0555, false},
        {"read-only file in a folder the user can write", 0444, 0755, false},
        {"no permission bits at all", 0000, 0755, false},
        {"writable file in a writable folder", 0644, 0755, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir("atomic");
        testsupport::writeText(dir / "doc.json", "old");
        testsupport::giveToUnprivilegedUser(dir.path());
        testsupport::giveToUnprivilegedUser(dir / "doc.json");
        ASSERT_EQ(::chmod((dir / "doc.json").c_str(), c.fileMode), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), c.folderMode), 0);
        const bool asExpected = testsupport::holdsForAnUnprivilegedUser([&] {
            std::string error;
            const bool wrote = platform::writeFileAtomically(dir / "doc.json", "new", &error);
            return wrote == c.writes && (wrote || error.find("doc.json") != std::string::npos);
        });
        ::chmod(dir.path().c_str(), 0755);
        EXPECT_TRUE(asExpected);
        EXPECT_EQ(testsupport::readText(dir / "doc.json"), c.writes ? "new" : "old");
        EXPECT_EQ(entriesIn(dir.path()), 1u) << "no temporary file left behind";
    }
}

// A link is written through: the file it leads to gets the new content in its own folder, and
// the link stays a link.
TEST(AtomicFile, WritesThroughSymbolicLinks) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // link name, what it points at
        std::string realFile;                                     // where the content ends up
    } cases[] = {
        {"relative link in the same folder", {{"doc.json", "real.json"}}, "real.json"},
        {"link into another folder", {{"doc.json", "elsewhere/real.json"}}, "elsewhere/real.json"},
        {"chain of two links", {{"doc.json", "middle.json"}, {"middle.json", "elsewhere/real.json"}},
         "elsewhere/real.json"},
        {"link to a file not there yet", {{"doc.json", "elsewhere/new.json"}}, "elsewhere/new.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir("atomic");
        std::filesystem::create_directory(dir / "elsewhere");
        testsupport::writeText(dir / "real.json", "old");
        testsupport::writeText(dir / "elsewhere/real.json", "old");
        for (const auto& [name, to] : c.links) std::filesystem::create_symlink(to, dir / name);

        ASSERT_TRUE(platform::writeFileAtomically(dir / "doc.json", "new"));
        EXPECT_TRUE(std::filesystem::is_symlink(dir / "doc.json"));
        EXPECT_EQ(testsupport::readText(dir / c.realFile), "new");
        EXPECT_EQ(testsupport::readText(dir / "doc.json"), "new");
        for (const char* other : {"real.json", "elsewhere/real.json"}) {
            if (c.realFile != other) {
                EXPECT_EQ(testsupport::readText(dir / other), "old") << other;
            }
        }
        EXPECT_EQ(entriesIn(dir / "elsewhere"), c.realFile == "elsewhere/new.json" ? 2u : 1u)
            << "no temporary file left behind";
    }
    testsupport::TempDir dir("atomic");
    std::filesystem::create_symlink("loop.json", dir / "loop.json");
    std::string error;
    EXPECT_FALSE(platform::writeFileAtomically(dir / "loop.json", "new", &error));
    EXPECT_NE(error.find("loop.json"), std::string::npos) << error;
}

// A new file appears whole or not at all, and never replaces anything of its name.
TEST(AtomicFile, CreatingNeverReplaces) {
    testsupport::TempDir dir("atomic");
    testsupport::writeText(dir / "outside", "keep");
    testsupport::writeText(dir / "file", "keep");
    std::filesystem::create_directory(dir / "folder");
    std::filesystem::create_symlink(dir / "outside", dir / "link");
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    for (const char* taken : {"file", "folder", "link", "dangling"}) {
        EXPECT_EQ(platform::createFileAtomically(dir / taken, "new"), platform::AtomicCreateResult::taken) << taken;
    }
    EXPECT_EQ(testsupport::readText(dir / "file"), "keep");
    EXPECT_EQ(testsupport::readText(dir / "outside"), "keep");
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));

    platform::setAtomicWriteFaultHook([](AtomicWriteStep step) { return step != AtomicWriteStep::rename; });
    EXPECT_EQ(platform::createFileAtomically(dir / "fresh", "new"), platform::AtomicCreateResult::failed);
    platform::setAtomicWriteFaultHook({});
    EXPECT_FALSE(std::filesystem::exists(dir / "fresh"));
    EXPECT_EQ(platform::createFileAtomically(dir / "fresh", "new"), platform::AtomicCreateResult::created);
    EXPECT_EQ(testsupport::readText(dir / "fresh"), "new");
    EXPECT_EQ(entriesIn(dir.path()), 6u) << "no temporary file left behind";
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
