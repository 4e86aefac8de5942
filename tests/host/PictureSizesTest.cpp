// Pictures at the size the page draws them: widths from a small set only, scaled once and
// kept, with their own proportions.

#include <gtest/gtest.h>

#include <span>

#include <webp/decode.h>

#include "TestApp.h"
#include "WebHostHarness.h"
#include "host/web/PictureSizes.h"
#include "platform/graphics/ImageCodec.h"

namespace {

using host::web::Picture;
using host::web::PictureRefusal;

// The codec wants unsigned bytes, hence the cast of the string's chars. A failed decode gives a
// default-made image instead of dereferencing an empty result, so the caller's checks on width and
// height have to catch it.
platform::PixelImage decoded(const std::string& bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    auto image = platform::decodeImage(std::span(data, bytes.size())).image;
    return image ? *image : platform::PixelImage{};
}

TEST(PictureSizesTest, OnlyTheWidthsOfTheSetAreTaken) {
    struct Case {
        const char* text;
        bool taken;
    };
    // The whole text must be a width of the set. "192px" and " 192" would pass a parser that skips
    // blanks or stops at the first letter, and the last entry has twenty digits, more than 64 bits
    // can hold.
    const Case cases[] = {
        {"96", true},   {"192", true}, {"1152", true}, {"0", false},      {"-1", false},  {"100000", false},
        {"191", false}, {"text", false}, {"", false},  {"192px", false}, {" 192", false}, {"192.0", false},
        {"99999999999999999999", false},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto width = host::web::pictureWidth(c.text, error);
        EXPECT_EQ(width.has_value(), c.taken) << '"' << c.text << '"';
        if (!width) {
            // Refused texts such as "0" or "text" do not contain 192, so for them it can only come
            // from the message's own list, not from an echo of the input.
            EXPECT_NE(error.find("192"), std::string::npos) << "the refusal names the widths";
        }
    }
}

TEST(PictureSizesTest, AScaledPictureKeepsItsProportionsAndItsColours) {
    // 600 x 780 like the catalogue's pictures: left half red, right half blue, opaque.
    platform::PixelImage source;
    source.width = 600;
    source.height = 780;
    // Four bytes a pixel, rows without padding: pixel (x, y) starts at (y * 600 + x) * 4. The
    // resize fills with zeros, so green, never written below, stays 0.
    source.rgba.resize(std::size_t(600) * 780 * 4);
    for (int y = 0; y < 780; ++y) {
        for (int x = 0; x < 600; ++x) {
            std::uint8_t* p = &source.rgba[(std::size_t(y) * 600 + x) * 4];
            p[0] = x < 300 ? 200 : 0;
            p[2] = x < 300 ? 0 : 200;
            p[3] = 255;
        }
    }
    // The scale is 192 / 600 = 0.32, which puts the colour border at x = 96. The probes at x = 10
    // and x = 180 lie far from it, so blending at the border cannot change their values.
    const auto small = host::web::scaledToWidth(source, 192);
    EXPECT_EQ(small.width, 192);
    EXPECT_EQ(small.height, 250);  // 780 * 192 / 600 = 249.6
    const auto at = [&](int x, int y) { return &small.rgba[(std::size_t(y) * small.width + x) * 4]; };
    EXPECT_EQ(at(10, 100)[0], 200);
    EXPECT_EQ(at(10, 100)[2], 0);
    EXPECT_EQ(at(180, 100)[2], 200);
    EXPECT_EQ(at(180, 100)[3], 255);
    // Never enlarged.
    EXPECT_EQ(host::web::scaledToWidth(source, 1152).width, 600);
}

TEST(PictureSizesTest, TransparencyDoesNotBleedItsColourIntoTheEdge) {
    // Opaque white beside fully transparent black: the scaled edge stays white, half opaque.
    platform::PixelImage source;
    source.width = 4;
    source.height = 2;
    source.rgba = {255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0,
                   255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0};
    // Each result pixel covers a 2 x 2 block, two pixels opaque white and two transparent black.
    // Alpha is (255 + 0 + 255 + 0) / 4 = 127.5, rounded to 128. Colour has to be weighted by
    // alpha, which leaves 255; a plain average would give grey, seen as a dark fringe.
    const auto small = host::web::scaledToWidth(source, 2);
    ASSERT_EQ(small.width, 2);
    ASSERT_EQ(small.height, 1);
    EXPECT_EQ(small.rgba[0], 255);
    EXPECT_EQ(small.rgba[3], 128);
}

TEST(PictureSizesTest, EachWidthIsScaledOnceAndKept) {
    // Declared before the pictures built with it, so it is destroyed after them.
    host::web::ImageWorkBudget budget;
    host::web::ScaledPictures pictures(budget);
    const Picture original{"image/jpeg", std::make_shared<const std::string>(testapp::jpegBytes(600, 780))};
    auto first = pictures.scaled("asset:wide", original, 288);
    ASSERT_TRUE(std::holds_alternative<Picture>(first));
    // A reference into `first`, which therefore has to stay unchanged until the last comparison
    // below.
    const auto& picture = std::get<Picture>(first);
    EXPECT_EQ(picture.contentType, "image/jpeg");
    const auto image = decoded(*picture.bytes);
    EXPECT_EQ(image.width, 288);
    // Rounded down here, while 249.6 above goes up to 250: together they pin rounding to the
    // nearest.
    EXPECT_EQ(image.height, 374);  // 780 * 288 / 600 = 374.4
    auto again = pictures.scaled("asset:wide", original, 288);
    ASSERT_TRUE(std::holds_alternative<Picture>(again));
    // This compares pointers, not contents: a second scaling would fail here even if it produced
    // identical bytes.
    EXPECT_EQ(std::get<Picture>(again).bytes, picture.bytes) << "the same kept bytes, not scaled anew";
    // Wider than the picture: the picture as it is.
    auto wide = pictures.scaled("asset:wide", original, 1152);
    ASSERT_TRUE(std::holds_alternative<Picture>(wide));
    EXPECT_EQ(std::get<Picture>(wide).bytes, original.bytes);
    // WebP for a browser that takes it: its own kept copy, of the same size.
    auto webp = pictures.scaled("asset:wide", original, 288, true);
    ASSERT_TRUE(std::holds_alternative<Picture>(webp));
    const auto& webpPicture = std::get<Picture>(webp);
    EXPECT_EQ(webpPicture.contentType, "image/webp");
    const auto* webpBytes = reinterpret_cast<const std::uint8_t*>(webpPicture.bytes->data());
    int webpWidth = 0, webpHeight = 0;
    // WebPGetInfo returns 0 for bytes without a valid WebP header, so this checks the format
    // itself and not only the declared content type.
    ASSERT_TRUE(WebPGetInfo(webpBytes, webpPicture.bytes->size(), &webpWidth, &webpHeight));
    EXPECT_EQ(webpWidth, 288);
    EXPECT_EQ(webpHeight, 374);
    // Same id and same width, yet separate bytes: the format has to count when a kept copy is
    // looked up, or a browser without WebP could be handed one.
    EXPECT_NE(webpPicture.bytes, picture.bytes);
    // Bytes that are no picture: a refusal, never a wrong picture.
    const Picture broken{"image/png", std::make_shared<const std::string>("not a picture")};
    EXPECT_TRUE(std::holds_alternative<PictureRefusal>(pictures.scaled("asset:broken", broken, 96)));
}

TEST(PictureSizesTest, TheImageRouteRefusesWidthsOutsideTheSet) {
    webtest::WebHostHarness server("picture-sizes");
    ASSERT_EQ(server.startError(), "");
    auto client = server.client();
    // The last entry sends "w=" with nothing after it. That is refused like a wrong number,
    // whereas leaving the parameter out, as below, is a valid request.
    for (const char* width : {"0", "-1", "100000", "text", "193", ""}) {
        auto answer = client.Get((std::string("/image?id=asset:dot&w=") + width).c_str());
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 400) << width;
        EXPECT_NE(answer->body.find("The width is one of"), std::string::npos) << width;
    }
    auto plain = client.Get("/image?id=asset:dot");
    auto sized = client.Get("/image?id=asset:dot&w=96");
    ASSERT_TRUE(plain && sized);
    EXPECT_EQ(sized->status, 200);
    // The picture is narrower than 96, the width asked for, so both answers must carry the same
    // bytes.
    EXPECT_EQ(sized->body, plain->body) << "a 4 x 4 picture is not enlarged";
    // The format follows what the browser says it takes, and the answer says it varies so.
    for (const auto& [accept, type] : {std::pair<std::string, std::string>{"image/webp,image/*", "image/webp"},
                                       {"image/png,image/*", "image/jpeg"}}) {
        SCOPED_TRACE(accept);
        auto answer = client.Get("/image?id=asset:wide&w=96", {{"Accept", accept}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Content-Type"), type);
        // Expected for both formats, since a cache that stored either answer must not reuse it for
        // a browser with another Accept header.
        EXPECT_EQ(answer->get_header_value("Vary"), "Accept");
    }
    // The width is one of the set, so the 404 can only be about the id.
    auto missing = client.Get("/image?id=asset:nothing&w=96");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

}  // namespace
