// `lendrobe query` with the filters sheet's narrowings as options: the same list the screen
// shows, and a clear message for a filter that cannot be one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "BrowseTestSupport.h"

namespace {

struct CommandRun {
    // Stays -1 when the pipe cannot be opened or the command does not exit normally, so neither
    // can pass for the 0 of a success.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The command line goes through a shell, and the arguments are pasted in as they are: a case must
// do its own quoting, as '$4.50' does to keep the shell from expanding $4. popen reads only
// standard output, so standard error goes to a file in dir, which the next run in the same
// directory overwrites.
CommandRun runLendrobe(const browsetest::TemporaryDirectory& dir, const std::string& arguments) {
    const auto errFile = dir.path() / "stderr.txt";
    const std::string command = std::string("'") + LENDROBE_BINARY_DIR + "/lendrobe' " + arguments +
                                " 2>'" + errFile.string() + "'";
    CommandRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer;
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), got);
    // Waits for the command to end, so the error file is complete before it is read below. The
    // result is a wait status, which has to be decoded to get the exit code.
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    run.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return run;
}

// User 123 saved 3, 5 (twice), an id nobody has, a text and a fraction.
constexpr const char* kDocument = R"([
  {"user_ID": 123, "closet": [{"item_id": 1, "name": "Red shirt", "color": "red", "price": 1}],
   "borrowed": [], "saved": [3, 5, 5, 999, "2", 4.5]},
  {"user_ID": 7, "closet": [
     {"item_id": 2, "name": "red dress", "color": "red", "price": 12, "distance": "2 mi"},
     {"item_id": 3, "name": "Blue shirt", "color": "blue", "price": 7, "distance": "0.8 mi"},
     {"item_id": 4, "name": "Green coat", "color": "green", "price": 4.5, "distance": "5.5 mi"},
     {"item_id": 5, "name": "Red hat", "color": "red", "distance": "1 mi"},
     {"item_id": 6, "name": "Grey scarf", "price": 3}]}
])";

// With no --sort the rows come by rising price, 3, 4.5, 7, 12, with the unpriced hat last; --sort
// 2 goes by distance, 0.8, 1, 2. User 123's own item 1 is in no list. For --within 5 --max-price
// 10, distance leaves items 2, 3 and 5, then price drops 2 (12) and 5 (none), leaving 3. Of the
// saved values only 3 and 5 count, once each: the text "2" and the fraction 4.5 bring in neither
// item 2 nor item 4.
TEST(QueryFiltersCommand, NarrowsAsTheFiltersSheetDoes) {
    browsetest::TemporaryDirectory dir("query-filters");
    const std::string doc = "'" + dir.write("search.json", kDocument).string() + "'";
    struct Case {
        std::string arguments;
        // The whole of standard output: id, tab and name for each item in list order, after a line
        // with the search words when there is a search.
        std::string out;
    } cases[] = {
        {"", "6\tGrey scarf\n4\tGreen coat\n3\tBlue shirt\n2\tred dress\n5\tRed hat\n"},
        {" --color red", "2\tred dress\n5\tRed hat\n"},
        {" --color red,blue --sort 2", "3\tBlue shirt\n5\tRed hat\n2\tred dress\n"},
        {" --color purple", ""},
        {" --max-price 7", "6\tGrey scarf\n4\tGreen coat\n3\tBlue shirt\n"},  // no price: left out
        {" --max-price '$4.50'", "6\tGrey scarf\n4\tGreen coat\n"},
        {" --max-price 0", ""},
        {" --within 1 --sort 2", "3\tBlue shirt\n5\tRed hat\n"},  // no distance: left out
        {" --within 5 --max-price 10", "3\tBlue shirt\n"},
        {" --within any --max-price ''", "6\tGrey scarf\n4\tGreen coat\n3\tBlue shirt\n2\tred dress\n5\tRed hat\n"},
        {" --saved", "3\tBlue shirt\n5\tRed hat\n"},
        {" --saved --color red", "5\tRed hat\n"},
        {" --saved --search shirt", "[\"shirt\"]\n3\tBlue shirt\n"},
        {" --saved --user 7", ""},  // user 7 saved nothing
    };
    for (const Case& c : cases) {
        CommandRun run = runLendrobe(dir, "query " + doc + c.arguments);
        // An empty list is still a success: --color purple must exit with 0 and print nothing.
        EXPECT_EQ(run.exitCode, 0) << c.arguments << "\n" << run.err;
        EXPECT_EQ(run.out, c.out) << c.arguments;
        EXPECT_EQ(run.err, "") << c.arguments;
    }
}

TEST(QueryFiltersCommand, AFilterThatCannotBeOneIsToldAndListsNothing) {
    browsetest::TemporaryDirectory dir("query-filters-bad");
    const std::string doc = "'" + dir.write("search.json", kDocument).string() + "'";
    struct Case {
        std::string arguments;
        // A fragment is enough, but the first row also requires the option and its value to be
        // repeated in front of the message.
        std::string errContains;
    } cases[] = {
        {" --max-price abc", "--max-price abc: Enter a price in dollars, like 12 or 7.50."},
        {" --max-price -1", "A price cannot be below $0."},
        {" --max-price 1e400", "too large"},
        {" --max-price inf", "Enter a price in dollars"},
        {" --max-price 12mi", "Enter a price in dollars"},
        {" --within -2", "a distance is a number of miles"},
        {" --within 2x", "a distance is a number of miles"},
        {" --within nan", "a distance is a number of miles"},
    };
    for (const Case& c : cases) {
        CommandRun run = runLendrobe(dir, "query " + doc + c.arguments);
        EXPECT_NE(run.exitCode, 0) << c.arguments;
        // The bad filter must be refused before any item is printed, not dropped while the rest of
        // the query runs.
        EXPECT_EQ(run.out, "") << c.arguments;
        EXPECT_NE(run.err.find(c.errContains), std::string::npos) << c.arguments << "\n" << run.err;
    }
}

}  // namespace
