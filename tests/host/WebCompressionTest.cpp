// The page's files as the browser loads them: gzipped or plain as it asks, the same bytes
// either way, kept for good under their hashed addresses and revalidated under the others.

#include <gtest/gtest.h>

#include <zlib.h>

#include <regex>

#include "WebHostHarness.h"
#include "host/web/ContentEncoding.h"

namespace {

using webtest::WebHostHarness;

// Unpacks a whole gzip stream in memory. Trouble is reported as a test failure, and the caller
// still gets whatever was decoded up to that point.
std::string gunzip(const std::string& bytes) {
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib expect a gzip header and trailer, so a
    // bare zlib stream would fail here.
    EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
    std::string out;
    char buffer[16384];
    // zlib declares its input pointer without const but does not write through it, hence the cast.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    int result = Z_OK;
    // Each round fills the buffer at most once: 40000 bytes of output come as 16384, 16384 and
    // 7232. The loop ends at the end of the stream or at an error, and input that is cut short
    // ends it with an error because no more progress is possible.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        // Appended before the result is looked at, since the call that reports the end of the
        // stream can also deliver the last bytes.
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    EXPECT_EQ(result, Z_STREAM_END) << "not a whole gzip stream";
    return out;
}

TEST(ContentEncodingTest, AcceptEncodingTakesGzipOnlyWhenItIsOfferedWithAWeight) {
    struct Case {
        const char* header;
        bool gzip;
    };
    // Names match in any case, and x-gzip counts as gzip. A weight of 0 refuses, and so does one
    // above 1 or one that is not a number. "*" stands for gzip unless gzip is named itself: "*,
    // gzip;q=0" refuses. Empty list items are skipped, and an empty header means plain bytes.
    const Case cases[] = {
        {"", false},
        {"gzip", true},
        {"gzip, deflate, br", true},
        {"br", false},
        {"identity", false},
        {"GZIP", true},
        {"x-gzip", true},
        {"gzip;q=0", false},
        {"gzip; q=0.0, br", false},
        {"gzip;q=0.5", true},
        {"*", true},
        {"*;q=0", false},
        {"br, *", true},
        {"*, gzip;q=0", false},
        {"gzip;q=2", false},
        {"gzip;q=abc", false},
        {" , ,", false},
    };
    for (const auto& c : cases) EXPECT_EQ(host::web::acceptsGzip(c.header), c.gzip) << '"' << c.header << '"';
}

TEST(ContentEncodingTest, AcceptTakesAMediaTypeOnlyWhenItIsNamed) {
    struct Case {
        const char* header;
        bool webp;
    };
    const Case cases[] = {
        {"image/avif,image/webp,image/apng,image/svg+xml,image/*,*/*;q=0.8", true},
        {"image/webp", true},
        {"IMAGE/WEBP", true},
        {"image/webp;q=0.5", true},
        {"image/webp;q=0", false},
        {"image/png,image/svg+xml,image/*;q=0.8,*/*;q=0.5", false},
        {"*/*", false},
        {"", false},
        {"image/webpx", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host::web::acceptsMediaType(c.header, "image/webp"), c.webp) << '"' << c.header << '"';
    }
}

TEST(ContentEncodingTest, GzipOnceGivesBackTheSameBytesOrNothing) {
    std::string text;
    // 500 copies of a 44-byte line make 22000 bytes, so the packed form must be under 5500.
    for (int i = 0; i < 500; ++i) text += "export function draw(node) { return node; }\n";
    const auto packed = host::web::gzipOnce(text);
    // An empty result would mean that the text was left plain; the lines below need the packed
    // bytes.
    ASSERT_TRUE(packed);
    EXPECT_LT(packed->size(), text.size() / 4);
    EXPECT_EQ(gunzip(*packed), text);
    // Too short to gain anything: stays plain.
    EXPECT_FALSE(host::web::gzipOnce("ok"));
}

// One server serves the whole suite. The tests here only send GET requests, so they leave nothing
// behind for one another and can run in any order.
class WebCompressionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new WebHostHarness("compression");
        ASSERT_EQ(server->startError(), "");
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // The hashed address of a client file, as the page names it.
    static std::string keptAddress(const std::string& file) {
        auto page = server->client().Get("/");
        // An ASSERT cannot be used in a function that returns a value, so a failed request is
        // recorded here and handled by the check further down.
        EXPECT_TRUE(page);
        std::smatch found;
        // The address is /c/, 16 hex digits, then the file name, within quotes. The parentheses
        // leave the quotes out of the captured part.
        const std::regex pattern("\"(/c/[0-9a-f]{16}/" + file + ")\"");
        // An empty string tells the caller that the page does not name the file; the tests assert
        // on it before using the address.
        if (!page || !std::regex_search(page->body, found, pattern)) return "";
        return found[1].str();
    }
    // A client that shows the bytes as sent (no decoding of its own) and asks for plain
    // bytes unless a test names a coding.
    static httplib::Client rawClient() {
        auto client = server->client();
        // Without this the client library could unpack the body itself, and the tests would
        // compare plain bytes with plain bytes.
        client.set_decompress(false);
        return client;
    }
    static WebHostHarness* server;
};

WebHostHarness* WebCompressionTest::server = nullptr;

