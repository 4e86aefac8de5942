#include "host/web/AccessToken.h"

#include <array>
#include <cstdint>
#include <random>

namespace host::web {

std::string makeAccessToken() {
    // std::random_device reads the kernel's generator (getrandom or /dev/urandom) on Linux.
    std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    token.reserve(64);
    for (int word = 0; word < 8; ++word) {
        std::uint32_t bits = device();
        for (int nibble = 0; nibble < 8; ++nibble) {
            token += kHex[bits & 0xF];
            bits >>= 4;
        }
    }
    return token;
}

bool sameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

}  // namespace host::web
