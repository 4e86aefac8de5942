#pragma once

// Pictures at the size the page draws them: "/image?id=...&w=<width>" asks for the picture
// scaled to a width of a small set (in device pixels; the page's srcset names them all), its
// height following from its own proportions, so it is never stretched. Browsers that take
// WebP (their Accept header says so) get WebP. Each picture is scaled
// once per width and kept; a picture narrower than the width asked is sent at its own size.

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "host/web/ImageWorkBudget.h"
#include "host/web/PictureServer.h"
#include "platform/graphics/PixelImage.h"

namespace host::web {

// The widths a picture may be asked at.
inline constexpr int kPictureWidths[] = {96, 192, 288, 384, 576, 768, 1152};

// The width that `text` names, when it is one of kPictureWidths; else nothing, with a reason.
std::optional<int> pictureWidth(std::string_view text, std::string& error);

// `image` scaled down to `width` with its proportions (each pixel the average of the pixels it
// covers, alpha-weighted); the image itself when it is not wider.
platform::PixelImage scaledToWidth(const platform::PixelImage& image, int width);

class ScaledPictures {
public:
    explicit ScaledPictures(ImageWorkBudget& budget) : budget_(budget) {}

    // `original` (the picture as PictureServer answers it for `id`) at `width`: WebP when the
    // browser takes it (`webp`), else JPEG when it is opaque and PNG when it has transparency.
    // Any thread.
    std::variant<Picture, PictureRefusal> scaled(const std::string& id, const Picture& original, int width,
                                                 bool webp = false);

    static constexpr std::size_t kCacheEntries = 256;

private:
    ImageWorkBudget& budget_;
    std::mutex mutex_;
    // Scaled pictures by id and width, most recently used first.
    std::list<std::pair<std::string, Picture>> kept_;
};

}  // namespace host::web
