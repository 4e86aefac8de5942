// The console's standard output: a terminal that stops reading never holds up the printing
// thread, and every line still comes out, in order, once it reads again.
#include <fcntl.h>
#include <gtest/gtest.h>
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

}  // namespace
