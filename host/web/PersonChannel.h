#pragma once

// A person's app in neighbours mode talks to the host that started it over one socket (the
// child's end of a socketpair, given as --channel-fd): one JSON object per line, both ways.
// docs/neighbours.md gives the messages.
//
// Decisions:
// - Requests are written on the main thread, where the screens make them. A thread of the
//   channel's own reads the host's lines and posts each answer to the main run loop, where the
//   waiting reply runs: the screen keeps drawing while an answer (a delayed log-in) is late.
//   Replies waiting for an answer are kept and touched on the main thread alone.
// - The line holding a password is wiped once it is written; nothing logs it.
// - An answer that cannot be read, or a line beyond kLineLimit, is told in one console line
//   and dropped; a reply whose answer can never come (the host went away, the request could
//   not be written) is answered with a refusal in plain words.
// - When the host closes its end, the app has nobody left to serve: `hostGone` runs (on the
//   reader thread; it must be safe there, as WebHost::requestStop is).
// - stop() wakes the reader through a pipe of its own and joins it; the destructor stops too.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "model/NeighbourLink.h"

namespace host::web {

// One answer of the host, as read from its line.
struct ChannelAnswer {
    std::optional<std::uint64_t> id;  // nothing: not an answer to a request
    std::optional<model::NeighbourAnswer> answer;
    std::string problem;  // why the line was not understood
};
ChannelAnswer parseChannelAnswer(std::string_view line);

// What a reply hears when its answer can never come.
inline constexpr const char* kHostGoneSentence = "Lendrobe has stopped on this computer. Please try again later.";
inline constexpr const char* kUnreadableAnswerSentence =
    "Something went wrong on this computer. Please try again.";

class PersonChannel : public model::NeighbourLink, public std::enable_shared_from_this<PersonChannel> {
public:
    static constexpr std::size_t kLineLimit = 64 * 1024;

    // Takes `descriptor` over: it is closed when the channel goes.
    PersonChannel(int descriptor, std::function<void()> hostGone);
    ~PersonChannel() override;
    PersonChannel(const PersonChannel&) = delete;
    PersonChannel& operator=(const PersonChannel&) = delete;

    // Starts the reader. False, with the reason, when no thread or pipe can be had.
    bool start(std::string& error);
    // Any thread but the reader's: wakes the reader and waits for it.
    void stop();

    // The first line: the app serves on this loopback port with this token.
    bool sendReady(int port, std::string_view token, std::string& error);

    void signUp(std::string_view name, std::string_view email, std::string_view password, Reply reply) override;
    void logIn(std::string_view who, std::string_view password, Reply reply) override;
    void invite(Reply reply) override;
    void people(Reply reply) override;
    void remove(std::int64_t userID, Reply reply) override;
    void claimed(std::int64_t itemID, Reply reply) override;
    void logOut(Reply reply) override;
    void changePassword(std::string_view current, std::string_view next, Reply reply) override;

private:
    // Main thread: writes the request `{"id":N,"<name>":<body>}` and keeps the reply for its
    // answer. The body and the line are wiped afterwards (they may hold a password).
    void ask(std::string_view name, std::string body, Reply reply);
    bool writeLine(std::string& line, std::string& error);
    void readLines();
    // Main thread.
    void deliver(const std::string& line);
    void refuseAllWaiting(const std::string& sentence);

    int descriptor_;
    int wake_[2] = {-1, -1};
    std::function<void()> hostGone_;
    std::thread reader_;
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, Reply> waiting_;
};

}  // namespace host::web
