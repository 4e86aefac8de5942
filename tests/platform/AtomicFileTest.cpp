#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/AtomicFile.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

namespace {

using platform::AtomicWriteStep;

std::size_t entriesIn(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

bool isSpare(const std::filesystem::path& path) {
    return path.filename().string().find(".spare-") != std::string::npos;
}

// What is in `dir` besides the spares a rewrite keeps.
std::size_t entriesBesideSpares(const std::filesystem::path& dir) { return testsupport::namesBesideSpares(dir).size(); }

// The two ways to replace a file, which must behave alike for the target.
struct Replace {
    const char* name;
    bool (*write)(const std::filesystem::path&, std::string_view, std::string*, std::string*);
};
const Replace kReplaces[] = {
    {"writeFileAtomically", platform::writeFileAtomically},
    {"rewriteFileAtomically", platform::rewriteFileAtomically},
};

ino_t inodeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

// The bytes of an open file, read through its descriptor.
std::string readAll(int fd) {
    std::string text;
    char chunk[65536];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, chunk, sizeof chunk, at);
        if (got <= 0) return text;
        text.append(chunk, static_cast<std::size_t>(got));
        at += got;
    }
}

// A few megabytes of text that differ from another seed's at every line.
std::string largeVersion(unsigned seed) {
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < 3'000'000) text += "line " + std::to_string(random()) + "\n";
    return text;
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
    for (const Replace& replace : kReplaces) {
        for (const bool spareThere : {false, true}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(replace.name) + (spareThere ? ", a spare there" : "") + ", step " +
                             std::to_string(int(c.failing)));
                testsupport::TempDir dir("atomic");
                testsupport::writeText(dir / "doc.json", "older");
                if (spareThere) {
                    ASSERT_TRUE(replace.write(dir / "doc.json", "old", nullptr, nullptr));
                }
                testsupport::writeText(dir / "doc.json", "old");
                platform::setAtomicWriteFaultHook([&](AtomicWriteStep step) { return step != c.failing; });
                std::string error;
                std::string notFlushed;
                const bool wrote = replace.write(dir / "doc.json", "new", &error, &notFlushed);
                platform::setAtomicWriteFaultHook({});
                const bool late = c.failing == AtomicWriteStep::syncDirectory;
                EXPECT_EQ(wrote, late);
                EXPECT_NE((late ? notFlushed : error).find("doc.json"), std::string::npos) << error << notFlushed;
                EXPECT_TRUE((late ? error : notFlushed).empty());
                EXPECT_EQ(testsupport::readText(dir / "doc.json"), c.contentAfter);
                EXPECT_EQ(entriesBesideSpares(dir.path()), 1u);
                // And the next write, with whatever a failed one left in a spare, is whole.
                ASSERT_TRUE(replace.write(dir / "doc.json", "newer", nullptr, nullptr));
                EXPECT_EQ(testsupport::readText(dir / "doc.json"), "newer");
            }
        }
    }
}

