/*
 * Turns JPEG or PNG bytes into RGBA pixels and pixels back into JPEG bytes, using TurboJPEG and
 * libpng. Decoding picks a decoder by the leading bytes, not by a file name. Both decoders go the
 * same way: read the header, check the dimensions against the pixel limit, and just then allocate
 * and decode. Failures come back as a null image with a reason, while encoding returns an empty
 * optional. Library handles and buffers sit in unique_ptr guards, so early returns release them.
 */
#include "platform/graphics/ImageCodec.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace platform {
namespace {

using TurboHandle = std::unique_ptr<void, int (*)(tjhandle)>;

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The length test comes first, since std::equal would read past the end of input shorter than the
// prefix.
bool startsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
    return bytes.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

bool looksLikeJpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

DecodedImage failure(std::string reason) { return DecodedImage{nullptr, std::move(reason)}; }

// Sets tooLarge, which lets a caller tell an oversized picture from unreadable data.
DecodedImage sizeRefusal(std::uint64_t width, std::uint64_t height, std::uint64_t maxPixels) {
    return DecodedImage{nullptr,
                        "image of " + std::to_string(width) + "x" + std::to_string(height) +
                            " pixels is larger than the limit of " + std::to_string(maxPixels) +
                            " pixels",
                        true};
}

DecodedImage decodeJpeg(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels) {
    TurboHandle handle(tjInitDecompress(), tjDestroy);
    if (!handle) return failure("cannot start the JPEG decoder");
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()),
                            &width, &height, &subsampling, &colorspace) != 0) {
        return failure(std::string("not a readable JPEG: ") + tjGetErrorStr2(handle.get()));
    }
    if (width <= 0 || height <= 0) return failure("JPEG without pixels");
    // Widened before multiplying, because the product of two ints could overflow and slip under
    // the limit.
    const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    if (pixels > maxPixels) return sizeRefusal(width, height, maxPixels);

    auto image = std::make_shared<PixelImage>();
    image->width = width;
    image->height = height;
    image->rgba.resize(pixels * 4);
    // The row pitch of width * 4 leaves no padding, which is the layout PixelImage promises and
    // the buffer size assumes.
    if (tjDecompress2(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()),
                      image->rgba.data(), width, width * 4, height, TJPF_RGBA, 0) != 0 &&
        tjGetErrorCode(handle.get()) != TJERR_WARNING) {
        // A warning (a truncated file, for instance) still leaves a whole, partly grey picture.
        return failure(std::string("not a readable JPEG: ") + tjGetErrorStr2(handle.get()));
    }
    return DecodedImage{std::move(image), {}};
}

DecodedImage decodePng(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    // Declared after png so that it runs first on the way out, while the struct it frees is still
    // alive.
    std::unique_ptr<png_image, void (*)(png_imagep)> cleanup(&png, png_image_free);
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        return failure(std::string("not a readable PNG: ") + png.message);
    }
    if (png.width == 0 || png.height == 0) return failure("PNG without pixels");
    const std::uint64_t pixels = std::uint64_t(png.width) * std::uint64_t(png.height);
    if (pixels > maxPixels) return sizeRefusal(png.width, png.height, maxPixels);

    // Set between the two read calls: the first fills in the file's own format, and this asks the
    // second to convert to 8-bit RGBA, whatever the file holds.
    png.format = PNG_FORMAT_RGBA;
    auto image = std::make_shared<PixelImage>();
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->rgba.resize(pixels * 4);
    // A row stride of 0 means tightly packed rows, top to bottom. With no background given, the
    // alpha channel is kept.
    if (!png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr)) {
        return failure(std::string("not a readable PNG: ") + png.message);
    }
    return DecodedImage{std::move(image), {}};
}

}  // namespace

DecodedImage decodeImage(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels) {
    if (startsWith(bytes, kPngSignature)) return decodePng(bytes, maxPixels);
    if (looksLikeJpeg(bytes)) return decodeJpeg(bytes, maxPixels);
    return failure("not a JPEG or PNG image");
}

std::optional<std::vector<std::uint8_t>> encodeJpeg(const PixelImage& image, double quality) {
    if (image.empty()) return std::nullopt;
    const std::uint64_t expected = std::uint64_t(image.width) * std::uint64_t(image.height) * 4;
    // The compressor is told the dimensions but not the buffer's length, so a buffer that does not
    // match them would be read out of bounds.
    if (image.rgba.size() != expected) return std::nullopt;
    // NaN and both infinities count as best quality; other values are clamped.
    const double bounded = std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 1.0;
    // TurboJPEG accepts 1 to 100: 0.8 becomes 80, while 0.004 rounds to 0 and is lifted to 1.
    const int jpegQuality = std::max(1, static_cast<int>(std::lround(bounded * 100.0)));

    TurboHandle handle(tjInitCompress(), tjDestroy);
    if (!handle) return std::nullopt;
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    // A null output pointer makes the library allocate the buffer. TJSAMP_444 keeps colour at full
    // resolution, and alpha is dropped because JPEG has none.
    int result = tjCompress2(handle.get(), image.rgba.data(), image.width, image.width * 4,
                             image.height, TJPF_RGBA, &output, &outputSize, TJSAMP_444,
                             jpegQuality, 0);
    // The buffer is taken over before the result is checked, so a failed compression frees it too;
    // the bytes returned are a copy.
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(output, tjFree);
    if (result != 0 || output == nullptr) return std::nullopt;
    return std::vector<std::uint8_t>(output, output + outputSize);
}

}  // namespace platform
