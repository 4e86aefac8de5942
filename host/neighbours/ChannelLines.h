#pragma once

// The channel between the gateway and a person's app: one end of a Unix stream socket pair,
// one JSON object per line, UTF-8, each line at most kChannelLineLimit bytes, both ways.
// See docs/neighbours.md for the messages.

#include <cstddef>
#include <optional>
#include <string>

namespace host::neighbours {

inline constexpr std::size_t kChannelLineLimit = 64 * 1024;

// Reads lines from a descriptor, one at a time, blocking.
class ChannelReader {
public:
    explicit ChannelReader(int descriptor) : descriptor_(descriptor) {}
    // The next line without its '\n'; nothing at the end of the stream, on an error, or when a
    // line passes the limit (the peer is then not speaking the channel: the caller ends it).
    std::optional<std::string> next();

private:
    int descriptor_;
    std::string buffered_;
    bool ended_ = false;
};

// Writes one line (the '\n' added) in full. False when the peer is gone or the line is too long.
bool writeChannelLine(int descriptor, const std::string& line);

}  // namespace host::neighbours
