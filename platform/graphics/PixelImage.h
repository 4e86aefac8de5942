#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// Decoded pixels: 8-bit RGBA, rows top to bottom, no padding.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0 || rgba.empty(); }
};

}  // namespace platform
