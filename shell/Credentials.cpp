/*
 * Each problem function returns the sentence for the first rule its input breaks, or nullopt when
 * none is broken, so the order of the tests decides which message is seen. These functions do not
 * trim: trimmed() has to run on a name first, or one made of spaces alone counts as filled in.
 * Lengths are compared in code points, not bytes.
 */
#include "shell/Credentials.h"

#include <cstdint>

namespace shell {
namespace {

constexpr std::string_view kSpaces = " \t\r\n";

// Characters (code points) of UTF-8 text: every byte that does not continue a sequence.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    // Continuation bytes have the form 10xxxxxx. "é" is C3 A9: C3 masks to C0 and adds 1, A9 masks
    // to 80 and adds 0.
    for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
    return count;
}

// C0 and C1 control characters and DEL: nothing a name shows.
bool holdsControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) return true;
        // U+0080..U+009F are written C2 80..C2 9F.
        if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

}  // namespace

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(kSpaces);
    // Empty or all-space text ends here; substr() would throw if given npos as its start.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kSpaces);
    return std::string(text.substr(first, last - first + 1));
}

std::optional<std::string> signUpProblem(std::string_view name, std::string_view email, std::string_view password) {
    if (name.empty()) return kNameMissingText;
    if (holdsControlCharacter(name)) return kNameControlText;
    if (characterCount(name) > kMaxNameCharacters) return kNameTooLongText;
    if (email.find('@') == std::string_view::npos) return kEmailMissingText;
    return passwordProblem(password);
}

std::optional<std::string> passwordProblem(std::string_view password) {
    if (characterCount(password) < kMinPasswordCharacters) return kPasswordShortText;
    return std::nullopt;
}

std::optional<std::string> logInProblem(std::string_view who, std::string_view password) {
    if (who.empty()) return kWhoMissingText;
    if (password.empty()) return kPasswordMissingText;
    return std::nullopt;
}

}  // namespace shell
