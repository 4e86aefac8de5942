#pragma once

// Passwords are kept only as Argon2id hashes in libsodium's own text form (algorithm, cost,
// salt and hash in one "$argon2id$..." line), so a changed cost still verifies older hashes.
//
// Decisions:
// - The default cost is libsodium's "interactive" one (64 MiB, two passes): about a tenth of a
//   second here, which a person logging in does not notice and a guesser pays per guess.
//   Tests pass the smallest cost so that they hash in microseconds.
// - At most kHashesAtOnce hashes run at once, whoever asks: fifty log-ins in the same second
//   wait their turn instead of taking 50 x 64 MiB.
// - The text of a password is never copied anywhere but into libsodium.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace host::neighbours {

struct PasswordCost {
    unsigned long long passes;
    std::size_t memoryBytes;
    static PasswordCost interactive();
    static PasswordCost smallest();
};

inline constexpr int kHashesAtOnce = 2;

// The hash to keep, or nothing when libsodium could not make one (out of memory).
std::optional<std::string> hashPassword(std::string_view password, const PasswordCost& cost);
// True when `password` is the one `hash` was made from. A hash that is not one is false.
bool passwordMatches(std::string_view password, const std::string& hash);

}  // namespace host::neighbours
