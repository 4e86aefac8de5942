/*
 * Runs the built program's query command through a shell on JSON files in a temporary directory
 * and checks what comes back. One helper turns an argument string into an exit code, standard
 * output and standard error. Two tables drive it: runs that must succeed with an exact listing and
 * silent errors, and runs that must fail with a message.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <string>

#include "BrowseTestSupport.h"

namespace {

struct CommandRun {
    // Stays -1 when the pipe cannot be opened or the shell does not exit normally; a real exit
    // code is 0 to 255.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built program; arguments are passed through the shell, so the tests quote them.
CommandRun runLendrobe(const browsetest::TemporaryDirectory& dir, const std::string& arguments) {
    const auto errFile = dir.path() / "stderr.txt";
    // The single quotes keep spaces from splitting either path. popen carries only standard
    // output, so errors go to a file, which > empties first: runs sharing a directory don't see
    // each other's text.
    const std::string command = std::string("'") + LENDROBE_BINARY_DIR + "/lendrobe' " + arguments +
                                " 2>'" + errFile.string() + "'";
    CommandRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer;
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), got);
    // pclose waits for the shell to end, so the error file is complete before it is read below.
    int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    run.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return run;
}

// In this raw string \t is JSON's own escape, so the parsed name holds a real tab, which the
// listing must escape again to keep its columns apart.
constexpr const char* kDocument = R"([
  {"user_ID": 123, "closet": [{"item_id": 1, "name": "Red shirt", "price": 1}], "borrowed": []},
  {"user_ID": 7, "closet": [
     {"item_id": 2, "name": "red dress", "price": 12, "category": "dress", "size": "M", "distance": "2 mi"},
     {"item_id": 3, "name": "Blue shirt", "price": 7, "category": "shirt", "size": "S", "distance": "0.8 mi"},
     {"name": "No id\tat all", "price": 20, "distance": "1.2 mi"}]}
])";

// Prices 7, 12 and 20 give the default order, --sort 1 reverses it, and --sort 2 goes by distance:
// 0.8, 1.2, 2. One matching search word is enough, so 'Red Shirt' finds Blue shirt and red dress,
// while ' red' starts with an empty word and filters nothing out.
TEST(QueryCommand, ListsWhatTheBrowseScreenWouldShow) {
    browsetest::TemporaryDirectory dir("query-command");
    const std::string doc = "'" + dir.write("search.json", kDocument).string() + "'";
    struct Case {
        std::string arguments;
        std::string out;
    } cases[] = {
        {doc, "3\tBlue shirt\n2\tred dress\n\tNo id\\tat all\n"},
        {doc + " --sort 1", "\tNo id\\tat all\n2\tred dress\n3\tBlue shirt\n"},
        {doc + " --sort 2", "3\tBlue shirt\n\tNo id\\tat all\n2\tred dress\n"},
        {doc + " --search 'Red Shirt'", "[\"red\", \"shirt\"]\n3\tBlue shirt\n2\tred dress\n"},
        {doc + " --search ' red'", "[\"\", \"red\"]\n3\tBlue shirt\n2\tred dress\n\tNo id\\tat all\n"},
        {doc + " --category 4 --size 2", "2\tred dress\n"},
        {doc + " --category 0", "3\tBlue shirt\n"},
        {doc + " --user 7", "1\tRed shirt\n"},
    };
    for (const Case& c : cases) {
        CommandRun run = runLendrobe(dir, "query " + c.arguments);
        EXPECT_EQ(run.exitCode, 0) << c.arguments << "\n" << run.err;
        EXPECT_EQ(run.out, c.out) << c.arguments;
        EXPECT_EQ(run.err, "") << c.arguments;
    }
}

TEST(QueryCommand, BadInputGetsAClearMessageAndAFailingExit) {
    browsetest::TemporaryDirectory dir("query-command-bad");
    const std::string doc = "'" + dir.write("search.json", kDocument).string() + "'";
    const std::string broken = "'" + dir.write("broken.json", "[{\"user_ID\": ").string() + "'";
    struct Case {
        std::string arguments;
        std::string out;         // the engine's console lines
        std::string errContains;
    } cases[] = {
        {"'" + (dir.path() / "missing.json").string() + "'", "", "no such file"},
        {broken, "Error reading json file\n", "not valid JSON"},
        {"'" + dir.path().string() + "'", "Error reading json file\n", "is a directory"},
        {doc + " --sort 3", "", "not in range"},
        {doc + " --category -1", "", "not in range"},
        {doc + " --size 6", "", "not in range"},
        {doc + " --size M", "", ""},
        {doc + " --user 99999999999999999999", "", "--user: a user_ID is a whole number"},
        {doc + " --user -9223372036854775809", "", "a user_ID is a whole number"},
        {doc + " --user 12x", "", "a user_ID is a whole number"},
        {"'" + dir.write("five.json", "5").string() + "'", "Error reading json file\n", "neither a list nor an object"},
        {"'" + dir.write("comma.json", "[\n1,]").string() + "'", "Error reading json file\n", "line 2, column 3"},
        {"", "", "DOCUMENT"},
    };
    for (const Case& c : cases) {
        CommandRun run = runLendrobe(dir, "query " + c.arguments);
        EXPECT_NE(run.exitCode, 0) << c.arguments;
        EXPECT_EQ(run.out, c.out) << c.arguments;
        // An empty fragment is found in any text, so the check below is what still demands a
        // message.
        EXPECT_NE(run.err.find(c.errContains), std::string::npos) << c.arguments << "\n" << run.err;
        EXPECT_FALSE(run.err.empty()) << c.arguments;
    }
}

}  // namespace
