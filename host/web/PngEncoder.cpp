/*
 * Checks that the pixel buffer matches the stated size, then has libpng's simplified API write the
 * PNG into memory.
 */
#include "host/web/PngEncoder.h"

#include <png.h>

#include <cstring>
#include <memory>

namespace host::web {

std::optional<std::vector<std::uint8_t>> encodePng(const platform::PixelImage& image) {
    if (image.empty()) return std::nullopt;
    // Widening before multiplying keeps the product out of int: 30000 x 30000 x 4 is
    // 3,600,000,000, too large for 32 signed bits.
    const auto expected = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
    if (image.rgba.size() != expected) return std::nullopt;

    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    std::unique_ptr<png_image, void (*)(png_imagep)> cleanup(&png, png_image_free);

    // First pass asks for the size, second writes.
    png_alloc_size_t size = 0;
    // A row stride of 0 means tightly packed rows, here width * 4 bytes each.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), 0, nullptr)) return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    // size goes in as the buffer's capacity and comes out as the bytes written, hence the resize
    // below.
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgba.data(), 0, nullptr)) return std::nullopt;
    bytes.resize(size);
    return bytes;
}

}  // namespace host::web
