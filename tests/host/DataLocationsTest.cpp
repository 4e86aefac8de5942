/*
 * Prepares bundles and documents in real folders under a temporary root and checks what is on disk
 * afterwards. Tests of the bundle give prepareBundle the small shipped bundle, a target and a
 * reset flag, then compare the outcome with the files: a success copies, uses or restores the
 * bundle, while a refusal returns false, gives a reason and leaves the files as they were. Two
 * tests change state of the whole process, the umask and the environment, and put it back before
 * they end, so these tests cannot share a process with others running at the same time.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "host/web/DataLocations.h"
#include "platform/foundation/AtomicFile.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using host::web::BundleOutcome;
using host::web::BundlePreparation;
using host::web::prepareBundle;

// A file that cannot be opened reads as "", so a missing file fails any comparison with the
// non-empty texts used here.
std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next call reads it.
    std::ofstream(file) << text;
}

class DataLocationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testsupport::tempDirUntilExit("data");
        shipped = root / "resources";
        writeFile(shipped / "search.json", "[shipped]");
        writeFile(shipped / "Assets" / "logo.png", "png");
    }
    // Bundles that a reset moved aside lie under `root` too, so this removes them as well.
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
    fs::path shipped;
};

TEST_F(DataLocationsTest, FirstRunCopiesTheShippedBundleAndLaterRunsKeepChanges) {
    // Neither "data" nor "lendrobe" exists yet, so the first run has to make the folders above the
    // bundle too.
    const fs::path bundle = root / "data" / "lendrobe" / "Bundle";
    BundleOutcome what;
    std::string error;
    ASSERT_TRUE(prepareBundle(shipped, bundle, false, what, error)) << error;
    EXPECT_EQ(what.what, BundlePreparation::copied);
    EXPECT_EQ(readFile(bundle / "search.json"), "[shipped]");
    EXPECT_TRUE(fs::exists(bundle / "Assets" / "logo.png"));

    // Stands for a change the app made. The second run must report `used` and leave it, since a
    // fresh copy would bring "[shipped]" back.
    writeFile(bundle / "search.json", "[borrowed]");
    ASSERT_TRUE(prepareBundle(shipped, bundle, false, what, error)) << error;
    EXPECT_EQ(what.what, BundlePreparation::used);
    EXPECT_EQ(readFile(bundle / "search.json"), "[borrowed]");
    for (const auto& entry : fs::directory_iterator(bundle.parent_path())) {
        EXPECT_EQ(entry.path().filename(), "Bundle") << "no partial copy is left behind";
    }
}

TEST_F(DataLocationsTest, ResetMovesTheOldBundleAsideAndRestoresTheSample) {
    const fs::path bundle = root / "Bundle";
    BundleOutcome what;
    std::string error;
    ASSERT_TRUE(prepareBundle(shipped, bundle, false, what, error)) << error;
    writeFile(bundle / "search.json", "[borrowed]");
    // The shipped bundle has no such file, so its absence after the reset shows that the folder
    // was replaced and not merely copied over.
    writeFile(bundle / "extra.txt", "left over");
    ASSERT_TRUE(prepareBundle(shipped, bundle, true, what, error)) << error;
    EXPECT_EQ(what.what, BundlePreparation::restored);
    EXPECT_EQ(readFile(bundle / "search.json"), "[shipped]");
    EXPECT_FALSE(fs::exists(bundle / "extra.txt"));
    EXPECT_TRUE(fs::exists(bundle / host::web::kBundleStamp)) << "the fresh copy can be reset again";
    EXPECT_EQ(readFile(shipped / "search.json"), "[shipped]");
    // Nothing is deleted: the old bundle sits beside the new one, named with the date.
    EXPECT_EQ(what.movedAside.parent_path(), bundle.parent_path());
    EXPECT_EQ(what.movedAside.filename().string().rfind("Bundle.old-", 0), 0u) << what.movedAside;
    EXPECT_EQ(readFile(what.movedAside / "search.json"), "[borrowed]");
    EXPECT_EQ(readFile(what.movedAside / "extra.txt"), "left over");

    // A second reset in the same second finds another name.
    const fs::path first = what.movedAside;
    // Accepted because the restored bundle carries a stamp of its own. extra.txt was only in the
    // first bundle moved aside, so reading it there shows that the second move did not overwrite
    // it.
    ASSERT_TRUE(prepareBundle(shipped, bundle, true, what, error)) << error;
    EXPECT_NE(what.movedAside, first);
    EXPECT_EQ(readFile(first / "extra.txt"), "left over");
}

// Having search.json is not enough for a reset: the folder must hold the stamp, and the refusal
// names that file.
TEST_F(DataLocationsTest, ResetRefusesAFolderLendrobeDidNotMake) {
    // A home folder that happens to hold a file with the bundle's name.
    const fs::path home = root / "home";
    writeFile(home / "search.json", "[mine]");
    writeFile(home / ".ssh" / "id_ed25519", "key");
    writeFile(home / "projects" / "plan.txt", "plan");
    writeFile(home / "notes.txt", "notes");
    BundleOutcome what;
    std::string error;
    EXPECT_FALSE(prepareBundle(shipped, home, true, what, error));
    EXPECT_NE(error.find(host::web::kBundleStamp), std::string::npos) << error;
    EXPECT_EQ(readFile(home / "search.json"), "[mine]");
    EXPECT_EQ(readFile(home / ".ssh" / "id_ed25519"), "key");
    EXPECT_EQ(readFile(home / "projects" / "plan.txt"), "plan");
    EXPECT_EQ(readFile(home / "notes.txt"), "notes");
    // Looks for the name a moved folder would have, "home.old" and a date, on the pattern of
    // "Bundle.old-".
    for (const auto& entry : fs::directory_iterator(root)) {
        EXPECT_EQ(entry.path().filename().string().find("home.old"), std::string::npos) << "nothing was moved";
    }

    // An empty folder holds nothing to lose: it is filled.
    fs::create_directories(root / "empty");
    // This folder has no stamp either, so being empty is what lets the reset through.
    ASSERT_TRUE(prepareBundle(shipped, root / "empty", true, what, error)) << error;
    EXPECT_EQ(readFile(root / "empty" / "search.json"), "[shipped]");
}

TEST_F(DataLocationsTest, MadeFoldersAndCopiedFilesAreTheOwnersAlone) {
    // The shipped files are world-readable; the copies must not be.
    fs::permissions(shipped / "search.json", fs::perms(0644));
    const fs::path data = root / "data" / "lendrobe";
    BundleOutcome what;
    std::string error;
    ASSERT_TRUE(prepareBundle(shipped, data / "Bundle", false, what, error)) << error;
    ASSERT_TRUE(host::web::prepareDocuments(data / "Documents", error)) << error;
    // perms::all also covers the set-id and sticky bits, so an exact 0700 or 0600 rules those out
    // too.
    const auto modeOf = [](const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; };
    // root / "data" is in the list because folders made on the way to the bundle must be private
    // as well.
    for (const fs::path& folder : {root / "data", data, data / "Bundle", data / "Bundle" / "Assets", data / "Documents"}) {
        EXPECT_EQ(modeOf(folder), fs::perms(0700)) << folder;
    }
    for (const fs::path& file : {data / "Bundle" / "search.json", data / "Bundle" / "Assets" / "logo.png"}) {
        EXPECT_EQ(modeOf(file), fs::perms(0600)) << file;
    }
}

// Under the usual umask (022) too: every file a fresh bundle holds, the stamp included, and
// every file the app then writes there (a document's spare, a photo) is 0600.
TEST_F(DataLocationsTest, AFreshBundleUnderTheUsualUmaskHoldsOnlyPrivateFiles) {
    // With 022 a file asked for as 0666 comes out as 0644, so a mode of 0600 can only come from
    // the code that makes the file. umask returns the old value, kept here to be restored.
    const mode_t umaskBefore = ::umask(022);
    const fs::path data = root / "data" / "lendrobe";
    BundleOutcome what;
    std::string error;
    // Results are held in flags and asserted only after the umask is restored: a failing ASSERT
    // returns at once and would leave 022 in force for later tests. Each step is skipped if the
    // preparation failed.
    const bool prepared = prepareBundle(shipped, data / "Bundle", false, what, error) &&
                          host::web::prepareDocuments(data / "Documents", error);
    const bool rewritten = prepared && platform::rewriteFileAtomically(data / "Bundle" / "search.json", "[1]") &&
                           platform::rewriteFileAtomically(data / "Bundle" / "search.json", "[2]");
    const bool photo = prepared && platform::createFileAtomically(data / "Documents" / "SavedImage0", "jpeg") ==
                                       platform::AtomicCreateResult::created;
    ::umask(umaskBefore);
    ASSERT_TRUE(prepared) << error;
    ASSERT_TRUE(rewritten);
    ASSERT_TRUE(photo);
    // The count keeps the loop from passing on an empty folder and shows any stray file: 2 copied
    // files, 1 stamp, 1 spare and 1 photo make 5, so two rewrites leave a single spare.
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        EXPECT_EQ(entry.status().permissions() & fs::perms::all, fs::perms(0600)) << entry.path();
    }
    // search.json and its spare, the logo, the stamp, the photo.
    EXPECT_EQ(files, 5u);
}

TEST_F(DataLocationsTest, TheShippedBundleAndStrangeDirectoriesAreNeverWritten) {
    BundleOutcome what;
    struct Case {
        fs::path bundle;
        bool reset;
    };
    writeFile(root / "home" / "notes.txt", "mine");
    // The shipped bundle is refused even without a reset, since using it in place would let the
    // app write to it. The targets inside it and around it would both touch it during a reset.
    const Case refusals[] = {
        {shipped, false},
        {shipped, true},
        {shipped / "Assets", true},
        {root, true},                 // holds the shipped bundle
        {root / "home", true},        // not a bundle
        {root / "home" / "notes.txt", false},  // not a directory
    };
    for (const auto& c : refusals) {
        // Fresh for each case, so a reason left by an earlier refusal cannot pass for this one.
        std::string error;
        EXPECT_FALSE(prepareBundle(shipped, c.bundle, c.reset, what, error)) << c.bundle;
        EXPECT_FALSE(error.empty()) << c.bundle;
    }
    EXPECT_EQ(readFile(shipped / "search.json"), "[shipped]");
    EXPECT_EQ(readFile(root / "home" / "notes.txt"), "mine");
}

TEST_F(DataLocationsTest, DataDirectoryFollowsXdgThenHome) {
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied before the first setenv, which may invalidate the pointers getenv gave. nullopt keeps
    // a variable that was not set apart from one set to nothing.
    const std::optional<std::string> xdg = savedXdg ? std::optional<std::string>(savedXdg) : std::nullopt;
    const std::optional<std::string> home = savedHome ? std::optional<std::string>(savedHome) : std::nullopt;
    std::string error;

    ::setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(host::web::defaultDataDirectory(error), fs::path("/tmp/xdg-data/lendrobe"));
    ::setenv("XDG_DATA_HOME", "relative/data", 1);  // only absolute paths count
    EXPECT_EQ(host::web::defaultDataDirectory(error), fs::path("/home/someone/.local/share/lendrobe"));
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    EXPECT_EQ(host::web::defaultDataDirectory(error), std::nullopt);
    EXPECT_FALSE(error.empty());

    // Both variables are unset at this point, so one that was not set before the test needs no
    // further step.
    if (xdg) ::setenv("XDG_DATA_HOME", xdg->c_str(), 1);
    if (home) ::setenv("HOME", home->c_str(), 1);
}

}  // namespace
