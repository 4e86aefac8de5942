// Saves where the bundle refuses part of what a save does: a folder that lets no new file be
// made, a copy target that is not a file one can write, a disk that fills up. The document is
// never lost, and the console says what happened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "model/AppState.h"
#include "model/store/DocumentStore.h"
#include "model/SyntheticDocument.h"
#include "model/UserCodec.h"
#include "platform/foundation/NSBundle.h"

namespace {

namespace fs = std::filesystem;
using model_test::makeItem;
using model_test::makeUser;
using model_test::readText;
using model_test::writeText;
using Lines = std::vector<std::string>;

const std::vector<model::a_User> kUsers = {makeUser(7, "Seven", {makeItem(1, 7)}),
                                           makeUser(123, "Me", {makeItem(2, 123)})};

std::string textOf(const std::vector<model::a_User>& users) { return *model::encodeUsers(users); }

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class DocumentSaveRefusals : public model_test::BundleTest {};

// The folder lets no new file be made, the document itself may be written: the save writes it
// in place, says once that it is not crash-safe there, and a hard link still shows the document.
// A spare made before the folder became so cannot be exchanged either. Checked as an
// unprivileged user, since a folder's mode does not stop root.
TEST_F(DocumentSaveRefusals, AFolderThatRefusesNewFilesGetsTheDocumentWrittenInPlace) {
    struct Row {
        const char* what;
        bool sparesMadeBefore;
    } rows[] = {{"no spare yet", false}, {"spares made while the folder allowed them", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        model::resetAppState();
        model_test::TempDir root("in-place");
        const fs::path dir = root / "Bundle";
        fs::create_directory(dir);
        fs::create_directory(root / "Links");
        platform::NSBundle::setMainBundleDirectory(dir);
        writeText(dir / "search.json", textOf(kUsers));
        if (row.sparesMadeBefore) {
            model::loadUserDocument();
            for (int save = 0; save < 2; ++save) {
                model::users()[0].owner = "Before " + std::to_string(save);
                model_test::ConsoleCapture quiet;
                ASSERT_TRUE(model::saveUserDocument("search", false));
            }
            model::resetAppState();
        }
        fs::create_hard_link(dir / "search.json", root / "Links" / "search.json");
        for (const auto& entry : fs::directory_iterator(dir)) model_test::giveToUnprivilegedUser(entry.path());
        model_test::giveToUnprivilegedUser(dir);
        model_test::giveToUnprivilegedUser(root.path());
        const std::vector<std::string> namesBefore = namesIn(dir);
        ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);

        auto changed = kUsers;
        changed[1].closet.push_back(makeItem(3, 123));
        auto twice = changed;
        twice[0].owner = "Twice";
        const std::string folderLine = "The change is saved, but not crash-safe: " + dir.string() +
                                       " lets no new file be made, so its files are written over in place";
        std::string seen;
        const bool saved = model_test::holdsForAnUnprivilegedUser([&] {
            model::loadUserDocument();
            model_test::ConsoleCapture captured;
            model::users() = changed;
            const bool first = model::saveUserDocument("search", false);
            model::users() = twice;
            const bool second = model::saveUserDocument("search", false);
            return first && second && captured.lines() == Lines{"DONE ENCODING", "continuing", "tried to write",
                                                                folderLine, "DONE ENCODING", "continuing",
                                                                "tried to write"};
        });
        EXPECT_TRUE(saved) << "both saves written, the folder told once";
        EXPECT_EQ(readText(dir / "search.json"), textOf(twice));
        EXPECT_EQ(readText(root / "Links" / "search.json"), textOf(twice)) << "the hard link is the document";
        EXPECT_EQ(namesIn(dir), namesBefore) << "nothing new in the folder";
        ::chmod(dir.c_str(), 0755);
    }
}

// The folder's immutable flag, set or cleared; false when this file system or process cannot.
bool setImmutable(const fs::path& dir, bool on) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

// An immutable folder refuses new names even to root (EPERM rather than EACCES): the document is
// written in place there too, the folder told once, the hard link still the document.
TEST_F(DocumentSaveRefusals, AnImmutableFolderGetsTheDocumentWrittenInPlaceToo) {
    model_test::TempDir root("immutable");
    const fs::path dir = root / "Bundle";
    fs::create_directory(dir);
    platform::NSBundle::setMainBundleDirectory(dir);
    writeText(dir / "search.json", textOf(kUsers));
    fs::create_hard_link(dir / "search.json", root / "link.json");
    if (!setImmutable(dir, true)) GTEST_SKIP() << "no immutable folders here";
    const std::vector<std::string> namesBefore = namesIn(dir);
    model::loadUserDocument();
    auto changed = kUsers;
    changed[0].owner = "Changed";
    model::users() = changed;
    Lines lines;
    bool wrote = false;
    {
        model_test::ConsoleCapture captured;
        wrote = model::saveUserDocument("search", false);
        model::users()[0].owner = "Twice";
        wrote = model::saveUserDocument("search", false) && wrote;
        lines = captured.lines();
    }
    const std::vector<std::string> namesAfter = namesIn(dir);
    setImmutable(dir, false);
    changed[0].owner = "Twice";
    EXPECT_TRUE(wrote);
    EXPECT_EQ(lines, (Lines{"DONE ENCODING", "continuing", "tried to write",
                            "The change is saved, but not crash-safe: " + dir.string() +
                                " lets no new file be made, so its files are written over in place",
                            "DONE ENCODING", "continuing", "tried to write"}));
    EXPECT_EQ(readText(dir / "search.json"), textOf(changed));
    EXPECT_EQ(readText(root / "link.json"), textOf(changed)) << "the hard link is the document";
    EXPECT_EQ(namesAfter, namesBefore);
}

// A copy target that is there but cannot be written is the failure the refresh tells with
// "oh no", whatever it is; the document and the target stay as they were.
TEST_F(DocumentSaveRefusals, ACopyTargetThatCannotBeWrittenSaysOhNo) {
    struct Row {
        const char* what;
        std::function<void(const fs::path& dir)> make;
        bool unprivileged;  // permission bits are checked as an unprivileged user
    } rows[] = {
        {"a folder", [](const fs::path& dir) { fs::create_directory(dir / "test2.json"); }, false},
        {"a link to nowhere", [](const fs::path& dir) { fs::create_symlink(dir / "gone.json", dir / "test2.json"); },
         false},
        {"a link to a folder",
         [](const fs::path& dir) {
             fs::create_directory(dir / "elsewhere");
             fs::create_directory_symlink(dir / "elsewhere", dir / "test2.json");
         },
         false},
        {"a file without write permission",
         [](const fs::path& dir) {
             writeText(dir / "test2.json", "keep me");
             model_test::giveToUnprivilegedUser(dir / "test2.json");
             ::chmod((dir / "test2.json").c_str(), 0444);
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        model::resetAppState();
        model_test::TempDir dir("copy-target");
        platform::NSBundle::setMainBundleDirectory(dir.path());
        writeText(dir / "search.json", textOf(kUsers));
        row.make(dir.path());
        model_test::giveToUnprivilegedUser(dir.path());
        model_test::giveToUnprivilegedUser(dir / "search.json");
        const std::vector<std::string> namesBefore = namesIn(dir.path());
        const Lines expected = {"DONE ENCODING", textOf(kUsers), "continuing", "oh no"};
        auto refresh = [&] {
            model_test::ConsoleCapture captured;
            model::refreshFromDocument();
            return captured.lines() == expected;
        };
        EXPECT_TRUE(row.unprivileged ? model_test::holdsForAnUnprivilegedUser(refresh) : refresh());
        EXPECT_EQ(readText(dir / "search.json"), textOf(kUsers));
        EXPECT_EQ(namesIn(dir.path()), namesBefore) << "nothing made, nothing written through";
        if (fs::is_regular_file(dir / "test2.json")) {
            EXPECT_EQ(readText(dir / "test2.json"), "keep me");
        }
    }
}

// A small file system of its own, for as long as the guard lives. Nothing when this process
// may not mount one.
class SmallFileSystem {
public:
    SmallFileSystem(const fs::path& at, std::size_t bytes) : at_(at) {
        fs::create_directory(at_);
        const std::string options = "size=" + std::to_string(bytes);
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }

private:
    fs::path at_;
    bool mounted_ = false;
};

// The disk fills up during a save, with the spares beside the document or written in place: the
// save says "oh no", the document keeps its previous text whole and the next load reads it.
TEST_F(DocumentSaveRefusals, ADiskThatFillsUpKeepsThePreviousDocument) {
    const std::vector<model::a_User> big = model::makeSyntheticUsers({.items = 3000, .users = 40, .seed = 3});
    const std::string previous = textOf(big);
    for (const bool folderRefusesNewFiles : {false, true}) {
        SCOPED_TRACE(folderRefusesNewFiles ? "written in place" : "over a spare");
        model::resetAppState();
        model_test::TempDir root("disk-full");
        // Room for the document and a little more, not for a second copy nor a longer text.
        SmallFileSystem small(root / "Bundle", previous.size() + previous.size() / 4);
        if (!small.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
        const fs::path dir = root / "Bundle";
        platform::NSBundle::setMainBundleDirectory(dir);
        writeText(dir / "search.json", previous);
        ASSERT_EQ(readText(dir / "search.json"), previous);
        model_test::giveToUnprivilegedUser(dir / "search.json");
        model_test::giveToUnprivilegedUser(dir);
        model_test::giveToUnprivilegedUser(root.path());
        if (folderRefusesNewFiles) ::chmod(dir.c_str(), 0555);

        // Half as long again: more than the file system holds even in the document's place.
        const auto longer = model::makeSyntheticUsers({.items = 4500, .users = 40, .seed = 3});
        const bool refused = model_test::holdsForAnUnprivilegedUser([&] {
            model::loadUserDocument();
            model::users() = longer;
            model_test::ConsoleCapture captured;
            const bool wrote = model::saveUserDocument("search", false);
            return !wrote && captured.lines() == Lines{"DONE ENCODING", "continuing", "oh no"};
        });
        EXPECT_TRUE(refused);
        EXPECT_TRUE(readText(dir / "search.json") == previous) << "the previous document, whole";
        ::chmod(dir.c_str(), 0755);
        EXPECT_EQ(namesIn(dir), Lines{"search.json"}) << "nothing left beside it";
    }
}

}  // namespace
