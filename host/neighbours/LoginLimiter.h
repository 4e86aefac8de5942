#pragma once

// Limits log-in guesses, per person (the name or e-mail typed) and per client address.
//
// Decisions:
// - A key's wrong attempts of the last minute are counted. Once it has kFreeAttempts of them,
//   each further attempt is answered only after a delay: one second for the tenth, doubling
//   with each further wrong one, at most a minute. A right password answers after the same
//   delay (a guesser must not learn early that a guess was right), and clears that person's
//   count.
// - An attempt under way holds its keys: another attempt on the same person or address
//   while one waits is refused at once, so a guesser cannot queue thousands of attempts.
// - A signed-in person who changes their password is tried under every key a log-in could
//   name them by (their name and their e-mail): a wrong current password is a guess as
//   good as a wrong log-in, and must cost the same.
// - The clock is the gateway's (tests move it); the caller waits, not the limiter.
// - Any thread.

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/neighbours/GatewayClock.h"

namespace host::neighbours {

class LoginLimiter {
public:
    static constexpr int kFreeAttempts = 9;
    static constexpr std::chrono::minutes kWindow{1};
    static constexpr std::chrono::seconds kFirstDelay{1};
    static constexpr std::chrono::seconds kLongestDelay{60};

    explicit LoginLimiter(const GatewayClock& clock) : clock_(clock) {}

    struct Admission {
        bool admitted = false;  // false: another attempt on these keys is under way
        std::chrono::steady_clock::duration delay{};
    };
    // Starts an attempt for `who` from `address`: how long to wait before answering.
    Admission begin(const std::string& who, const std::string& address);
    // The same, for one person known by each of `names` (a name and an e-mail).
    Admission begin(const std::vector<std::string>& names, const std::string& address);
    // Ends the attempt begun for these keys.
    void finish(const std::string& who, const std::string& address, bool succeeded);
    void finish(const std::vector<std::string>& names, const std::string& address, bool succeeded);
    // Ends an attempt that was never tried (nobody is left to answer): its keys are free again,
    // and nothing is counted.
    void abandon(const std::vector<std::string>& names, const std::string& address);

private:
    struct Record {
        std::deque<GatewayClock::Time> failures;
        bool busy = false;
    };
    std::chrono::steady_clock::duration delayFor(Record& record, GatewayClock::Time now);
    static std::string personKey(const std::string& who);

    const GatewayClock& clock_;
    std::mutex mutex_;
    std::map<std::string, Record> people_;
    std::map<std::string, Record> addresses_;
};

}  // namespace host::neighbours
