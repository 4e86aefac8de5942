// The spares a folder keeps for fast rewrites: shared by its files, made ahead off the main
// thread, and removed when the program stops.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BackgroundThreads.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> sparesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".spare-") != std::string::npos) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

ino_t inodeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The document and its copy are rewritten in turn: the copy takes the spare the document's
// rewrite left, so the folder holds one spare, not one per file, and never more than two.
TEST(SpareFiles, TheFilesOfAFolderShareItsSpares) {
    testsupport::TempDir dir("spares");
    testsupport::writeText(dir / "search.json", "document 0");
    testsupport::writeText(dir / "test2.json", "copy 0");
    ASSERT_TRUE(platform::rewriteFileAtomically(dir / "search.json", "document 1"));
    const ino_t spare = inodeOf(dir / ".search.json.spare-0");
    ASSERT_TRUE(platform::rewriteFileAtomically(dir / "test2.json", "copy 1"));
    EXPECT_EQ(inodeOf(dir / "test2.json"), spare) << "the copy was written over the document's spare";
    EXPECT_EQ(sparesIn(dir.path()), std::vector<std::string>{".search.json.spare-0"});
    EXPECT_EQ(testsupport::readText(dir / ".search.json.spare-0"), "copy 0") << "the copy's old content is the spare";

    // Readers hold what they read; the folder still keeps two spares at most.
    std::vector<int> held;
    for (int round = 2; round < 6; ++round) {
        for (const char* name : {"search.json", "test2.json"}) {
            held.push_back(::open((dir / name).c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_TRUE(platform::holdForReading(held.back()));
            ASSERT_TRUE(platform::rewriteFileAtomically(dir / name, std::string(name) + " " + std::to_string(round)));
            EXPECT_LE(sparesIn(dir.path()).size(), 2u) << name << " round " << round;
        }
    }
    for (const int fd : held) ::close(fd);
    EXPECT_EQ(testsupport::readText(dir / "search.json"), "search.json 5");
    EXPECT_EQ(testsupport::readText(dir / "test2.json"), "test2.json 5");
}

// What a stopping program leaves: no spare, whoever read one; a spare a writer holds is its own.
TEST(SpareFiles, RemovingSparesLeavesOnlyOneAWriterHolds) {
    testsupport::TempDir dir("spares-removed");
    testsupport::writeText(dir / "doc.json", "v0");
    ASSERT_TRUE(platform::rewriteFileAtomically(dir / "doc.json", "v1"));
    const int reader = ::open((dir / ".doc.json.spare-0").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_TRUE(platform::holdForReading(reader));
    testsupport::writeText(dir / ".other.json.spare-1", "a writer's");
    const int writer = ::open((dir / ".other.json.spare-1").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);

    platform::removeSpares(dir.path());
    EXPECT_EQ(sparesIn(dir.path()), std::vector<std::string>{".other.json.spare-1"});
    char kept[2] = {};
    EXPECT_EQ(::pread(reader, kept, 2, 0), 2);
    EXPECT_EQ(std::string(kept, 2), "v0") << "the reader still reads what it held";
    EXPECT_EQ(testsupport::readText(dir / "doc.json"), "v1");
    ::close(reader);
    ::close(writer);
}

// A spare made ahead holds as many bytes as the file, and the next rewrite writes over it
// rather than making a file of its own.
TEST(SpareFiles, ASpareMadeAheadIsTheOneTheNextRewriteTakes) {
    testsupport::TempDir dir("spares-ahead");
    const std::string content(3u << 20, 'd');
    testsupport::writeText(dir / "search.json", content);
    platform::prepareSpareAhead(dir / "search.json");
    platform::joinBackgroundWork();
    ASSERT_EQ(sparesIn(dir.path()), std::vector<std::string>{".search.json.spare-0"});
    EXPECT_EQ(fs::file_size(dir / ".search.json.spare-0"), content.size());
    const ino_t spare = inodeOf(dir / ".search.json.spare-0");
    ASSERT_TRUE(platform::rewriteFileAtomically(dir / "search.json", "new"));
    EXPECT_EQ(inodeOf(dir / "search.json"), spare);
    EXPECT_EQ(testsupport::readText(dir / "search.json"), "new");
    EXPECT_TRUE(testsupport::readText(dir / ".search.json.spare-0") == content) << "the old content is the spare";

    // With the folder's two spares there, none more is made.
    platform::prepareSpareAhead(dir / "search.json");
    platform::joinBackgroundWork();
    platform::prepareSpareAhead(dir / "search.json");
    platform::joinBackgroundWork();
    EXPECT_EQ(sparesIn(dir.path()).size(), 2u);
}

}  // namespace
