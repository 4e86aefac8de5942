// The store (model/) is the only code that finds and opens the user document and its copy:
// every other folder asks it (model::userDocumentLocation, the load and save, the held file a
// catalogue reads back from), so that the rules of reading and writing those files are kept in
// one folder. A line that breaks that fails here, naming the file and the line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A lookup of the documents in the bundle.
const std::regex& documentLookup() {
    static const std::regex pattern(R"re(ForResource\s*\(\s*"(search|test2)")re");
    return pattern;
}

// A file opened directly, rather than through the store or the platform.
const std::regex& fileOpened() {
    // The global ::open, not a class's own open (HeldDocument::open).
    static const std::regex pattern(R"re(((^|[^\w])::open(at)?\s*\()|(\bfopen\s*\()|(std::(i|o)?fstream\b))re");
    return pattern;
}

// The numbers of the lines of `file` that match `pattern`, comments left out.
std::vector<int> linesMatching(const fs::path& file, const std::regex& pattern) {
    std::vector<int> found;
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const auto comment = line.find("//");
        if (comment != std::string::npos) line.resize(comment);
        if (std::regex_search(line, pattern)) found.push_back(number);
    }
    return found;
}

void expectNoLineMatches(const std::vector<std::string>& folders, const std::regex& pattern, const char* what) {
    const fs::path root = LENDROBE_SOURCE_DIR;
    int filesRead = 0;
    for (const std::string& folder : folders) {
        ASSERT_TRUE(fs::is_directory(root / folder)) << root / folder;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".h" && extension != ".cpp") continue;
            ++filesRead;
            for (const int line : linesMatching(entry.path(), pattern)) {
                ADD_FAILURE() << fs::relative(entry.path(), root).string() << ":" << line << " " << what;
            }
        }
    }
    EXPECT_GT(filesRead, 20) << "the source folders were not found under " << root;
}

TEST(DocumentOwner, OnlyTheStoreLooksUpTheDocuments) {
    expectNoLineMatches({"platform", "browse", "closet", "news", "shell", "host"}, documentLookup(),
                        "looks up a document itself: ask the store (model::userDocumentLocation)");
}

TEST(DocumentOwner, TheScreensOpenNoFileThemselves) {
    expectNoLineMatches({"browse", "closet", "news"}, fileOpened(),
                        "opens a file itself: the store reads and holds the documents (model/store/HeldDocument.h)");
}

// A save of the document called directly, rather than a change through the store's lock.
const std::regex& documentSaved() {
    static const std::regex pattern(R"re(\bsaveUserDocument\s*\()re");
    return pattern;
}

// Every change of the document is one read-modify-write under its lock
// (model::changeUserDocument): a screen that saved the document itself could write over
// another app's change.
TEST(DocumentOwner, EveryChangeGoesThroughTheDocumentsLock) {
    expectNoLineMatches({"browse", "closet", "news", "shell", "host"}, documentSaved(),
                        "saves the document itself: make the change through model::changeUserDocument");
}

TEST(DocumentOwner, TheSaveScannerFindsADirectSave) {
    struct Row {
        const char* line;
        bool saves;
    } rows[] = {
        {R"(if (!model::saveUserDocument("search", false)) {)", true},
        {R"(saveUserDocument ("search", true);)", true},
        {R"(model::changeUserDocument([&](bool) { return true; });)", false},
        {R"(// saveUserDocument("search") is the store's own)", false},
    };
    const fs::path file = fs::temp_directory_path() / ("lendrobe-save-scan-" + std::to_string(::getpid()) + ".cpp");
    for (const Row& row : rows) {
        { std::ofstream(file) << row.line << "\n"; }
        EXPECT_EQ(!linesMatching(file, documentSaved()).empty(), row.saves) << row.line;
    }
    fs::remove(file);
}

// The checks themselves: what each finds and what it leaves.
TEST(DocumentOwner, TheScannersFindWhatTheyLookFor) {
    struct Row {
        const char* line;
        bool lookup;
        bool opened;
    } rows[] = {
        {R"(auto p = platform::NSBundle::mainBundle().pathForResource("search", "json");)", true, false},
        {R"(bundle.URLForResource( "test2", "json"))", true, false},
        {R"(model::saveUserDocument("search", false);)", false, false},
        {R"(bundle.URLForResource("Main", "storyboard"))", false, false},
        {R"(const int fd = ::open(path.c_str(), O_RDONLY);)", false, true},
        {R"(int fd = ::openat(dir, name, O_RDONLY);)", false, true},
        {R"(std::ifstream in(path);)", false, true},
        {R"(FILE* f = fopen(name, "r");)", false, true},
        {R"(// a comment that says ::open( or pathForResource("search")", false, false},
        {R"(std::shared_ptr<const CatalogueFile> file = CatalogueFile::open(document, known.identity);)", false, false},
    };
    const fs::path file = fs::temp_directory_path() / ("lendrobe-owner-scan-" + std::to_string(::getpid()) + ".cpp");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        { std::ofstream(file) << row.line << "\n"; }
        EXPECT_EQ(!linesMatching(file, documentLookup()).empty(), row.lookup);
        EXPECT_EQ(!linesMatching(file, fileOpened()).empty(), row.opened);
    }
    fs::remove(file);
}

}  // namespace
