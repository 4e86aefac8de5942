// A browser that opened the printed address once reaches later launches of the same bundle by
// its own remembered cookie, and nothing else does: not a cookie changed by a character, not
// another bundle's, not one forgotten, not the file the bundle keeps.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "WebHostHarness.h"
#include "host/web/AccessToken.h"
#include "host/web/RememberedBrowsers.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using host::web::RememberedBrowsers;
using webtest::WebHostHarness;

// A file that cannot be opened reads as "". A check that some text is absent would then pass by
// itself, so pair it with one for text that must be there.
std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Registers one more browser and returns its secret. The check is an EXPECT because gtest's ASSERT
// cannot be used in a function that returns a value; on failure the test is marked failed and goes
// on with "".
std::string remembered(RememberedBrowsers& browsers) {
    std::string error;
    auto secret = browsers.remember(error);
    EXPECT_TRUE(secret) << error;
    return secret.value_or("");
}

TEST(RememberedBrowsers, KeepsOnlyHashesAndKnowsEachSecretExactly) {
    testsupport::TempDir dir("remembered");
    const fs::path file = dir.path() / host::web::kRememberedBrowsersFile;
    RememberedBrowsers first(file);
    std::string error;
    ASSERT_TRUE(first.load(error)) << error;  // no file yet: nobody
    const std::string secret = remembered(first);
    ASSERT_EQ(secret.size(), 64u);

    // A later launch reads the file.
    RememberedBrowsers later(file);
    // `first` is still alive and nobody asked it to save, so remember() itself must have written
    // the file by the time it returned.
    ASSERT_TRUE(later.load(error)) << error;
    EXPECT_TRUE(later.recognises(secret));

    std::string upper = secret;
    // The cast keeps the argument in the range toupper accepts; a negative char would be undefined
    // behaviour.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Both replacements pick a character that surely differs: a final '0' becomes '1', anything
    // else becomes '0'. The last entry is the hash as the file stores it; were it recognised,
    // reading the file would be enough to get in.
    const std::string nearMisses[] = {
        secret.substr(0, 63) + (secret[63] == '0' ? "1" : "0"),  // the last character
        (secret[0] == 'a' ? "b" : "a") + secret.substr(1),        // the first
        secret.substr(0, 63), secret + "0", upper, "", host::web::sha256Hex(secret),
    };
    for (const auto& wrong : nearMisses) EXPECT_FALSE(later.recognises(wrong)) << wrong;

    // The file holds the hash, never the secret, and is its owner's alone.
    const std::string kept = readAll(file);
    EXPECT_EQ(kept.find(secret), std::string::npos);
    EXPECT_NE(kept.find(host::web::sha256Hex(secret)), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Another bundle knows nobody of this one.
    testsupport::TempDir other("remembered-other");
    RememberedBrowsers stranger(other.path() / host::web::kRememberedBrowsersFile);
    ASSERT_TRUE(stranger.load(error));
    EXPECT_FALSE(stranger.recognises(secret));

    // forgetAll works on the file and not on an object, so its effect is checked through a new
    // object loaded afterwards.
    ASSERT_TRUE(RememberedBrowsers::forgetAll(file, error)) << error;
    RememberedBrowsers forgotten(file);
    ASSERT_TRUE(forgotten.load(error));
    EXPECT_FALSE(forgotten.recognises(secret));
    EXPECT_TRUE(RememberedBrowsers::forgetAll(file, error)) << "forgetting nobody is no failure";
}

TEST(RememberedBrowsers, TheOldestGoesWhenTheListIsFullAndDamagedLinesAreDropped) {
    testsupport::TempDir dir("remembered-full");
    const fs::path file = dir.path() / host::web::kRememberedBrowsersFile;
    const std::string hashOfKnown = host::web::sha256Hex("known");
    {
        // The inner block closes the stream, so the text is on disk before load() reads it.
        std::ofstream out(file);
        // Only one of these lines counts. The 64 G's have the length of a hash but are not hex
        // digits, and the real hash ends in "\r\n", so the '\r' must be stripped before comparing.
        out << "# a comment\nnot a hash\n" << hashOfKnown << "\r\n" << std::string(64, 'G') << "\n\n";
    }
    RememberedBrowsers browsers(file);
    std::string error;
    ASSERT_TRUE(browsers.load(error)) << error;
    EXPECT_EQ(browsers.size(), 1u);
    EXPECT_TRUE(browsers.recognises("known")) << "a line written on another system still counts";

    std::vector<std::string> secrets;
    // With "known" already there, this adds one more than the list can hold, so exactly one entry
    // has to go.
    for (std::size_t i = 0; i < RememberedBrowsers::kMostRemembered; ++i) secrets.push_back(remembered(browsers));
    EXPECT_EQ(browsers.size(), RememberedBrowsers::kMostRemembered);
    EXPECT_FALSE(browsers.recognises("known")) << "the oldest went";
    RememberedBrowsers reread(file);
    ASSERT_TRUE(reread.load(error));
    // The first new secret is now the oldest entry, next in line to go. Finding it in the reread
    // file shows that no more than one was dropped.
    EXPECT_TRUE(reread.recognises(secrets.front()));
    EXPECT_TRUE(reread.recognises(secrets.back()));
}

TEST(SessionHostName, OneNamePerBundleKeptAcrossLaunches) {
    testsupport::TempDir dir("session-host");
    const fs::path file = dir.path() / host::web::kSessionHostFile;
    std::string warning;
    const std::string name = host::web::keptSessionHostName(file, warning);
    EXPECT_TRUE(host::web::isSessionHostName(name)) << name;
    EXPECT_EQ(warning, "");
    // The first call found no file and made the name; this one must read it back, which shows it
    // was stored.
    EXPECT_EQ(host::web::keptSessionHostName(file, warning), name);
    // A file that holds something else is no name: a new one replaces it.
    for (const char* damaged : {"evil.example", "lendrobe-XYZ.localhost", ""}) {
        // The temporary stream truncates the file and closes it at the end of this statement, so
        // the next call sees exactly this content. The second text has the right start and end but
        // no hex digits between them.
        std::ofstream(file) << damaged << "\n";
        const std::string fresh = host::web::keptSessionHostName(file, warning);
        EXPECT_TRUE(host::web::isSessionHostName(fresh)) << damaged;
        EXPECT_EQ(host::web::keptSessionHostName(file, warning), fresh) << damaged;
    }
    // A folder it cannot write to: this launch's name, and a warning.
    const std::string alone = host::web::keptSessionHostName(dir.path() / "missing" / "file", warning);
    EXPECT_TRUE(host::web::isSessionHostName(alone));
    EXPECT_NE(warning.find("cannot keep"), std::string::npos) << warning;
}

// The launch as a browser sees it: the printed address, then a restart on the same bundle.
class RestartTest : public ::testing::Test {
protected:
    // A member, so it outlives the harnesses a test starts one after another. Launches given this
    // folder count as the same bundle.
    testsupport::TempDir kept{"restart-kept"};

    host::WebHostOptions keepingIn(const fs::path& dir) {
        host::WebHostOptions options;
        options.keepBrowsersIn = dir;
        return options;
    }
    static std::string ownHost(const WebHostHarness& server) {
        return server.sessionHost() + ":" + std::to_string(server.port());
    }
    // The printed address opened at the launch's own name: its remembered cookie's value.
    static std::string openPrintedAddress(const WebHostHarness& server) {
        auto client = server.stranger();
        const std::string start = "/?token=" + server.token();
        auto answer = client.Get(start.c_str(), {{"Host", ownHost(server)}});
        EXPECT_TRUE(answer);
        if (!answer) return "";
        EXPECT_EQ(answer->status, 200);
        const std::string prefix = "lendrobe_browser_" + std::to_string(server.port()) + "=";
        for (const auto& [name, value] : answer->headers) {
            // The session cookie arrives as a Set-Cookie header too, so the loop looks for the
            // right one. Its name is "lendrobe_" and the port, without "browser_", and cannot
            // match the prefix.
            if (name != "Set-Cookie" || value.rfind(prefix, 0) != 0) continue;
            EXPECT_NE(value.find("; HttpOnly"), std::string::npos) << value;
            EXPECT_NE(value.find("; SameSite=Strict"), std::string::npos) << value;
            // Without Max-Age the browser would drop the cookie when it closes, and a later launch
            // would not know it.
            EXPECT_NE(value.find("; Max-Age="), std::string::npos) << value;
            EXPECT_EQ(value.find("Domain="), std::string::npos) << "for this one host name only: " << value;
            // The value runs from the prefix to the first ';'. For "lendrobe_browser_8080=abc;
            // Path=/" the prefix has 22 characters and ';' is at 25, which leaves 3: "abc".
            return value.substr(prefix.size(), value.find(';') - prefix.size());
        }
        ADD_FAILURE() << "no remembered-browser cookie";
        return "";
    }
    // Returns -1 when no answer came, which matches no expected status, so a dead server cannot
    // pass for a refusal.
    static int statusWith(const WebHostHarness& server, const std::string& host, const std::string& cookie) {
        auto client = server.stranger();
        auto answer = client.Get("/api/render", {{"Host", host}, {"Cookie", cookie}});
        return answer ? answer->status : -1;
    }
};

TEST_F(RestartTest, ACookieFromTheLastRunOpensTheNextOneAndNothingElseDoes) {
    std::string secret;
    std::string name;
    int port = 0;
    std::string oldToken;
    {
        // Each launch lives in its own block, so its server is gone before the next one takes the
        // same port. What later launches need is copied out first.
        WebHostHarness first("restart-first", keepingIn(kept.path()));
        ASSERT_EQ(first.startError(), "");
        secret = openPrintedAddress(first);
        name = first.sessionHost();
        port = first.port();
        oldToken = first.token();
    }
    // The port is part of the cookie's name, so the later launches must reuse it; on another port
    // this cookie would not be looked at.
    const std::string cookie = "lendrobe_browser_" + std::to_string(port) + "=" + secret;
    {
        WebHostHarness again("restart-again", keepingIn(kept.path()), port);
        ASSERT_EQ(again.startError(), "");
        EXPECT_EQ(again.sessionHost(), name) << "the bundle keeps its name";
        EXPECT_NE(again.token(), oldToken) << "the printed address still carries a fresh token";
        const std::string host = ownHost(again);
        // The old launch's session cookie comes along, as a browser sends it: no matter.
        EXPECT_EQ(statusWith(again, host, "lendrobe_" + std::to_string(port) + "=" + oldToken + "; " + cookie), 200);
        EXPECT_EQ(statusWith(again, host, cookie), 200);
        std::string changed = secret;
        // Changes one character whatever it was: 'f' becomes 'e', anything else 'f'.
        changed[10] = changed[10] == 'f' ? 'e' : 'f';
        EXPECT_EQ(statusWith(again, host, "lendrobe_browser_" + std::to_string(port) + "=" + changed), 403);
        // The old session cookie alone is refused, so in the mixed request above it was the
        // remembered cookie that opened the door.
        EXPECT_EQ(statusWith(again, host, "lendrobe_" + std::to_string(port) + "=" + oldToken), 403);

        // An address kept from the last run, token and all, leads back to the start address.
        auto client = again.stranger();
        auto stale = client.Get(("/?token=" + oldToken).c_str(), {{"Host", host}, {"Cookie", cookie}});
        ASSERT_TRUE(stale);
        EXPECT_EQ(stale->status, 303);
        EXPECT_EQ(stale->get_header_value("Location"), "/");
        auto strangerWithStaleToken = client.Get(("/?token=" + oldToken).c_str(), {{"Host", host}});
        ASSERT_TRUE(strangerWithStaleToken);
        EXPECT_EQ(strangerWithStaleToken->status, 403);

        // A browser that is remembered already gets no second secret.
        auto reopened = client.Get(("/?token=" + again.token()).c_str(), {{"Host", host}, {"Cookie", cookie}});
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->status, 200);
        // The one cookie left is the session cookie for the new token.
        EXPECT_EQ(reopened->headers.count("Set-Cookie"), 1u);
    }
    {
        testsupport::TempDir otherBundle("restart-other");
        WebHostHarness other("restart-other", keepingIn(otherBundle.path()), port);
        ASSERT_EQ(other.startError(), "");
        EXPECT_NE(other.sessionHost(), name);
        EXPECT_EQ(statusWith(other, "127.0.0.1:" + std::to_string(port), cookie), 403);
        EXPECT_EQ(statusWith(other, name + ":" + std::to_string(port), cookie), 403) << "another bundle's name";
    }
    std::string error;
    // Done between two launches, so that the next one loads the emptied list when it starts.
    ASSERT_TRUE(RememberedBrowsers::forgetAll(kept.path() / host::web::kRememberedBrowsersFile, error)) << error;
    {
        WebHostHarness forgotten("restart-forgotten", keepingIn(kept.path()), port);
        ASSERT_EQ(forgotten.startError(), "");
        EXPECT_EQ(statusWith(forgotten, ownHost(forgotten), cookie), 403);
    }
}

}  // namespace
