/*
 * Encodes a text with libqrencode and draws the modules as coloured lines, pairing two rows in
 * each line of characters.
 */
#include "host/web/TerminalQr.h"

#include <qrencode.h>

#include <memory>

namespace host::web {
namespace {

constexpr int kQuietZone = 2;
// Foreground black, background white; then back to the terminal's own colours.
constexpr char kDarkOnLight[] = "\x1b[30;47m";
constexpr char kPlain[] = "\x1b[0m";

}  // namespace

std::string terminalQrCode(const std::string& text) {
    // Version 0 lets the library pick the smallest symbol that fits.
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), QRcode_free);
    if (!code) return {};
    const int width = code->width;
    const auto dark = [&](int row, int column) {
        // Positions outside the symbol count as light, which draws the quiet zone and the missing
        // lower row at the end: 21 modules give 13 lines, the last pairing rows 22 and 23.
        if (row < 0 || column < 0 || row >= width || column >= width) return false;
        // Only the lowest bit is the module's colour.
        return (code->data[row * width + column] & 1) != 0;
    };
    std::string out;
    for (int row = -kQuietZone; row < width + kQuietZone; row += 2) {
        out += kDarkOnLight;
        for (int column = -kQuietZone; column < width + kQuietZone; ++column) {
            const bool top = dark(row, column);
            const bool bottom = dark(row + 1, column);
            if (top && bottom) out += "\u2588";        // full block
            else if (top) out += "\u2580";             // upper half
            else if (bottom) out += "\u2584";          // lower half
            else out += ' ';
        }
        out += kPlain;
        out += '\n';
    }
    return out;
}

}  // namespace host::web
