#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/graphics/PixelImage.h"

namespace platform {

class UIImage;
// UIKit's `UIImage *`: null is nil.
using UIImagePtr = std::shared_ptr<const UIImage>;

// An image: either a picture of the app's image catalogue (decoded only when its pixels are
// first needed) or pixels decoded from bytes. A default-constructed image has no pixels.
class UIImage {
public:
    UIImage() = default;
    explicit UIImage(std::shared_ptr<const PixelImage> pixels);
    UIImage(std::string catalogueName, std::filesystem::path file);

    // The catalogue image of that name, or nil when the catalogue has none.
    static UIImagePtr imageNamed(std::string_view name);
    // An image decoded from JPEG or PNG bytes, or nil.
    static UIImagePtr imageWithData(const std::string& bytes);

    // Decoded pixels; null when there are none (or the catalogue file cannot be decoded).
    std::shared_ptr<const PixelImage> pixels() const;
    bool hasPixels() const;

    // A stable id for hosts: "asset:<name>" for catalogue images, "px:<hash of the pixels>"
    // for decoded ones ("px:none" when there are none).
    std::string contentId() const;
    // The prefixes of those ids; a pixel id names the same picture for as long as it exists.
    static constexpr std::string_view kCatalogueIdPrefix = "asset:";
    static constexpr std::string_view kPixelIdPrefix = "px:";
    static bool isPixelImageId(std::string_view id) { return id.starts_with(kPixelIdPrefix); }

    // Set for catalogue images: the name it was asked for and the file it comes from.
    const std::string& catalogueName() const { return catalogueName_; }
    const std::filesystem::path& catalogueFile() const { return catalogueFile_; }

private:
    std::string computeContentId() const;
    std::string catalogueName_;
    std::filesystem::path catalogueFile_;
    mutable std::once_flag decodeOnce_;
    mutable std::shared_ptr<const PixelImage> pixels_;
    // The pixels never change once decoded, so their id is hashed once.
    mutable std::once_flag contentIdOnce_;
    mutable std::string contentId_;
};

}  // namespace platform
