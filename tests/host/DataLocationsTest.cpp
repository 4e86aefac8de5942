#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "host/web/DataLocations.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using host::web::BundlePreparation;
using host::web::prepareBundle;

std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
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
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
    fs::path shipped;
};

TEST_F(DataLocationsTest, FirstRunCopiesTheShippedBundleAndLaterRunsKeepChanges) {
    const fs::path bundle = root / "data" / "lendrobe" / "Bundle";
    BundlePreparation what{};
    std::string error;
    ASSERT_TRUE(prepareBundle(shipped, bundle, false, what, error)) << error;
    EXPECT_EQ(what, BundlePreparation::copied);
    EXPECT_EQ(readFile(bundle / "search.json"), "[shipped]");
    EXPECT_TRUE(fs::exists(bundle / "Assets" / "logo.png"));

    writeFile(bundle / "search.json", "[borrowed]");
    ASSERT_TRUE(prepareBundle(shipped, bundle, false, what, error)) << error;
    EXPECT_EQ(what, BundlePreparation::used);
    EXPECT_EQ(readFile(bundle / "search.json"), "[borrowed]");
    for (const auto& entry : fs::directory_iterator(bundle.parent_path())) {
        EXPECT_EQ(entry.path().filename(), "Bundle") << "no partial copy is left behind";
    }
}

TEST_F(DataLocationsTest, ResetRestoresTheSampleBundle) {
    const fs::path bundle = root / "Bundle";
    writeFile(bundle / "search.json", "[borrowed]");
    writeFile(bundle / "extra.txt", "left over");
    BundlePreparation what{};
    std::string error;
    ASSERT_TRUE(prepareBundle(shipped, bundle, true, what, error)) << error;
    EXPECT_EQ(what, BundlePreparation::restored);
    EXPECT_EQ(readFile(bundle / "search.json"), "[shipped]");
    EXPECT_FALSE(fs::exists(bundle / "extra.txt"));
    EXPECT_EQ(readFile(shipped / "search.json"), "[shipped]");
}

TEST_F(DataLocationsTest, TheShippedBundleAndStrangeDirectoriesAreNeverWritten) {
    BundlePreparation what{};
    struct Case {
        fs::path bundle;
        bool reset;
    };
    writeFile(root / "home" / "notes.txt", "mine");
    const Case refusals[] = {
        {shipped, false},
        {shipped, true},
        {shipped / "Assets", true},
        {root, true},                 // holds the shipped bundle
        {root / "home", true},        // not a bundle
        {root / "home" / "notes.txt", false},  // not a directory
    };
    for (const auto& c : refusals) {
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

    if (xdg) ::setenv("XDG_DATA_HOME", xdg->c_str(), 1);
    if (home) ::setenv("HOME", home->c_str(), 1);
}

}  // namespace
