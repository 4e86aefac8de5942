/*
 * Makes and checks password hashes through libsodium. Both operations first make sure the library
 * has started, then hold a HashSlot while the costly work runs, so they draw on one shared limit.
 */
#include "host/neighbours/PasswordHash.h"

#include <sodium.h>

#include <semaphore>
#include <stdexcept>

namespace host::neighbours {
namespace {

std::counting_semaphore<kHashesAtOnce>& hashSlots() {
    static std::counting_semaphore<kHashesAtOnce> slots(kHashesAtOnce);
    return slots;
}

// Holds one slot for the length of a scope, so early returns give it back too. A copy would
// release the same slot twice, hence no copying.
class HashSlot {
public:
    HashSlot() { hashSlots().acquire(); }
    ~HashSlot() { hashSlots().release(); }
    HashSlot(const HashSlot&) = delete;
    HashSlot& operator=(const HashSlot&) = delete;
};

void initialiseSodium() {
    // Runs once, even when several threads arrive together. A failed start is remembered, so later
    // calls throw as well.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium could not start");
}

}  // namespace

PasswordCost PasswordCost::interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordCost PasswordCost::smallest() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

std::optional<std::string> hashPassword(std::string_view password, const PasswordCost& cost) {
    initialiseSodium();
    char hash[crypto_pwhash_STRBYTES];
    HashSlot slot;
    if (crypto_pwhash_str_alg(hash, password.data(), password.size(), cost.passes, cost.memoryBytes,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    return std::string(hash);
}

bool passwordMatches(std::string_view password, const std::string& hash) {
    initialiseSodium();
    HashSlot slot;
    // The cost comes from the text of `hash`, which is why no PasswordCost is passed in.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace host::neighbours
