#pragma once

// A QR code drawn with text, for a phone's camera to read off the terminal.

#include <string>

namespace host::web {

// Lines of half-block characters, two rows of modules per line, with a quiet zone around.
// Colours are set explicitly (dark on light), so the code reads the same on a dark or a light
// terminal. Empty when the text cannot be encoded.
std::string terminalQrCode(const std::string& text);

}  // namespace host::web
