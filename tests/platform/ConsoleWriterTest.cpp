// The console's standard output: a terminal that stops reading never holds up the printing
// thread, and every line still comes out, in order, once it reads again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Console.h"
#include "tests/support/Files.h"
#include "tests/support/StandardOutputPipe.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::StandardOutputPipe;

TEST(ConsoleWriter, ATerminalThatStopsReadingLosesNothingAndBlocksNoPrint) {
    platform::ScopedConsoleSink toStandardOutput{platform::ConsoleSink{}};
    const auto document = std::make_shared<const std::string>(std::string(300'000, 'd') + "\nend");
    // A copy the app has just written, printed from the file: every other document line.
    testsupport::TempDir dir("console");
    const std::string copy = std::string(200'000, 'c') + "\ncopy end";
    testsupport::writeText(dir / "copy.json", copy);
    std::vector<int> filesPrinted;
    for (int i = 0; i < 10; ++i) {
        filesPrinted.push_back(::open((dir / "copy.json").c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_GE(filesPrinted.back(), 0);
    }
    std::string expected;
    {
        StandardOutputPipe pipe;
        // Far more than a pipe holds (64 KiB): with nobody reading, a print that waited for the
        // terminal would never return and the test would hang here.
        for (int i = 0; i < 20; ++i) {
            const std::string line = "line " + std::to_string(i);
            platform::print(line);
            if (i % 2) {
                platform::printFile(filesPrinted[i / 2]);
                expected += line + "\n" + copy + "\n";
            } else {
                platform::printShared(document);
                expected += line + "\n" + *document + "\n";
            }
        }
        const std::string received = pipe.readAll([] { platform::flushConsole(); });
        EXPECT_EQ(received.size(), expected.size());
        EXPECT_TRUE(received == expected) << "lines lost or out of order";
    }
    for (const int file : filesPrinted) EXPECT_EQ(::fcntl(file, F_GETFD), -1) << "closed once printed";
}

// A program that returns from main while its console is still writing a long file line to a
// terminal that reads slowly: the writer thread must not be left working on memory the exit
// frees, so every byte still comes out and the program ends normally.
TEST(ConsoleWriter, AProgramThatEndsWhileWritingStillWritesEveryByte) {
    testsupport::TempDir dir("console-exit");
    std::string content;
    for (int i = 0; content.size() < (8u << 20); ++i) content += "line " + std::to_string(i) + " of the document\n";
    testsupport::writeText(dir / "document.json", content);
    testsupport::writeText(dir / "first.json", "[]");

    int output[2];
    int returning[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(returning, O_CLOEXEC), 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, output[1], 1);
    posix_spawn_file_actions_adddup2(&files, returning[1], 3);
    const std::string program = EXIT_WHILE_PRINTING;
    const std::string firstPath = (dir / "first.json").string();
    const std::string documentPath = (dir / "document.json").string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(firstPath.c_str()),
                    const_cast<char*>(documentPath.c_str()), nullptr};
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, program.c_str(), &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    ::close(output[1]);
    ::close(returning[1]);
    ASSERT_EQ(spawned, 0);

    // Nothing is read until main is returning: the writer is then still far from done.
    char said = 0;
    EXPECT_EQ(::read(returning[0], &said, 1), 1);
    ::close(returning[0]);
    std::string received;
    char chunk[65536];
    for (ssize_t got; (got = ::read(output[0], chunk, sizeof chunk)) > 0;) received.append(chunk, got);
    ::close(output[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const std::string expected = "[]\n" + content + "\nlast line\n";
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected) << "bytes lost at exit";
}

}  // namespace
