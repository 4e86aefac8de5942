// The folders depend one way: platform <- model <- screens (browse, closet, news) <- shell, and
// host (the devices) <- shell's main. A folder that includes a header of a folder above it
// fails here, naming the file and the line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// For each folder, the folders whose headers it must never include.
const std::map<std::string, std::set<std::string>>& forbiddenIncludes() {
    static const std::map<std::string, std::set<std::string>> rules = {
        {"platform", {"model", "browse", "closet", "news", "shell", "host"}},
        {"model", {"browse", "closet", "news", "shell", "host"}},
        {"browse", {"closet", "news", "shell", "host"}},
        {"closet", {"browse", "news", "shell", "host"}},
        {"news", {"browse", "closet", "shell", "host"}},
        {"host", {"browse", "closet", "news", "shell"}},
    };
    return rules;
}

// Every `#include "folder/..."` of a source file: the folder named and the line it is on.
std::vector<std::pair<std::string, int>> projectIncludes(const fs::path& file) {
    static const std::regex include(R"(^\s*#\s*include\s*"([A-Za-z_]+)/)");
    std::vector<std::pair<std::string, int>> found;
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::smatch match;
        if (std::regex_search(line, match, include)) found.emplace_back(match[1].str(), number);
    }
    return found;
}

TEST(IncludeDirections, NoFolderIncludesAFolderAboveIt) {
    const fs::path root = LENDROBE_SOURCE_DIR;
    int filesRead = 0;
    for (const auto& [folder, forbidden] : forbiddenIncludes()) {
        ASSERT_TRUE(fs::is_directory(root / folder)) << root / folder;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".h" && extension != ".cpp") continue;
            ++filesRead;
            for (const auto& [included, line] : projectIncludes(entry.path())) {
                EXPECT_FALSE(forbidden.contains(included))
                    << fs::relative(entry.path(), root).string() << ":" << line << " includes " << included
                    << "/, which " << folder << "/ must not know";
            }
        }
    }
    EXPECT_GT(filesRead, 100) << "the source folders were not found under " << root;
}

// The check itself: a line that points up is found, one that points down is not.
TEST(IncludeDirections, TheScannerFindsAnUpwardInclude) {
    testsupport::TempDir dir("include-scan");
    const fs::path file =
        dir.write("Example.cpp", "#include <vector>\n#include \"platform/ui/UIView.h\"\n  #  include \"shell/AppMain.h\"\n");
    const auto found = projectIncludes(file);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], (std::pair<std::string, int>{"platform", 2}));
    EXPECT_EQ(found[1], (std::pair<std::string, int>{"shell", 3}));
}

}  // namespace