TEST_F(WebCompressionTest, GzippedAndPlainAnswersCarryTheSameBytesAndEachAnswers304) {
    const std::string style = keptAddress("style.css");
    ASSERT_FALSE(style.empty()) << "the page does not name its style sheet by a hashed address";
    auto client = rawClient();
    const httplib::Headers plainOnly{{"Accept-Encoding", "identity"}};
    // The page, a script under its plain address and a style sheet under its hashed one: the
    // encoding rules must hold for all three.
    for (const std::string& path : {std::string("/"), std::string("/app.mjs"), style}) {
        SCOPED_TRACE(path);
        auto plain = client.Get(path.c_str(), plainOnly);
        auto packed = client.Get(path.c_str(), {{"Accept-Encoding", "gzip, deflate, br"}});
        ASSERT_TRUE(plain && packed);
        ASSERT_EQ(plain->status, 200);
        ASSERT_EQ(packed->status, 200);
        EXPECT_FALSE(plain->has_header("Content-Encoding"));
        EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip");
        // Tells caches that the answer depends on the request's Accept-Encoding, so a gzipped copy
        // is not handed to a client that asked for plain bytes.
        EXPECT_EQ(packed->get_header_value("Vary"), "Accept-Encoding");
        EXPECT_LT(packed->body.size(), plain->body.size());
        EXPECT_EQ(gunzip(packed->body), plain->body);
        EXPECT_EQ(packed->get_header_value("Content-Type"), plain->get_header_value("Content-Type"));

        // Two representations, two tags; each revalidates under its own encoding only.
        const std::string plainTag = plain->get_header_value("ETag");
        // The gzipped answer needs a tag of its own because an ETag names the exact bytes sent,
        // and these differ between the two forms.
        const std::string packedTag = packed->get_header_value("ETag");
        EXPECT_NE(plainTag, packedTag);
        auto keptPlain = client.Get(path.c_str(), {{"If-None-Match", plainTag}, {"Accept-Encoding", "identity"}});
        // The tag goes back in its weak form, with W/ in front, and must still match:
        // If-None-Match compares tags weakly.
        auto keptPacked = client.Get(path.c_str(), {{"If-None-Match", "W/" + packedTag}, {"Accept-Encoding", "gzip"}});
        auto crossed = client.Get(path.c_str(), {{"If-None-Match", packedTag}, {"Accept-Encoding", "identity"}});
        ASSERT_TRUE(keptPlain && keptPacked && crossed);
        EXPECT_EQ(keptPlain->status, 304);
        EXPECT_EQ(keptPacked->status, 304);
        EXPECT_TRUE(keptPacked->body.empty());
        // A client that holds the gzipped copy but now asks for plain bytes must get a full
        // answer; a 304 would let it go on using bytes in the wrong encoding.
        EXPECT_EQ(crossed->status, 200);
        EXPECT_EQ(crossed->body, plain->body);
    }
}

TEST_F(WebCompressionTest, CodingsTheHostDoesNotOfferGetThePlainBytes) {
    auto client = rawClient();
    auto plain = client.Get("/app.mjs", {{"Accept-Encoding", "identity"}});
    ASSERT_TRUE(plain);
    // Codings that cannot be served and weights that cannot be read both fall back to plain bytes
    // with status 200; the request is not refused.
    for (const char* asked : {"br", "identity", "gzip;q=0", "compress, zstd", "*;q=0", "gzip;q=nonsense"}) {
        SCOPED_TRACE(asked);
        auto answer = client.Get("/app.mjs", {{"Accept-Encoding", asked}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_FALSE(answer->has_header("Content-Encoding"));
        EXPECT_EQ(answer->body, plain->body);
    }
}

TEST_F(WebCompressionTest, HashedAddressesAreKeptForGoodAndOthersAreAskedAgain) {
    auto client = rawClient();
    const std::string app = keptAddress("app.mjs");
    const std::string font = keptAddress("fonts/system-latin.woff2");
    ASSERT_FALSE(app.empty());
    ASSERT_FALSE(font.empty()) << "the page does not preload its font";
    for (const std::string& path : {app, font}) {
        auto kept = client.Get(path.c_str(), {{"Accept-Encoding", "gzip"}});
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->status, 200) << path;
        // 31536000 seconds is 365 days. This is right only for an address that changes with the
        // content; "immutable" tells the browser not to ask again even on a reload.
        EXPECT_EQ(kept->get_header_value("Cache-Control"), "private, max-age=31536000, immutable") << path;
    }
    // A font is compressed already: it goes as it is.
    auto fontAnswer = client.Get(font.c_str(), {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(fontAnswer);
    EXPECT_FALSE(fontAnswer->has_header("Content-Encoding"));
    EXPECT_EQ(fontAnswer->get_header_value("Content-Type"), "font/woff2");
    // The four-byte signature of a WOFF2 file, which shows that the body was sent unpacked and
    // whole from its start.
    EXPECT_EQ(fontAnswer->body.substr(0, 4), "wOF2");

    auto same = client.Get("/app.mjs", {{"Accept-Encoding", "identity"}});
    auto kept = client.Get(app.c_str(), {{"Accept-Encoding", "identity"}});
    ASSERT_TRUE(same && kept);
    // Both addresses give the same bytes and differ in the caching rule: "no-cache" lets the
    // browser keep a copy but makes it ask before each use.
    EXPECT_EQ(same->get_header_value("Cache-Control"), "no-cache");
    EXPECT_EQ(kept->body, same->body);

    // Another version's address (a page of an older client) finds nothing: it is never given
    // this version's files under that name.
    std::string other = app;
    // Index 3 is the first hex digit, just after "/c/". A 0 becomes 1 and anything else becomes 0,
    // so the address is sure to differ while keeping its valid form: /c/a1… turns into /c/01….
    other[3] = other[3] == '0' ? '1' : '0';
    auto stale = client.Get(other.c_str());
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->status, 404);
}

}  // namespace
