#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/graphics/PixelImage.h"

namespace host::web {

// PNG bytes of RGBA pixels (lossless, for screenshots and pictures with sharp edges); nothing
// for an image without pixels or when libpng refuses.
std::optional<std::vector<std::uint8_t>> encodePng(const platform::PixelImage& image);

}  // namespace host::web
