/*
 * Issues invitation tokens and tells whether one still admits somebody. issue() hands out the
 * token and files its digest with an expiry time; check() and use() hash what they are given and
 * look that up. Both take the verdict from stateOf(), and use() also marks a valid entry. These
 * three hold mutex_, which stateOf() and forgetOld() rely on.
 */
#include "host/neighbours/Invitations.h"

#include <sodium.h>

#include "host/web/AccessToken.h"

namespace host::neighbours {
namespace {

std::string digestOf(const std::string& token) {
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

}  // namespace

std::string Invitations::issue() {
    std::string token = web::makeAccessToken();
    std::lock_guard lock(mutex_);
    forgetOld();
    byDigest_[digestOf(token)] = Entry{clock_.now() + kInvitationLife, false};
    return token;
}

Invitations::State Invitations::stateOf(const Entry* entry) const {
    if (!entry) return State::unknown;
    // Tested before expiry, so a token used at hour 1 still reads as used at hour 30.
    if (entry->used) return State::used;
    if (clock_.now() >= entry->expires) return State::expired;
    return State::valid;
}

Invitations::State Invitations::check(const std::string& token) const {
    std::lock_guard lock(mutex_);
    const auto found = byDigest_.find(digestOf(token));
    return stateOf(found == byDigest_.end() ? nullptr : &found->second);
}

Invitations::State Invitations::use(const std::string& token) {
    std::lock_guard lock(mutex_);
    const auto found = byDigest_.find(digestOf(token));
    const State state = stateOf(found == byDigest_.end() ? nullptr : &found->second);
    // Marked under the same lock as the lookup, so of two simultaneous calls only one gets valid.
    if (state == State::valid) found->second.used = true;
    return state;
}

void Invitations::forgetOld() {
    const auto now = clock_.now();
    for (auto it = byDigest_.begin(); it != byDigest_.end();) {
        // Reached only through issue(): an entry goes at the first issue 48 hours or more after
        // its own.
        if (now >= it->second.expires + kInvitationLife) it = byDigest_.erase(it);
        else ++it;
    }
}

const char* Invitations::refusal(State state) {
    switch (state) {
        case State::valid: return "";
        case State::used: return "This invitation has already been used. Ask for a new one.";
        case State::expired: return "This invitation has expired. Ask for a new one.";
        case State::unknown: break;
    }
    return "This is not a valid invitation. Check the link, or ask for a new one.";
}

}  // namespace host::neighbours
