/*
 * Decides which names, e-mail addresses and passwords a sign-up may carry. Names and e-mails are
 * trimmed, checked and returned as the copy to keep, while a password is judged exactly as typed.
 * The checks run in sequence and the first that fails writes its sentence to `refusal`, which is
 * left alone on success. utf8Characters serves all of them, both as the test for valid text and as
 * the count of characters.
 */
#include "host/neighbours/SignUpRules.h"

#include <algorithm>
#include <cctype>

namespace host::neighbours {
namespace {

// Returns a view into the caller's text, so it must not outlive it. Line breaks are not trimmed: a
// name ending in one is refused as holding a control character.
std::string_view trimmedSpaces(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// C0 controls and DEL as bytes; C1 controls (U+0080..U+009F) as their two-byte form.
bool hasControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f) return true;
        // In valid UTF-8 the byte 0xc2 occurs only as the first of two bytes, so this pair cannot
        // match in the middle of another character.
        if (byte == 0xc2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9f) return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::size_t> utf8Characters(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t point = 0;
        // The high bits of the first byte give the length and its low bits begin the code point.
        // For the bytes c3 a9 the length is 2 and the point starts at 3; the second byte adds
        // 0x29, giving (3 << 6) | 0x29 = 0xe9.
        if (lead < 0x80) length = 1, point = lead;
        else if ((lead & 0xe0) == 0xc0) length = 2, point = lead & 0x1f;
        else if ((lead & 0xf0) == 0xe0) length = 3, point = lead & 0x0f;
        else if ((lead & 0xf8) == 0xf0) length = 4, point = lead & 0x07;
        else return std::nullopt;
        if (i + length > text.size()) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return std::nullopt;
            point = (point << 6) | (next & 0x3f);
        }
        // Overlong forms, surrogates and points beyond Unicode are not text.
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // kSmallest is indexed by length: the bytes c0 80 decode to 0, which is below 0x80 for two
        // bytes, so this overlong form is refused.
        if (point < kSmallest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) {
            return std::nullopt;
        }
        i += length;
    }
    return count;
}

std::optional<std::string> acceptedName(std::string_view name, std::string& refusal) {
    const std::string_view kept = trimmedSpaces(name);
    const auto characters = utf8Characters(kept);
    if (!characters) {
        refusal = "The name has characters that are not text.";
    } else if (hasControlCharacter(kept)) {
        refusal = "The name cannot hold control characters such as line breaks or tabs.";
    } else if (*characters == 0) {
        // Reached by a name of nothing but spaces and tabs too, since trimming leaves it empty.
        refusal = "Please enter your name.";
    } else if (*characters > kMaxNameCharacters) {
        refusal = "The name can have at most " + std::to_string(kMaxNameCharacters) + " characters.";
    } else {
        return std::string(kept);
    }
    return std::nullopt;
}

std::optional<std::string> acceptedEmail(std::string_view email, std::string& refusal) {
    const std::string_view kept = trimmedSpaces(email);
    const auto at = kept.find('@');
    if (kept.empty()) {
        refusal = "Please enter your e-mail address.";
    } else if (kept.size() > kMaxEmailBytes) {
        refusal = "The e-mail address can have at most " + std::to_string(kMaxEmailBytes) + " characters.";
    } else if (!utf8Characters(kept) || hasControlCharacter(kept) || kept.find(' ') != std::string_view::npos) {
        // A tab inside the address counts as a control character, so only the space needs a search
        // of its own.
        refusal = "The e-mail address cannot hold spaces or control characters.";
    } else if (at == std::string_view::npos || at == 0 || at + 1 == kept.size() ||
               kept.find('@', at + 1) != std::string_view::npos) {
        refusal = "The e-mail address needs one \"@\" with something on both sides, like sam@example.org.";
    } else {
        return std::string(kept);
    }
    return std::nullopt;
}

bool acceptedPassword(std::string_view password, std::string& refusal) {
    const auto characters = utf8Characters(password);
    if (!characters) {
        // The minimum counts characters but the maximum counts bytes: eight two-byte letters are
        // 16 bytes and pass both. Spaces at the ends count, as nothing is trimmed.
        refusal = "The password has characters that are not text.";
    } else if (*characters < kMinPasswordCharacters) {
        refusal = "The password needs at least " + std::to_string(kMinPasswordCharacters) + " characters.";
    } else if (password.size() > kMaxPasswordBytes) {
        refusal = "The password can have at most " + std::to_string(kMaxPasswordBytes) + " characters.";
    } else {
        return true;
    }
    return false;
}

std::string emailKey(std::string_view email) {
    std::string key(email);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

}  // namespace host::neighbours
