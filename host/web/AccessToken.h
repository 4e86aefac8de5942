#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace host::web {

// The per-launch secret that the printed address carries: 32 bytes from the kernel's generator
// (getrandom), written as 64 lowercase hex digits. Throws std::runtime_error when the kernel
// gives none.
std::string makeAccessToken();

// The per-launch host name the browser's session lives under ("lendrobe-<32 hex>.localhost";
// browsers resolve every *.localhost name to loopback). A cookie set for it goes to that name
// alone, never to another server on 127.0.0.1 or localhost, and nobody can send the browser to
// it on another port without first guessing it.
std::string makeSessionHostName();

// True for a name makeSessionHostName could have made.
bool isSessionHostName(std::string_view name);

inline constexpr const char* kSessionHostFile = ".lendrobe-session-host";

// The session host name of a bundle, the same at every launch on it: an app on a home screen,
// a bookmark and the browser's cookies all belong to one name, and a new name each launch would
// strand them. Read from `file` when it holds one, else made and written there. The name is no
// secret (the token and the cookies are). When the file cannot be written the name is this
// launch's alone, and `warning` says why.
std::string keptSessionHostName(const std::filesystem::path& file, std::string& warning);

// Compares two texts in time that depends only on their lengths, so a guesser learns nothing
// from how fast a wrong token is refused.
bool sameSecret(std::string_view a, std::string_view b);

}  // namespace host::web
