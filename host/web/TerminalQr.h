#pragma once

// A QR code drawn with text, for a phone's camera to read off the terminal.

#include <string>
#include <vector>

#include "platform/graphics/UIImage.h"

namespace host::web {

// Lines of half-block characters, two rows of modules per line, with a quiet zone around.
// Colours are set explicitly (dark on light), so the code reads the same on a dark or a light
// terminal. Empty when the text cannot be encoded.
std::string terminalQrCode(const std::string& text);

// The modules of the text's QR code, row by row (true is dark), `width` on a side; no modules
// when the text cannot be encoded.
struct QrModules {
    int width = 0;
    std::vector<bool> dark;
};
QrModules qrModules(const std::string& text);

// The same code as a picture for a screen: black modules of `scale` pixels on white, with a
// quiet zone of four modules. Null when the text cannot be encoded.
platform::UIImagePtr qrCodeImage(const std::string& text, int scale = 8);

}  // namespace host::web
