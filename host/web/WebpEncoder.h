#pragma once

// WebP for the pictures a browser takes it for: a third of a JPEG's size at the same look for
// the catalogue's drawings, and transparency kept where PNG would otherwise be needed.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/graphics/PixelImage.h"

namespace host::web {

// Lossy WebP of the pixels (alpha kept) at a quality from 0 to 100; nothing for an image
// without pixels or when the encoder fails.
std::optional<std::vector<std::uint8_t>> encodeWebp(const platform::PixelImage& image, float quality);

}  // namespace host::web