// A rewrite writes over the spare that the one before left holding the old content, unless
// someone holds it: the browse catalogue reads back from the file it was prepared from.
TEST(AtomicFile, RewritingReusesItsSpareButNeverWritesOverAHeldFile) {
    testsupport::TempDir dir("atomic");
    const auto target = dir / "doc.json";
    testsupport::writeText(target, "v0");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const ino_t first = inodeOf(target);
    ASSERT_TRUE(platform::rewriteFileAtomically(target, "v1"));
    const ino_t second = inodeOf(target);
    EXPECT_NE(second, first);
    EXPECT_EQ(testsupport::readText(dir / ".doc.json.spare-0"), "v0") << "the old content is the spare";
    ASSERT_TRUE(platform::rewriteFileAtomically(target, "version two"));
    EXPECT_EQ(inodeOf(target), first) << "the spare was written over and exchanged into place";
    ASSERT_TRUE(platform::rewriteFileAtomically(target, "3"));
    EXPECT_EQ(inodeOf(target), second);
    EXPECT_EQ(testsupport::readText(target), "3");
    EXPECT_EQ(testsupport::readText(dir / ".doc.json.spare-0"), "version two");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the target's permissions are kept";

    // Two readers hold two versions; every rewrite after leaves them as they were.
    std::vector<int> held;
    std::vector<std::string> heldText;
    for (const char* version : {"4", "5"}) {
        held.push_back(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_GE(held.back(), 0);
        ASSERT_TRUE(platform::holdForReading(held.back()));
        heldText.push_back(testsupport::readText(target));
        ASSERT_TRUE(platform::rewriteFileAtomically(target, version));
    }
    for (const char* version : {"6", "seven", "8"}) {
        ASSERT_TRUE(platform::rewriteFileAtomically(target, version));
        EXPECT_EQ(testsupport::readText(target), version);
    }
    for (std::size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(readAll(held[i]), heldText[i]) << "reader " << i;
        ::close(held[i]);
    }
    EXPECT_EQ(entriesIn(dir.path()), 3u) << "the target and its two spares, no temporary file";

    // A spare's name that is a link, or a file with a second name, is never written through.
    testsupport::TempDir other("atomic");
    testsupport::writeText(other / "doc.json", "old");
    testsupport::writeText(other / "outside", "keep");
    testsupport::writeText(other / "linked", "keep too");
    std::filesystem::create_symlink(other / "outside", other / ".doc.json.spare-0");
    std::filesystem::create_hard_link(other / "linked", other / ".doc.json.spare-1");
    ASSERT_TRUE(platform::rewriteFileAtomically(other / "doc.json", "new"));
    EXPECT_EQ(testsupport::readText(other / "doc.json"), "new");
    EXPECT_EQ(testsupport::readText(other / "outside"), "keep");
    EXPECT_EQ(testsupport::readText(other / "linked"), "keep too");
    EXPECT_TRUE(std::filesystem::is_symlink(other / ".doc.json.spare-0"));
}

// Two processes rewrite the same file as fast as they can while a third reads it, holding each
// file while it reads: every read is one whole version.
// The app's files are its owner's alone whatever the umask and whoever made the folder: a
// new file is 0600, and so is every spare, even beside a document its owner made readable to
// others (which keeps its own bits).
TEST(AtomicFile, NewFilesAndSparesAreTheOwnersAloneWhateverTheUmask) {
    testsupport::TempDir dir("atomic-modes");
    const mode_t umaskBefore = ::umask(022);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const auto shared = dir / "shared.json";
    testsupport::writeText(shared, "v0");
    ASSERT_EQ(::chmod(shared.c_str(), 0644), 0);
    for (const char* version : {"v1", "v2", "v3"}) EXPECT_TRUE(platform::rewriteFileAtomically(shared, version));
    EXPECT_TRUE(platform::writeFileAtomically(dir / "new.json", "n"));
    EXPECT_TRUE(platform::rewriteFileAtomically(dir / "new-rewritten.json", "n"));
    EXPECT_EQ(platform::createFileAtomically(dir / "SavedImage0", "jpeg"), platform::AtomicCreateResult::created);
    ::umask(umaskBefore);

    const auto modeOf = [](const std::filesystem::path& file) {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777u;
    };
    struct Case {
        const char* file;
        mode_t mode;
    } cases[] = {
        {"shared.json", 0644},  // the owner's choice, kept
        {".shared.json.spare-0", 0600},
        {"new.json", 0600},
        {"new-rewritten.json", 0600},
        {"SavedImage0", 0600},
    };
    for (const auto& c : cases) EXPECT_EQ(modeOf(dir / c.file), c.mode) << c.file;
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, std::size(cases)) << "no other file is left";
}

