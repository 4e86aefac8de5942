#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "host/web/TerminalQr.h"
#include "platform/graphics/PixelImage.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(TerminalQrTest, DrawsTheFinderPatternsDarkOnLightInsideAQuietZone) {
    const std::string address = "http://192.0.2.2:8080/?token=" + std::string(64, 'a');
    const auto lines = linesOf(host::web::terminalQrCode(address));
    ASSERT_GT(lines.size(), 10u);
    const std::string colours = "\x1b[30;47m";
    const std::string plain = "\x1b[0m";
    // Line 0 is the quiet zone's two rows; line 1 holds the symbol's rows 0 and 1: the top of
    // the top-left and top-right finder patterns (seven dark modules over dark, five light, dark).
    const std::string finderTop = "\u2588\u2580\u2580\u2580\u2580\u2580\u2588";
    for (const auto& line : lines) {
        ASSERT_EQ(line.rfind(colours, 0), 0u) << "every line sets its colours";
        ASSERT_EQ(line.substr(line.size() - plain.size()), plain) << "and puts the terminal's back";
    }
    const std::string quiet = lines[0].substr(colours.size(), lines[0].size() - colours.size() - plain.size());
    EXPECT_EQ(quiet.find_first_not_of(' '), std::string::npos);
    const std::string top = lines[1].substr(colours.size(), lines[1].size() - colours.size() - plain.size());
    EXPECT_EQ(top.rfind("  " + finderTop, 0), 0u);
    EXPECT_EQ(top.substr(top.size() - finderTop.size() - 2), finderTop + "  ");
}

// The picture is the same code: each module a square of black or white pixels, as the modules
// say, inside a white quiet zone of four modules.
TEST(TerminalQrTest, ThePictureDrawsTheSameModulesInsideAQuietZone) {
    const std::string address = "http://192.0.2.2:8080/";
    const host::web::QrModules modules = host::web::qrModules(address);
    ASSERT_GT(modules.width, 20);
    const int scale = 3;
    const auto image = host::web::qrCodeImage(address, scale);
    ASSERT_NE(image, nullptr);
    const auto pixels = image->pixels();
    ASSERT_NE(pixels, nullptr);
    const int side = (modules.width + 8) * scale;
    ASSERT_EQ(pixels->width, side);
    ASSERT_EQ(pixels->height, side);
    const auto grey = [&](int x, int y) { return pixels->rgba[(static_cast<std::size_t>(y) * side + x) * 4]; };
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int row = y / scale - 4;
            const int column = x / scale - 4;
            const bool inside = row >= 0 && column >= 0 && row < modules.width && column < modules.width;
            const bool dark = inside && modules.dark[static_cast<std::size_t>(row * modules.width + column)];
            ASSERT_EQ(grey(x, y), dark ? 0 : 255) << x << "," << y;
            ASSERT_EQ(pixels->rgba[(static_cast<std::size_t>(y) * side + x) * 4 + 3], 255) << "opaque";
        }
    }
    EXPECT_TRUE(modules.dark[0]) << "the top-left finder pattern";
}

}  // namespace
