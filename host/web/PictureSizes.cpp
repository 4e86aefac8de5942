/*
 * Produces smaller copies of pictures for a fixed set of widths. A request's width text is checked
 * against that set, then the scaler looks in its cache, reads the header, reserves memory,
 * decodes, shrinks and encodes. The cache lock is held only for looking up and storing, so
 * different pictures can be scaled at the same time. Refusals and pictures sent at their own size
 * are not kept.
 */
#include "host/web/PictureSizes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>
#include <vector>

#include "host/web/PhotoCheck.h"
#include "host/web/PngEncoder.h"
#include "host/web/WebpEncoder.h"
#include "platform/graphics/ImageCodec.h"

namespace host::web {
namespace {

// Decoding a picture to scale it is bounded like an upload's decoding.
constexpr std::uint64_t kMaxScaledSourcePixels = 40'000'000;

// Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4.
bool isOpaque(const platform::PixelImage& image) {
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
        if (image.rgba[i] != 255) return false;
    }
    return true;
}

}  // namespace

std::optional<int> pictureWidth(std::string_view text, std::string& error) {
    int width = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), width);
    // Trailing text makes it no number: "384px" is refused although 384 is allowed, and so is
    // "400", which is a number outside the set.
    const bool number = !text.empty() && problem == std::errc{} && end == text.data() + text.size();
    if (number && std::find(std::begin(kPictureWidths), std::end(kPictureWidths), width) != std::end(kPictureWidths)) {
        return width;
    }
    error = "The width is one of";
    for (int allowed : kPictureWidths) error += " " + std::to_string(allowed);
    error += " (device pixels).";
    return std::nullopt;
}

platform::PixelImage scaledToWidth(const platform::PixelImage& image, int width) {
    if (image.empty() || width >= image.width || width <= 0) return image;
    // A 1000 x 600 picture at width 288 gets height 172.8, rounded to 173. The minimum of 1 keeps
    // a very flat picture from vanishing: 1000 x 1 at width 96 would round to 0.
    const int height = std::max(1, static_cast<int>(std::lround(double(image.height) * width / image.width)));
    platform::PixelImage out;
    out.width = width;
    out.height = height;
    out.rgba.resize(std::size_t(width) * height * 4);
    const double sx = double(image.width) / width;
    const double sy = double(image.height) / height;
    for (int y = 0; y < height; ++y) {
        const double top = y * sy, bottom = (y + 1) * sy;
        for (int x = 0; x < width; ++x) {
            // The footprint in source coordinates, usually with fractional edges. From 5 pixels to
            // 2 the step is 2.5: the first target pixel takes source pixels 0 and 1 whole and half
            // of 2, the second takes the other half of 2 and all of 3 and 4.
            const double left = x * sx, right = (x + 1) * sx;
            // The area of each source pixel inside this one's footprint; colour weighted by
            // alpha, so a transparent pixel's colour does not bleed into the edge.
            double r = 0, g = 0, b = 0, a = 0, area = 0;
            // The bound by the image height keeps a rounding error in `bottom` from reaching a row
            // past the last; the columns are bounded likewise.
            for (int v = int(top); v < std::min(image.height, int(std::ceil(bottom))); ++v) {
                const double h = std::min(bottom, v + 1.0) - std::max(top, double(v));
                for (int u = int(left); u < std::min(image.width, int(std::ceil(right))); ++u) {
                    const double w = (std::min(right, u + 1.0) - std::max(left, double(u))) * h;
                    const std::uint8_t* p = &image.rgba[(std::size_t(v) * image.width + u) * 4];
                    const double alpha = p[3] * w;
                    r += p[0] * alpha;
                    g += p[1] * alpha;
                    b += p[2] * alpha;
                    a += alpha;
                    area += w;
                }
            }
            std::uint8_t* q = &out.rgba[(std::size_t(y) * width + x) * 4];
            // Colour is divided by the summed alpha, but alpha by the area. Opaque red beside an
            // equally covered transparent pixel gives red 255 with alpha 128, not a darkened red.
            // Where all is transparent the sum is 0, so colour is set to 0 instead of dividing.
            q[0] = a > 0 ? std::uint8_t(std::lround(r / a)) : 0;
            q[1] = a > 0 ? std::uint8_t(std::lround(g / a)) : 0;
            q[2] = a > 0 ? std::uint8_t(std::lround(b / a)) : 0;
            q[3] = area > 0 ? std::uint8_t(std::lround(a / area)) : 0;
        }
    }
    return out;
}

std::variant<Picture, PictureRefusal> ScaledPictures::scaled(const std::string& id, const Picture& original,
                                                             int width, bool webp) {
    const std::string key = id + "@" + std::to_string(width) + (webp ? ".webp" : "");
    {
        std::lock_guard lock(mutex_);
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            if (it->first == key) {
                kept_.splice(kept_.begin(), kept_, it);
                return it->second;
            }
        }
    }
    // The header's size first: the memory is reserved before a pixel is decoded.
    const auto size = photoSize(*original.bytes);
    if (!size || size->width * size->height > kMaxScaledSourcePixels) {
        return PictureRefusal{500, "The picture cannot be read to be scaled."};
    }
    if (std::uint64_t(width) >= size->width) return original;  // never enlarged: the picture as it is
    // Covers the decoded source and the scaled copy. The copy is counted at the source's full
    // height, an upper bound: 4000 x 3000 at width 384 is counted as 384 x 3000, though it comes
    // out as 384 x 288.
    const auto ticket = budget_.reserve(ImageWorkBudget::pixelBytes(size->width, size->height) +
                                        ImageWorkBudget::pixelBytes(std::uint64_t(width), size->height));
    if (!ticket) return PictureRefusal{503, "Too many pictures are being prepared; try again."};
    const auto* data = reinterpret_cast<const std::uint8_t*>(original.bytes->data());
    // The pixel limit is given to the decoder too, so it does not rest on the header check alone.
    const auto decoded = platform::decodeImage(std::span(data, original.bytes->size()), kMaxScaledSourcePixels);
    if (!decoded.image) return PictureRefusal{500, "The picture cannot be read to be scaled."};
    const platform::PixelImage& source = *decoded.image;
    const platform::PixelImage small = scaledToWidth(source, width);
    // Judged on the scaled pixels, the ones that are encoded. JPEG has no alpha channel, so one
    // pixel that is not fully opaque makes the result a PNG unless WebP is wanted.
    const bool opaque = isOpaque(small);
    auto bytes = webp ? encodeWebp(small, 82) : opaque ? platform::encodeJpeg(small, 0.85) : encodePng(small);
    if (!bytes) return PictureRefusal{500, "The picture could not be encoded."};
    // Must follow the same choice as the encoder above, or the browser is told the wrong type.
    const char* type = webp ? "image/webp" : opaque ? "image/jpeg" : "image/png";
    Picture picture{type, std::make_shared<const std::string>(bytes->begin(), bytes->end())};
    std::lock_guard lock(mutex_);
    // Scaling ran without the lock, so a second look avoids a duplicate entry and hands every
    // caller the kept bytes.
    for (const auto& entry : kept_) {
        if (entry.first == key) return entry.second;  // another request scaled it meanwhile
    }
    kept_.emplace_front(key, picture);
    if (kept_.size() > kCacheEntries) kept_.pop_back();
    return picture;
}

}  // namespace host::web
