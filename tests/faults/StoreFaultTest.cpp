// The document store and the photo store under failing system calls. libfiu's POSIX preload
// is loaded into this program (see CMakeLists.txt); each case switches one failure on around
// one store operation only, so the test framework's own output is never affected.
#include <fcntl.h>
#include <fiu-control.h>
#include <fiu.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "model/AppState.h"
#include "model/store/DocumentStore.h"
#include "model/ImageRetriever.h"
#include "model/UserCodec.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Console.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/UIImage.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string kDocument =
    R"([{"user_ID": 123, "profPic": "b", "owner": "Me", "borrowed": [], "closet": [)"
    R"({"item_id": 1, "name": "Coat", "owner": 123, "borrowed": false, "borrowed_by": 0, "image": "coat",)"
    R"( "color": "red", "size": "M", "price": 12, "category": "jacket", "distance": "0.8 mi"}]}])";

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void* errnoInfo(int error) { return reinterpret_cast<void*>(static_cast<long>(error)); }

// One libc failure, switched on for the lifetime of the guard.
class InjectedFault {
public:
    InjectedFault(const char* point, int error, unsigned flags = 0) : point_(point) {
        EXPECT_EQ(fiu_enable(point, 1, errnoInfo(error), flags), 0) << point;
    }
    ~InjectedFault() { fiu_disable(point_); }
    InjectedFault(const InjectedFault&) = delete;
    InjectedFault& operator=(const InjectedFault&) = delete;

private:
    const char* point_;
};

class StoreUnderFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fiu_init(0); }

    void SetUp() override {
        // Without the preload no failure would happen and every case below would prove nothing.
        {
            InjectedFault probe("posix/io/oc/open", ENOENT, FIU_ONETIME);
            const int fd = ::open("/dev/null", O_RDONLY);
            if (fd >= 0) ::close(fd);
            ASSERT_LT(fd, 0) << "libfiu's POSIX preload is not loaded (LD_PRELOAD)";
        }
        directory = testsupport::tempDirUntilExit("faults");
        fs::create_directories(directory / "Documents");
        std::ofstream(directory / "search.json", std::ios::binary) << kDocument;
        model::resetAppState();
        platform::NSBundle::setMainBundleDirectory(directory);
        platform::NSFileManager::defaultManager().setDocumentsDirectory(directory / "Documents");
    }

    void TearDown() override {
        platform::NSBundle::setMainBundleDirectory({});
        model::resetAppState();
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }

    // Loads the document, changes the first item's name so a save has something new to write.
    void loadAndChange() {
        Lines ignored = captured([] { model::loadUserDocument(); });
        ASSERT_EQ(model::users().size(), 1u);
        model::users()[0].closet[0].name = "Changed coat";
    }

    // The console lines printed while `operation` runs.
    static Lines captured(const std::function<void()>& operation) {
        Lines lines;
        platform::ScopedConsoleSink sink([&lines](std::string_view line) { lines.emplace_back(line); });
        operation();
        return lines;
    }

    // Names in the bundle directory other than the document, its spares and the documents
    // folder: what a failed save may have left behind.
    std::vector<std::string> strayFiles() const {
        std::vector<std::string> names;
        for (const std::string& name : testsupport::namesBesideSpares(directory)) {
            if (name != "search.json" && name != "Documents") names.push_back(name);
        }
        return names;
    }

    fs::path directory;
};

struct SaveFault {
    const char* what;
    const char* point;
    int error;
};

