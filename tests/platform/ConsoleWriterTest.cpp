// The console's standard output: a terminal that stops reading never holds up the printing
// thread, and every line still comes out, in order, once it reads again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "platform/Console.h"

namespace {

// Points file descriptor 1 at a pipe for the guard's lifetime.
class StandardOutputPipe {
public:
    StandardOutputPipe() {
        std::fflush(stdout);
        saved_ = ::dup(1);
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        readEnd_ = ends[0];
        ::dup2(ends[1], 1);
        ::close(ends[1]);
    }
    ~StandardOutputPipe() {
        restore();
        ::close(readEnd_);
    }
    void restore() {
        if (saved_ < 0) return;
        ::dup2(saved_, 1);
        ::close(saved_);
        saved_ = -1;
    }
    int readEnd() const { return readEnd_; }

private:
    int saved_ = -1;
    int readEnd_ = -1;
};

TEST(ConsoleWriter, ATerminalThatStopsReadingLosesNothingAndBlocksNoPrint) {
    platform::ScopedConsoleSink toStandardOutput{platform::ConsoleSink{}};
    const auto document = std::make_shared<const std::string>(std::string(300'000, 'd') + "\nend");
    std::string expected;
    {
        StandardOutputPipe pipe;
        // Far more than a pipe holds (64 KiB): with nobody reading, a print that waited for the
        // terminal would never return and the test would hang here.
        for (int i = 0; i < 20; ++i) {
            const std::string line = "line " + std::to_string(i);
            platform::print(line);
            platform::printShared(document);
            expected += line + "\n" + *document + "\n";
        }
        std::string received;
        std::thread reader([&] {
            char chunk[65536];
            ssize_t got;
            while ((got = ::read(pipe.readEnd(), chunk, sizeof chunk)) > 0) received.append(chunk, got);
        });
        platform::flushConsole();
        pipe.restore();  // the last writer of the pipe: the reader now sees its end
        reader.join();
        EXPECT_EQ(received.size(), expected.size());
        EXPECT_TRUE(received == expected) << "lines lost or out of order";
    }
}

}  // namespace
