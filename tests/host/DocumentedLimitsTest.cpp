// The limits docs/reliability.md tells of are the ones the web host enforces: each is written
// there as its value followed by its constant's name, and read back here from the constant.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/WebHost.h"
#include "host/web/HttpServer.h"
#include "host/web/ImageWorkBudget.h"

namespace {

// 13024 -> "13,024", as the page writes numbers.
std::string withThousands(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits still to come, itself included, number a
        // multiple of three: in 13024 that is at i = 2, with 5 - 2 = 3 left. The check on i keeps
        // 123456 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

TEST(DocumentedLimitsTest, TheReliabilityPageStatesTheEnforcedLimits) {
    std::ifstream file(std::string(LENDROBE_SOURCE_DIR) + "/docs/reliability.md");
    ASSERT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    const std::string page = text.str();

    // Default-constructed, so the page is held to the default limits.
    const host::web::HttpServerLimits server;
    const host::web::ImageWorkLimits images;
    struct Case {
        const char* constant;
        std::uint64_t value;
        const char* unit;
    };
    const Case cases[] = {
        {"kHeadLimit", host::web::HttpServerLimits::kHeadLimit, " bytes"},
        {"kEventBodyLimit", host::WebHost::kEventBodyLimit, " bytes"},
        {"kPhotoBodyLimit", host::WebHost::kPhotoBodyLimit, " bytes"},
        {"kOtherBodyLimit", host::WebHost::kOtherBodyLimit, " bytes"},
        {"maxConnections", server.maxConnections, " in all"},
        {"maxConnectionsPerAddress", server.maxConnectionsPerAddress, " from one address"},
        {"maxUncredentialedPerAddress", server.maxUncredentialedPerAddress, ""},
        {"maxBodyBytesAtOnce", server.maxBodyBytesAtOnce, " bytes"},
        {"slots", images.slots, " at a time"},
        {"bytes", images.bytes, " bytes"},
    };
    for (const auto& c : cases) {
        // A value of 13024 for kHeadLimit gives "13,024 bytes (`kHeadLimit". The closing backtick
        // is left out, so the page may go on freely after the name, but the phrase must sit on one
        // line there, since the search needs real spaces.
        const std::string stated = withThousands(c.value) + c.unit + " (`" + c.constant;
        EXPECT_NE(page.find(stated), std::string::npos) << "docs/reliability.md does not say \"" << stated << "\"";
    }
}

}  // namespace
