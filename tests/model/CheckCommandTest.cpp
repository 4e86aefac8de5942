/*
 * Runs the built lendrobe program's check command on files written into a temporary directory and
 * judges it by exit code and printed text. One helper starts the program through the shell and
 * gathers both output streams. Both tests go through it, and both are skipped when the program has
 * not been built. Accepted documents must give code 0 and a one-line summary, refused ones code 1
 * and a message saying why.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "ModelTestSupport.h"
#include "model/SyntheticDocument.h"
#include "model/UserCodec.h"

namespace {

struct CheckRun {
    // Real exit codes run from 0 to 255, so -1 marks a run that never started or did not exit
    // normally, and matches no case.
    int exitCode = -1;
    std::string output;  // standard output and error together
};

CheckRun runCheck(const std::string& argument) {
    const std::string binary = LENDROBE_BINARY_DIR "/lendrobe";
    // The single quotes keep a path with spaces as one argument, so neither path may hold a single
    // quote itself.
    std::string command = "'" + binary + "' check '" + argument + "' 2>&1";
    CheckRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
    // Called only after reading to the end of the output, so the child cannot block on a full pipe
    // while this waits for it.
    int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(CheckCommand, SummarisesGoodDocumentsAndExplainsBadInput) {
    if (!std::filesystem::exists(LENDROBE_BINARY_DIR "/lendrobe")) GTEST_SKIP() << "lendrobe not built";
    model_test::TempDir dir("check");
    model_test::writeText(dir / "good.json",
                          *model::encodeUsers(model::makeSyntheticUsers({.items = 48, .users = 8, .seed = 1})));
    model_test::writeText(dir / "one.json",
                          R"([{"user_ID": 1, "profPic": "", "owner": "", "borrowed": [], "closet": []}])");
    model_test::writeText(dir / "bad-key.json", R"([{"user_ID": 1, "profPic": "", "owner": 3}])");
    model_test::writeText(dir / "user-twice.json",
                          R"([{"user_ID": 1, "user_ID": 2, "profPic": "", "owner": "", "borrowed": [], "closet": []}])");
    model_test::writeText(dir / "item-twice.json", "[\n" R"({"user_ID": 1, "profPic": "", "owner": "", "borrowed": [], "closet": [)"
                          "\n" R"({"item_id": 1, "name": "a", "name": "b"}]}])");
    model_test::writeText(dir / "empty.json", "");
    // The explicit length is needed because the first byte is zero: without it the string would be
    // empty. 13 takes in the literal's 12 bytes and its closing zero.
    model_test::writeText(dir / "junk.bin", std::string("\x00\xff\xfe binary \x01", 13));
    std::filesystem::create_directory(dir / "folder");

    // Made with the same options as good.json, so its borrowed count is that file's, provided
    // equal options give equal users.
    const auto good = model::makeSyntheticUsers({.items = 48, .users = 8, .seed = 1});
    std::size_t borrowed = 0;
    for (const auto& user : good) borrowed += user.borrowed.size();

    struct Case {
        std::string file;
        int exitCode;
        std::string message;
    } cases[] = {
        {"good.json", 0, "8 users, 48 items, " + std::to_string(borrowed) + " borrowed entries\n"},
        {"one.json", 0, "1 user, 0 items, 0 borrowed entries\n"},
        {"bad-key.json", 1, R"(user 1, "owner": expected a string, found a number)"},
        {"user-twice.json", 1, R"(user-twice.json: user 1: the key "user_ID" appears twice (line 1, column 17))"},
        {"item-twice.json", 1, R"(: user 1, closet item 1: the key "name" appears twice (line 3, column 29))"},
        {"empty.json", 1, "not a valid JSON document"},
        {"junk.bin", 1, "not a valid JSON document"},
        {"folder", 1, "it is a directory"},
        {"missing.json", 1, "No such file or directory"},
    };
    for (const auto& c : cases) {
        CheckRun run = runCheck((dir / c.file).string());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.file << ": " << run.output;
        if (c.exitCode == 0) {
            // Compared whole, so a stray warning on either stream fails the case too.
            EXPECT_EQ(run.output, c.message) << c.file;
        } else {
            EXPECT_NE(run.output.find(c.message), std::string::npos) << c.file << ": " << run.output;
        }
    }
}

TEST(CheckCommand, RefusesAHugeFileBeforeReadingIt) {
    if (!std::filesystem::exists(LENDROBE_BINARY_DIR "/lendrobe")) GTEST_SKIP() << "lendrobe not built";
    model_test::TempDir dir("check");
    const auto huge = dir / "huge.json";
    { std::ofstream(huge) << "["; }
    std::filesystem::resize_file(huge, 1ull << 30);  // sparse: costs no disk
    CheckRun run = runCheck(huge.string());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("more than the limit"), std::string::npos) << run.output;
}

}  // namespace
