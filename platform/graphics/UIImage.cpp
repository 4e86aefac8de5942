/*
 * Images that put off work until it is asked for and then keep the result, all behind const
 * methods. A catalogue image holds a name and a path and reads its file at the first pixels()
 * call; an image made from bytes arrives decoded. Each cached member is written under its own
 * once_flag, so concurrent first calls wait for one computation. contentId() goes through pixels()
 * only when there is no catalogue name.
 */
#include "platform/graphics/UIImage.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/graphics/AssetCatalog.h"
#include "platform/graphics/ImageCodec.h"

namespace platform {

UIImage::UIImage(std::shared_ptr<const PixelImage> pixels) : pixels_(std::move(pixels)) {
    // Uses up the flag, so pixels() skips its loader and returns the pixels given here.
    std::call_once(decodeOnce_, [] {});
}

UIImage::UIImage(std::string catalogueName, std::filesystem::path file)
    : catalogueName_(std::move(catalogueName)), catalogueFile_(std::move(file)) {}

UIImagePtr UIImage::imageNamed(std::string_view name) {
    auto file = AssetCatalog::shared().fileForName(name);
    if (!file) return nullptr;
    return std::make_shared<UIImage>(std::string(name), *file);
}

UIImagePtr UIImage::imageWithData(const std::string& bytes) {
    auto decoded = decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                         bytes.size()));
    if (!decoded.image) return nullptr;
    return std::make_shared<UIImage>(decoded.image);
}

std::shared_ptr<const PixelImage> UIImage::pixels() const {
    std::call_once(decodeOnce_, [this] {
        // A default-constructed image has no file: the flag is used up and pixels_ stays null.
        if (catalogueFile_.empty()) return;
        std::ifstream in(catalogueFile_, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        // A null result is kept too: once this lambda returns, later calls do not read the file
        // again.
        pixels_ = decodeImage(bytes).image;
    });
    return pixels_;
}

std::string UIImage::contentId() const {
    std::call_once(contentIdOnce_, [this] { contentId_ = computeContentId(); });
    return contentId_;
}

std::string UIImage::computeContentId() const {
    // The name alone decides the id, so asking for it does not decode the file.
    if (!catalogueName_.empty()) return std::string(kCatalogueIdPrefix) + catalogueName_;
    auto p = pixels();
    if (!p || p->empty()) return std::string(kPixelIdPrefix) + "none";
    // FNV-1a over the size and the pixels: the same picture always gets the same id.
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](std::uint8_t byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    // Mixing in the size keeps a 2x8 and a 4x4 picture with equal bytes apart. Each number goes in
    // low byte first: 258 gives 2, 1, 0, 0.
    for (int value : {p->width, p->height}) {
        for (int shift = 0; shift < 32; shift += 8) mix(static_cast<std::uint8_t>(value >> shift));
    }
    for (std::uint8_t byte : p->rgba) mix(byte);
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(kPixelIdPrefix) + text;
}

bool UIImage::hasPixels() const {
    auto p = pixels();
    return p && !p->empty();
}

}  // namespace platform
