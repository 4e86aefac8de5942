/*
 * Turns a text into a QR code and draws it either as terminal characters or as an RGBA picture.
 * Both drawings start from the module grid of qrModules, where a width of zero means the text
 * could not be encoded, and both treat positions outside the grid as light, which produces the
 * quiet zone.
 */
#include "host/web/TerminalQr.h"

#include <qrencode.h>

#include <cstdint>
#include <memory>

#include "platform/graphics/PixelImage.h"

namespace host::web {
namespace {

constexpr int kQuietZone = 2;
// Foreground black, background white; then back to the terminal's own colours.
constexpr char kDarkOnLight[] = "\x1b[30;47m";
constexpr char kPlain[] = "\x1b[0m";

}  // namespace

QrModules qrModules(const std::string& text) {
    // Version 0 lets libqrencode pick the smallest symbol that fits at the lowest error
    // correction; the last argument keeps upper and lower case apart. The unique_ptr frees the
    // code on each way out.
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), QRcode_free);
    if (!code) return {};
    QrModules modules;
    modules.width = code->width;
    modules.dark.resize(static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width));
    // Each byte of libqrencode's data holds several flags about a module; only the lowest bit says
    // whether it is dark.
    for (std::size_t i = 0; i < modules.dark.size(); ++i) modules.dark[i] = (code->data[i] & 1) != 0;
    return modules;
}

platform::UIImagePtr qrCodeImage(const std::string& text, int scale) {
    const QrModules modules = qrModules(text);
    if (modules.width == 0 || scale <= 0) return nullptr;
    constexpr int kImageQuietZone = 4;
    // For 21 modules at scale 8 the side is (21 + 8) * 8 = 232 pixels.
    const int side = (modules.width + 2 * kImageQuietZone) * scale;
    auto pixels = std::make_shared<platform::PixelImage>();
    pixels->width = side;
    pixels->height = side;
    // Filling with 255 makes each pixel opaque white, so the loop below only has to blacken colour
    // channels and leaves alpha alone.
    pixels->rgba.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4, 255);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Dividing before subtracting keeps the division on non-negative numbers: at scale 8,
            // x = 31 gives column -1 (quiet zone) and x = 32 gives column 0.
            const int row = y / scale - kImageQuietZone;
            const int column = x / scale - kImageQuietZone;
            if (row < 0 || column < 0 || row >= modules.width || column >= modules.width) continue;
            if (!modules.dark[static_cast<std::size_t>(row * modules.width + column)]) continue;
            std::uint8_t* pixel = &pixels->rgba[(static_cast<std::size_t>(y) * side + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = 0;
        }
    }
    return std::make_shared<const platform::UIImage>(std::move(pixels));
}

std::string terminalQrCode(const std::string& text) {
    const QrModules modules = qrModules(text);
    if (modules.width == 0) return {};
    const int width = modules.width;
    const auto dark = [&](int row, int column) {
        if (row < 0 || column < 0 || row >= width || column >= width) return false;
        return static_cast<bool>(modules.dark[static_cast<std::size_t>(row * width + column)]);
    };
    std::string out;
    // One line covers two module rows. With 21 modules, rows run from -2 to 22 in steps of 2,
    // giving 13 lines; the lower half of the last one is row 23, which dark() reports as light.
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
        // Colours are reset before the line break so the background does not run on into the rest
        // of the terminal line.
        out += kPlain;
        out += '\n';
    }
    return out;
}

}  // namespace host::web