// A save whose open, write, flush or rename fails says "oh no", leaves the document exactly
// as it was and leaves no temporary file behind.
TEST_F(StoreUnderFaults, FailedSaveKeepsTheDocumentWhole) {
    const SaveFault faults[] = {
        {"no room to create the temporary file", "posix/io/oc/open", ENOSPC},
        {"no permission to create the temporary file", "posix/io/oc/open", EACCES},
        {"disk full while writing", "posix/io/rw/write", ENOSPC},
        {"device error while writing", "posix/io/rw/write", EIO},
        {"quota exceeded while writing", "posix/io/rw/write", EDQUOT},
        {"device error while flushing", "posix/io/sync/fsync", EIO},
        {"no room while flushing", "posix/io/sync/fsync", ENOSPC},
        {"device error while renaming", "posix/io/dir/rename", EIO},
        {"read-only file system at the rename", "posix/io/dir/rename", EROFS},
    };
    for (const SaveFault& fault : faults) {
        SCOPED_TRACE(fault.what);
        loadAndChange();
        // A save puts its content in place by exchanging it with the document (renameat2, which
        // the preload cannot fail; the atomic-file tests fail that step); with both spares held
        // by readers it writes a temporary file and renames that.
        std::vector<int> heldSpares;
        if (std::string_view(fault.point) == "posix/io/dir/rename") {
            for (const char* spare : {".search.json.spare-0", ".search.json.spare-1"}) {
                heldSpares.push_back(::open((directory / spare).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
                ASSERT_TRUE(platform::holdForReading(heldSpares.back()));
            }
        }
        Lines lines;
        bool wrote = true;
        {
            InjectedFault injected(fault.point, fault.error);
            lines = captured([&] { wrote = model::saveUserDocument("search", false); });
        }
        for (const int held : heldSpares) ::close(held);
        for (const char* spare : {".search.json.spare-0", ".search.json.spare-1"}) fs::remove(directory / spare);
        EXPECT_FALSE(wrote);
        EXPECT_EQ(lines, (Lines{"DONE ENCODING", "continuing", "oh no"}));
        EXPECT_EQ(readText(directory / "search.json"), kDocument);
        EXPECT_EQ(strayFiles(), std::vector<std::string>{});
    }
}

// The kernel may accept fewer bytes than asked at any write; the store writes the rest.
TEST_F(StoreUnderFaults, ShortWritesStillGiveTheWholeDocument) {
    loadAndChange();
    const std::string expected = *model::encodeUsers(model::users());
    Lines lines;
    bool wrote = false;
    {
        InjectedFault shortWrites("posix/io/rw/write/reduce", 0);
        lines = captured([&] { wrote = model::saveUserDocument("search", false); });
    }
    EXPECT_TRUE(wrote);
    EXPECT_EQ(lines, (Lines{"DONE ENCODING", "continuing", "tried to write"}));
    EXPECT_EQ(readText(directory / "search.json"), expected);
}

// After a failed flush the written pages may be lost whatever a retry of fsync says, so the
// next save must not reuse that file: it writes a new temporary file from the records in
// memory. The failed one is gone, and the next save puts exactly the new text in place.
TEST_F(StoreUnderFaults, SaveAfterFailedFlushWritesAFreshFile) {
    loadAndChange();
    {
        InjectedFault flushFails("posix/io/sync/fsync", EIO, FIU_ONETIME);
        const Lines lines = captured([] { EXPECT_FALSE(model::saveUserDocument("search", false)); });
        EXPECT_EQ(lines.back(), "oh no");
    }
    EXPECT_EQ(strayFiles(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(directory / ".search.json.spare-0")) << "the spare written is gone too";
    model::users()[0].closet[0].name = "Changed twice";
    const std::string expected = *model::encodeUsers(model::users());
    const Lines lines = captured([] { EXPECT_TRUE(model::saveUserDocument("search", false)); });
    EXPECT_EQ(lines.back(), "tried to write");
    EXPECT_EQ(readText(directory / "search.json"), expected);
    EXPECT_EQ(strayFiles(), std::vector<std::string>{});
}

// A document that cannot be opened or read prints one line and keeps the users in memory.
TEST_F(StoreUnderFaults, FailedLoadKeepsTheUsers) {
    loadAndChange();
    const std::vector<model::a_User> before = model::users();
    const SaveFault faults[] = {
        {"open refused", "posix/io/oc/open", EACCES},
        {"too many open files", "posix/io/oc/open", EMFILE},
        {"device error while reading", "posix/io/rw/read", EIO},
    };
    for (const SaveFault& fault : faults) {
        SCOPED_TRACE(fault.what);
        Lines lines;
        {
            InjectedFault injected(fault.point, fault.error);
            lines = captured([] { model::loadUserDocument(); });
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(std::strerror(fault.error)), std::string::npos) << lines[0];
        EXPECT_EQ(model::users(), before);
    }
}

// A photo whose file cannot be written leaves no partial JPEG under the photo's name: the
// name is absent, or an earlier whole photo stays.
TEST_F(StoreUnderFaults, FailedPhotoWriteLeavesNoPartialJpeg) {
    platform::PixelImage pixels;
    pixels.width = 16;
    pixels.height = 16;
    pixels.rgba.assign(16 * 16 * 4, 0x80);
    auto jpeg = platform::encodeJpeg(pixels, 1.0);
    ASSERT_TRUE(jpeg);
    auto image = platform::UIImage::imageWithData(std::string(jpeg->begin(), jpeg->end()));
    ASSERT_TRUE(image);
    const fs::path photo = directory / "Documents" / "SavedImage0";

    // A new photo is put in place with link(), which the preload cannot make fail; the
    // AtomicFile tests fail that step through the write hook instead.
    for (const char* point : {"posix/io/rw/write", "posix/io/sync/fsync"}) {
        SCOPED_TRACE(point);
        std::error_code ignored;
        fs::remove(photo, ignored);
        {
            InjectedFault injected(point, ENOSPC);
            Lines lines = captured([&] { EXPECT_EQ(model::ImageRetriever().saveImage(image), "SavedImage0"); });
            EXPECT_EQ(lines, Lines{});
        }
        EXPECT_FALSE(fs::exists(photo));
    }
    // An earlier photo is never replaced: a failed save of the next one leaves it whole.
    captured([&] { model::ImageRetriever().saveImage(image); });
    const std::string whole = readText(photo);
    ASSERT_FALSE(whole.empty());
    {
        InjectedFault injected("posix/io/rw/write", EIO);
        captured([&] { model::ImageRetriever().saveImage(image); });
    }
    EXPECT_EQ(readText(photo), whole);
    std::vector<std::string> leftovers;
    for (const auto& entry : fs::directory_iterator(directory / "Documents")) {
        leftovers.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(leftovers, std::vector<std::string>{"SavedImage0"});
}

}  // namespace
