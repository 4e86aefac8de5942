#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics/PixelImage.h"

namespace platform {

// Images larger than this are refused before any pixel buffer is allocated.
inline constexpr std::uint64_t kMaxDecodedPixels = 40'000'000;

struct DecodedImage {
    std::shared_ptr<const PixelImage> image;  // null on failure
    std::string error;                         // why decoding failed, when it did
    bool tooLarge = false;                     // a real image, refused for its pixel count
};

// Decodes JPEG or PNG bytes (recognised by their signature).
DecodedImage decodeImage(std::span<const std::uint8_t> bytes,
                         std::uint64_t maxPixels = kMaxDecodedPixels);

// JPEG bytes of the pixels at a quality from 0.0 to 1.0 (1.0 is the best); nothing for an
// image without pixels.
std::optional<std::vector<std::uint8_t>> encodeJpeg(const PixelImage& image, double quality);

}  // namespace platform
