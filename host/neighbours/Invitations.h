#pragma once

// Invitations: the only way in for somebody new. Each is a random token (32 bytes from the
// kernel, as the launch token), good for one sign-up within 24 hours.
//
// Decisions:
// - Only a digest of each token is kept (BLAKE2b), and a token is looked up by its digest: a
//   guess costs the same whichever bytes it shares with a real one, and a memory dump holds
//   no token that still works.
// - A token is checked when its link is opened (so the page may offer sign-up) and used up only
//   by the sign-up that succeeds; a second sign-up with it is refused.
// - Used and expired digests are kept until a day after expiry, to tell "used" and "expired"
//   apart from "not an invitation"; after that they read as not an invitation.
// - Kept for the run only: a restart prints a fresh one.
// - Any thread.

#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "host/neighbours/GatewayClock.h"

namespace host::neighbours {

inline constexpr std::chrono::hours kInvitationLife{24};

class Invitations {
public:
    enum class State { valid, unknown, used, expired };

    explicit Invitations(const GatewayClock& clock) : clock_(clock) {}

    // A new token (64 lowercase hex digits).
    std::string issue();
    State check(const std::string& token) const;
    // Uses the token up when it is valid; says what it was.
    State use(const std::string& token);

    // The sentence for a token that is not valid.
    static const char* refusal(State state);

private:
    struct Entry {
        GatewayClock::Time expires;
        bool used = false;
    };
    State stateOf(const Entry* entry) const;
    void forgetOld();

    const GatewayClock& clock_;
    mutable std::mutex mutex_;
    std::map<std::string, Entry> byDigest_;
};

}  // namespace host::neighbours
