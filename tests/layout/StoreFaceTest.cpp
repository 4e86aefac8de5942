// model/store/ is the one owner of the user document's file: it finds, opens, holds, reads
// back, locks and rewrites search.json and test2.json. Other code sees only its face, the
// public headers below; the rest of model/store/ is its own. A file outside model/store/ that
// includes one of the store's own headers, or model code outside it that looks the documents up
// or opens a file itself, fails here, naming the file and the line. (The screens' folders are
// held to the same by DocumentOwnerTest.) Tests and benchmarks look inside on purpose and are
// left out.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The store's face: what every other folder may include. A new header in model/store/ is the
// store's own until it is added here.
const std::set<std::string>& publicStoreHeaders() {
    static const std::set<std::string> headers = {
        "DocumentStore.h",   // load, save of the copy, the closet's refresh, the read-ahead's start
        "DocumentChange.h",  // every change, under the document's lock
        "DocumentText.h",    // the catalogue's reading: the text, its version, the users changed
        "DocumentWatch.h",   // whether someone else changed the file
        "FileIdentity.h",    // the values the face speaks in
        "FileBytes.h",
        "HeldDocument.h",
    };
    return headers;
}

// The folders of the app and its tools, model/ included (model/store/ itself is skipped).
const std::vector<std::string>& appFolders() {
    static const std::vector<std::string> folders = {"platform", "model", "browse", "closet",
                                                     "news",     "shell", "host",   "tools"};
    return folders;
}

// An include of a header of model/store/; the header's name in group 1.
const std::regex& storeInclude() {
    static const std::regex pattern(R"re(^\s*#\s*include\s*"model/store/([^"]+)")re");
    return pattern;
}

// A lookup of the documents in the bundle, or a file opened directly.
const std::regex& documentReached() {
    static const std::regex pattern(
        R"re((ForResource\s*\(\s*"(search|test2)")|((^|[^\w])::open(at)?\s*\()|(\bfopen\s*\()|(std::(i|o)?fstream\b))re");
    return pattern;
}

struct Finding {
    int line;
    std::string text;
};

// The lines of `file` that match `pattern`, comments left out, with what group `group` caught.
std::vector<Finding> findings(const fs::path& file, const std::regex& pattern, int group) {
    std::vector<Finding> found;
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const auto comment = line.find("//");
        if (comment != std::string::npos) line.resize(comment);
        std::smatch match;
        if (std::regex_search(line, match, pattern)) found.push_back({number, match[group].str()});
    }
    return found;
}

bool insideTheStore(const fs::path& relative) {
    const auto first = relative.begin();
    return first != relative.end() && *first == "model" && std::next(first) != relative.end() &&
           *std::next(first) == "store";
}

// Calls `visit(relative path, full path)` for each source file of the app outside model/store/.
template <typename Visit>
int forEachFileOutsideTheStore(Visit visit) {
    const fs::path root = LENDROBE_SOURCE_DIR;
    int filesRead = 0;
    for (const std::string& folder : appFolders()) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".h" && extension != ".cpp") continue;
            const fs::path relative = fs::relative(entry.path(), root);
            if (insideTheStore(relative)) continue;
            ++filesRead;
            visit(relative, entry.path());
        }
    }
    return filesRead;
}

TEST(StoreFace, NoFolderIncludesAHeaderOfTheStoresOwn) {
    const int filesRead = forEachFileOutsideTheStore([](const fs::path& relative, const fs::path& file) {
        for (const Finding& found : findings(file, storeInclude(), 1)) {
            if (publicStoreHeaders().contains(found.text)) continue;
            ADD_FAILURE() << relative.string() << ":" << found.line << " includes model/store/" << found.text
                          << ", which is the store's own: use its face (DocumentStore.h, DocumentChange.h, "
                             "DocumentText.h)";
        }
    });
    EXPECT_GT(filesRead, 100) << "the source folders were not found under " << LENDROBE_SOURCE_DIR;
}

TEST(StoreFace, EveryPublicHeaderIsThere) {
    for (const std::string& header : publicStoreHeaders()) {
        EXPECT_TRUE(fs::is_regular_file(fs::path(LENDROBE_SOURCE_DIR) / "model" / "store" / header)) << header;
    }
}

TEST(StoreFace, NoModelCodeOutsideTheStoreReachesTheDocumentsFile) {
    const fs::path root = LENDROBE_SOURCE_DIR;
    for (const auto& entry : fs::recursive_directory_iterator(root / "model")) {
        const std::string extension = entry.path().extension().string();
        const fs::path relative = fs::relative(entry.path(), root);
        if ((extension != ".h" && extension != ".cpp") || insideTheStore(relative)) continue;
        for (const Finding& found : findings(entry.path(), documentReached(), 0)) {
            ADD_FAILURE() << relative.string() << ":" << found.line << " looks up or opens a file itself ("
                          << found.text << "): the store (model/store/) owns the documents' files";
        }
    }
}

// The scanners themselves: what each finds and what it leaves.
TEST(StoreFace, TheScannersFindWhatTheyLookFor) {
    struct Row {
        const char* line;
        const char* storeHeader;  // what storeInclude catches, "" for nothing
        bool reached;
    } rows[] = {
        {R"(#include "model/store/DocumentCache.h")", "DocumentCache.h", false},
        {R"(  #  include "model/store/DocumentText.h")", "DocumentText.h", false},
        {R"(#include "model/AppState.h")", "", false},
        {R"(// #include "model/store/DocumentLock.h" is the store's own)", "", false},
        {R"(auto document = platform::NSBundle::mainBundle().URLForResource("test2", "json");)", "", true},
        {R"(const int fd = ::open(path.c_str(), O_RDONLY);)", "", true},
        {R"(std::ofstream out(path);)", "", true},
        {R"(auto held = model::HeldDocument::open(document, identity);)", "", false},
        {R"(bundle.URLForResource("Main", "storyboard"))", "", false},
    };
    const fs::path file = fs::temp_directory_path() / ("lendrobe-store-scan-" + std::to_string(::getpid()) + ".cpp");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        { std::ofstream(file) << row.line << "\n"; }
        const std::vector<Finding> included = findings(file, storeInclude(), 1);
        EXPECT_EQ(included.empty() ? std::string() : included.front().text, row.storeHeader);
        EXPECT_EQ(!findings(file, documentReached(), 0).empty(), row.reached);
    }
    fs::remove(file);
}

}  // namespace
