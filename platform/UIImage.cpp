/*
 * Holds an image either as pixels already decoded or as a catalogue file that is read and decoded
 * when pixels are first asked for. imageNamed takes the lazy way and imageWithData decodes at
 * once; decodeOnce_ lets threads share an image without decoding it twice.
 */
#include "platform/UIImage.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/AssetCatalog.h"
#include "platform/ImageCodec.h"

namespace platform {

UIImage::UIImage(std::shared_ptr<const PixelImage> pixels) : pixels_(std::move(pixels)) {
    // Uses up the flag, so pixels() skips its loader and returns what was given here.
    std::call_once(decodeOnce_, [] {});
}

UIImage::UIImage(std::string catalogueName, std::filesystem::path file)
    : catalogueName_(std::move(catalogueName)), catalogueFile_(std::move(file)) {}

UIImagePtr UIImage::imageNamed(std::string_view name) {
    auto file = AssetCatalog::shared().fileForName(name);
    if (!file) return nullptr;
    // A non-null result means only that the catalogue has the name; hasPixels() tells whether the
    // file decodes.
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
        if (catalogueFile_.empty()) return;
        std::ifstream in(catalogueFile_, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        // A null result is kept too, so later calls do not read the file again.
        pixels_ = decodeImage(bytes).image;
    });
    return pixels_;
}

bool UIImage::hasPixels() const {
    auto p = pixels();
    return p && !p->empty();
}

}  // namespace platform
