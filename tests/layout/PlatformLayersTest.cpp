// platform/ is layered: system <- foundation, json <- graphics <- ui, storyboard. A lower folder
// that includes a header of a folder above it fails here, and so does any file outside
// platform/json/ that includes the JSON library's headers or names its types itself, so the
// library stays behind one bridge (platform/json/JsonReader.h and the value tree).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// For each lower folder of platform/, the platform folders whose headers it must never include.
// ui/ and storyboard/ know each other (a controller loads its storyboard scene), so they have
// no rule between them.
const std::map<std::string, std::set<std::string>>& forbiddenPlatformIncludes() {
    static const std::map<std::string, std::set<std::string>> rules = {
        {"system", {"foundation", "json", "graphics", "ui", "storyboard"}},
        {"foundation", {"graphics", "ui", "storyboard"}},
        {"json", {"graphics", "ui", "storyboard"}},
        {"graphics", {"ui", "storyboard"}},
    };
    return rules;
}

struct Include {
    std::string path;  // as written between the quotes or the angle brackets
    int line = 0;
};

bool operator==(const Include& a, const Include& b) { return a.path == b.path && a.line == b.line; }

// Every `#include "..."` and `#include <...>` of a source file, with the line it is on.
std::vector<Include> includesOf(const fs::path& file) {
    static const std::regex include(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
    std::vector<Include> found;
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::smatch match;
        if (std::regex_search(line, match, include)) found.push_back({match[1].str(), number});
    }
    return found;
}

bool isSource(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".cpp";
}

// The platform folder an include names ("platform/ui/UIView.h" -> "ui"), or "" for any other.
std::string platformFolderOf(const std::string& included) {
    static const std::regex platformPath(R"(^platform/([A-Za-z_]+)/)");
    std::smatch match;
    return std::regex_search(included, match, platformPath) ? match[1].str() : std::string();
}

bool namesSimdjson(const std::string& included) { return included.rfind("simdjson", 0) == 0; }

// The JSON library's namespace, written in two pieces so that this file does not name it.
constexpr std::string_view kSimdjsonNamespace = "simdjson" "::";

// The lines of a source file that name the JSON library's own namespace, comments aside.
std::vector<int> linesNamingSimdjsonTypes(const fs::path& file) {
    std::vector<int> found;
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string code = line.substr(0, line.find("//"));
        if (code.find(kSimdjsonNamespace) != std::string::npos) found.push_back(number);
    }
    return found;
}

// Every source file of the project, relative to the root: build folders, node_modules and
// hidden folders are not the project's own.
std::vector<std::string> projectSources(const fs::path& root) {
    std::vector<std::string> sources;
    for (const auto& top : fs::directory_iterator(root)) {
        const std::string name = top.path().filename().string();
        if (!top.is_directory() || name.starts_with(".") || name.starts_with("build") || name == "node_modules") {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(top.path())) {
            if (entry.is_regular_file() && isSource(entry.path())) {
                sources.push_back(fs::relative(entry.path(), root).generic_string());
            }
        }
    }
    return sources;
}

TEST(PlatformLayers, NoLowerFolderIncludesAnUpperOne) {
    const fs::path root = fs::path(LENDROBE_SOURCE_DIR) / "platform";
    int filesRead = 0;
    for (const auto& [folder, forbidden] : forbiddenPlatformIncludes()) {
        ASSERT_TRUE(fs::is_directory(root / folder)) << root / folder;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (!isSource(entry.path())) continue;
            ++filesRead;
            for (const auto& include : includesOf(entry.path())) {
                EXPECT_FALSE(forbidden.contains(platformFolderOf(include.path)))
                    << "platform/" << fs::relative(entry.path(), root).generic_string() << ":" << include.line
                    << " includes " << include.path << ", which platform/" << folder << "/ must not know";
            }
        }
    }
    EXPECT_GT(filesRead, 20) << "the lower platform folders were not found under " << root;
}

// Each platform header lives in a folder: an include of "platform/X.h" names no folder and
// would escape the rule above.
TEST(PlatformLayers, EveryPlatformFileIsInAFolder) {
    const fs::path root = fs::path(LENDROBE_SOURCE_DIR) / "platform";
    for (const auto& entry : fs::directory_iterator(root)) {
        EXPECT_FALSE(entry.is_regular_file() && isSource(entry.path()))
            << entry.path().filename().string() << " sits in platform/ itself, outside every folder";
    }
}

TEST(PlatformLayers, OnlyPlatformJsonIncludesSimdjson) {
    const fs::path root = LENDROBE_SOURCE_DIR;
    const std::vector<std::string> sources = projectSources(root);
    EXPECT_GT(sources.size(), 300u) << "the project's sources were not found under " << root;
    int bridgeFiles = 0;
    for (const auto& source : sources) {
        const bool insideJson = source.starts_with("platform/json/");
        for (const auto& include : includesOf(root / source)) {
            if (!namesSimdjson(include.path)) continue;
            if (insideJson) {
                ++bridgeFiles;
                continue;
            }
            ADD_FAILURE() << source << ":" << include.line << " includes " << include.path
                          << "; only platform/json/ includes simdjson, the rest goes through it";
        }
        if (insideJson) continue;
        for (int line : linesNamingSimdjsonTypes(root / source)) {
            ADD_FAILURE() << source << ":" << line << " names " << kSimdjsonNamespace << " itself; use platform/json's types "
                          << "(JsonReader.h) instead";
        }
    }
    EXPECT_GT(bridgeFiles, 0) << "platform/json/ itself was not found including simdjson under " << root;
}

// The checks themselves: both kinds of include are found with their lines, a platform include
// names its folder, and only simdjson's own headers count as simdjson.
TEST(PlatformLayers, TheScannerReadsIncludesAndTheirFolders) {
    testsupport::TempDir dir("platform-layers-scan");
    const fs::path file = dir.write("Example.cpp",
                                    "#include <simdjson.h>\n"
                                    "// #include \"platform/ui/UIView.h\" in a comment after code\n"
                                    "  #  include \"platform/ui/UIView.h\"\n"
                                    "#include \"model/JsonSimdjsonNotes.h\"\n");
    const auto found = includesOf(file);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], (Include{"simdjson.h", 1}));
    EXPECT_EQ(found[1], (Include{"platform/ui/UIView.h", 3}));
    EXPECT_EQ(found[2], (Include{"model/JsonSimdjsonNotes.h", 4}));

    EXPECT_EQ(platformFolderOf("platform/ui/UIView.h"), "ui");
    EXPECT_EQ(platformFolderOf("platform/UIView.h"), "");
    EXPECT_EQ(platformFolderOf("tests/platform/ui/X.h"), "");
    EXPECT_TRUE(namesSimdjson("simdjson.h"));
    EXPECT_TRUE(namesSimdjson("simdjson/dom.h"));
    EXPECT_FALSE(namesSimdjson(found[2].path));

    const std::string library(kSimdjsonNamespace);
    const fs::path code = dir.write("Uses.cpp", "platform::JsonElement a;  // not " + library + "dom::element\n" +
                                                    library + "dom::element b;\n" +
                                                    "// " + library + "minify in a comment\n" +
                                                    "auto c = x.size(); auto d = " + library + "minify(a);\n");
    EXPECT_EQ(linesNamingSimdjsonTypes(code), (std::vector<int>{2, 4}));
}

}  // namespace
