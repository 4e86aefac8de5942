/*
 * Encodes RGBA pixels as lossy WebP and copies the result into a vector the caller owns.
 */
#include "host/web/WebpEncoder.h"

#include <webp/encode.h>

namespace host::web {

std::optional<std::vector<std::uint8_t>> encodeWebp(const platform::PixelImage& image, float quality) {
    // The encoder reads width * height * 4 bytes through a bare pointer, so a shorter buffer must
    // be stopped here.
    if (image.empty() || image.rgba.size() < std::size_t(image.width) * image.height * 4) return std::nullopt;
    std::uint8_t* output = nullptr;
    const std::size_t size = WebPEncodeRGBA(image.rgba.data(), image.width, image.height, image.width * 4, quality, &output);
    if (size == 0 || !output) {
        WebPFree(output);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(output, output + size);
    WebPFree(output);
    return bytes;
}

}  // namespace host::web
