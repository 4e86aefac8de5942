// Fuzzes the JPEG and PNG decoder: any bytes give an image or a reason, never a crash or an
// allocation past the pixel limit. A decoded image has the buffer its size says and encodes
// to a JPEG that decodes again to the same size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "platform/graphics/ImageCodec.h"

namespace {

// Small enough that the fuzzer's memory limit is never the thing that stops a large image.
constexpr std::uint64_t kFuzzPixelLimit = 4'000'000;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "image decoder: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::DecodedImage decoded = platform::decodeImage(std::span(data, size), kFuzzPixelLimit);
    if (!decoded.image) {
        if (decoded.error.empty()) fail("a refused image has no reason");
        return 0;
    }
    const platform::PixelImage& image = *decoded.image;
    if (image.width <= 0 || image.height <= 0) fail("a decoded image has no pixels");
    const std::uint64_t pixels = std::uint64_t(image.width) * std::uint64_t(image.height);
    if (pixels > kFuzzPixelLimit) fail("an image above the pixel limit was decoded");
    if (image.rgba.size() != pixels * 4) fail("the pixel buffer does not match the size");
    auto jpeg = platform::encodeJpeg(image, 0.5);
    if (!jpeg) fail("a decoded image cannot be encoded");
    platform::DecodedImage again = platform::decodeImage(*jpeg, kFuzzPixelLimit);
    if (!again.image) fail("an encoded image does not decode");
    if (again.image->width != image.width || again.image->height != image.height) {
        fail("encoding and decoding changed the size");
    }
    return 0;
}
