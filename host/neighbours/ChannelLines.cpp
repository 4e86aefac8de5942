/*
 * Splits a byte stream into lines and sends lines whole; ChannelReader keeps what it has read past
 * one line in buffered_ for the next call, and gives nothing more once ended_ is set.
 */
#include "host/neighbours/ChannelLines.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace host::neighbours {

std::optional<std::string> ChannelReader::next() {
    while (!ended_) {
        const auto end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        if (buffered_.size() > kChannelLineLimit) break;
        char chunk[16 * 1024];
        const ssize_t n = ::read(descriptor_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // Bytes after the last '\n' are not handed out: a line cut short by the stream's end is
        // dropped.
        if (n <= 0) break;
        buffered_.append(chunk, static_cast<std::size_t>(n));
    }
    ended_ = true;
    return std::nullopt;
}

bool writeChannelLine(int descriptor, const std::string& line) {
    // The '\n' counts towards the limit: a line of 65535 bytes goes out as 65536, and one of 65536
    // is refused.
    if (line.size() >= kChannelLineLimit || line.find('\n') != std::string::npos) return false;
    const std::string bytes = line + "\n";
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(descriptor, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace host::neighbours
