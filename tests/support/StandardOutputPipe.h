#pragma once

// Points file descriptor 1 at a pipe for the guard's lifetime: a terminal the test reads, or
// one that stops reading while the test reads nothing.

#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

namespace testsupport {

class StandardOutputPipe {
public:
    StandardOutputPipe() {
        std::fflush(stdout);
        saved_ = ::dup(1);
        int ends[2];
        if (::pipe(ends) != 0) return;
        readEnd_ = ends[0];
        ::dup2(ends[1], 1);
        ::close(ends[1]);
    }
    ~StandardOutputPipe() {
        restore();
        if (readEnd_ >= 0) ::close(readEnd_);
    }
    StandardOutputPipe(const StandardOutputPipe&) = delete;
    StandardOutputPipe& operator=(const StandardOutputPipe&) = delete;

    // Puts standard output back; once nothing else writes the pipe, its reader sees its end.
    void restore() {
        if (saved_ < 0) return;
        ::dup2(saved_, 1);
        ::close(saved_);
        saved_ = -1;
    }
    int readEnd() const { return readEnd_; }

    // Everything written to the pipe until its end, read on a thread of its own while
    // `untilWritten` runs (it must see to it that nothing more is written, as restore does).
    template <typename Until>
    std::string readAll(Until untilWritten) {
        std::string received;
        std::thread reader([&] {
            char chunk[65536];
            ssize_t got;
            while ((got = ::read(readEnd_, chunk, sizeof chunk)) > 0) received.append(chunk, got);
        });
        untilWritten();
        restore();
        reader.join();
        return received;
    }

private:
    int saved_ = -1;
    int readEnd_ = -1;
};

}  // namespace testsupport