TEST(AtomicFile, RewritersSideBySideNeverShowAReaderAMix) {
    testsupport::TempDir dir("atomic");
    const auto target = dir / "doc.json";
    const std::string versions[] = {largeVersion(11), largeVersion(12), largeVersion(13), largeVersion(14)};
    ASSERT_TRUE(platform::rewriteFileAtomically(target, versions[0]));
    std::vector<pid_t> writers;
    for (int writer = 0; writer < 2; ++writer) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool allWritten = true;
            for (int round = 0; round < 40; ++round) {
                allWritten = platform::rewriteFileAtomically(target, versions[2 * writer + round % 2]) && allWritten;
            }
            ::_exit(allWritten ? 0 : 1);
        }
        writers.push_back(child);
    }
    int mixed = 0;
    for (int read = 0; read < 200; ++read) {
        const int fd = platform::openHeldForReading(target);
        ASSERT_GE(fd, 0);
        const std::string text = readAll(fd);
        ::close(fd);
        if (std::find(std::begin(versions), std::end(versions), text) == std::end(versions)) ++mixed;
    }
    for (const pid_t writer : writers) {
        int status = 0;
        ::waitpid(writer, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every rewrite wrote";
    }
    EXPECT_EQ(mixed, 0);
    const std::string last = testsupport::readText(target);
    EXPECT_TRUE(std::find(std::begin(versions), std::end(versions), last) != std::end(versions));
    EXPECT_EQ(entriesBesideSpares(dir.path()), 1u) << "no temporary file left behind";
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
    for (const Replace& replace : kReplaces) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(replace.name) + ", " + c.what);
            testsupport::TempDir dir("atomic");
            std::filesystem::create_directory(dir / "elsewhere");
            testsupport::writeText(dir / "real.json", "old");
            testsupport::writeText(dir / "elsewhere/real.json", "old");
            for (const auto& [name, to] : c.links) std::filesystem::create_symlink(to, dir / name);

            ASSERT_TRUE(replace.write(dir / "doc.json", "new", nullptr, nullptr));
            EXPECT_TRUE(std::filesystem::is_symlink(dir / "doc.json"));
            EXPECT_EQ(testsupport::readText(dir / c.realFile), "new");
            EXPECT_EQ(testsupport::readText(dir / "doc.json"), "new");
            for (const char* other : {"real.json", "elsewhere/real.json"}) {
                if (c.realFile != other) {
                    EXPECT_EQ(testsupport::readText(dir / other), "old") << other;
                }
            }
            EXPECT_EQ(entriesBesideSpares(dir / "elsewhere"), c.realFile == "elsewhere/new.json" ? 2u : 1u)
                << "no temporary file left behind";
            EXPECT_FALSE(std::filesystem::exists(dir / ".doc.json.spare-0")) << "no spare beside the link";
            const std::filesystem::path real = dir / c.realFile;
            const bool replacedOne =
                replace.write == platform::rewriteFileAtomically && c.realFile != "elsewhere/new.json";
            EXPECT_EQ(std::filesystem::exists(real.parent_path() / ("." + real.filename().string() + ".spare-0")),
                      replacedOne)
                << "the old content beside the file it was";
        }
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

// A child saves two large versions in turn; it is killed at many moments. Every time, the
// file must read back whole as one of the two versions, byte for byte.
TEST(AtomicFile, SurvivesBeingKilledMidSave) {
    const std::string textA = largeVersion(1);
    const std::string textB = largeVersion(2);
    for (const Replace& replace : kReplaces) {
        SCOPED_TRACE(replace.name);
        testsupport::TempDir dir("crash");
        const auto target = dir / "search.json";
        ASSERT_TRUE(replace.write(target, textA, nullptr, nullptr));

        std::mt19937 random(7);
        constexpr int kKills = 30;
        for (int kill = 0; kill < kKills; ++kill) {
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                for (unsigned round = 0;; ++round) {
                    replace.write(target, round % 2 ? textA : textB, nullptr, nullptr);
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(2'000 + random() % 60'000));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status));

            const std::string after = testsupport::readText(target);
            ASSERT_TRUE(after == textA || after == textB) << "kill " << kill << ": " << after.size() << " bytes";
            // The killed writer's temporary file is all that may be left over, beside the spares
            // (whatever a killed write left in one is written over by the next).
            for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
                if (entry.path() != target && !isSpare(entry.path())) std::filesystem::remove(entry.path());
            }
        }
    }
}

}  // namespace
