#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "host/web/TerminalQr.h"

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

}  // namespace
