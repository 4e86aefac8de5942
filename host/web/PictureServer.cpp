/*
 * Answers a picture id with bytes and a content type, or with an HTTP status and a message. The
 * id's prefix picks the path: catalogue files are read once and then kept, while pixel pictures
 * must belong to one of the last two differing screens and are encoded on demand. One mutex guards
 * the screen maps and both caches, and it is released during file reading and encoding. Two
 * requests can therefore do the same work at once, and the first result stored is the one that
 * stays.
 */
#include "host/web/PictureServer.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host/web/PngEncoder.h"
#include "platform/graphics/AssetCatalog.h"
#include "platform/graphics/ImageCodec.h"

namespace host::web {
namespace {

constexpr std::string_view kAssetPrefix = platform::UIImage::kCatalogueIdPrefix;
constexpr std::string_view kPixelPrefix = platform::UIImage::kPixelIdPrefix;
// Catalogue pictures are small; anything bigger is not one of ours.
constexpr std::uintmax_t kMaxCatalogueFileBytes = 16 * 1024 * 1024;

// An empty answer means a kind that is not served, which catalogueImage turns into a 404. The cast
// keeps tolower defined for bytes above 127.
std::string contentTypeFor(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".png") return "image/png";
    if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
    return {};
}

}  // namespace

void PictureServer::rememberOnScreen(const std::map<std::string, platform::UIImagePtr>& pixelImages) {
    std::lock_guard lock(mutex_);
    // A repeated render must not push the older screen out: after A, B, B the previous screen is
    // still A, so a page that has not caught up can still fetch A's pictures.
    if (pixelImages == onScreen_) return;
    previousScreen_ = std::move(onScreen_);
    onScreen_ = pixelImages;
}

std::variant<Picture, PictureRefusal> PictureServer::picture(std::string_view id, Format format) {
    // The catalogue is asked by the bare name, but a pixel id stays whole, because the screen maps
    // are keyed by the full id. An id shorter than the prefix simply does not match.
    if (id.substr(0, kAssetPrefix.size()) == kAssetPrefix) return catalogueImage(id.substr(kAssetPrefix.size()));
    if (id.substr(0, kPixelPrefix.size()) == kPixelPrefix) return pixelImage(std::string(id), format);
    return PictureRefusal{404, "No picture has this id."};
}

std::variant<Picture, PictureRefusal> PictureServer::catalogueImage(std::string_view name) {
    const std::string key(name);
    {
        std::lock_guard lock(mutex_);
        if (auto found = catalogue_.find(key); found != catalogue_.end()) return found->second;
    }
    const auto file = platform::AssetCatalog::shared().fileForName(name);
    if (!file) return PictureRefusal{404, "The image catalogue has no picture of this name."};
    const std::string contentType = contentTypeFor(*file);
    std::error_code error;
    const auto size = std::filesystem::file_size(*file, error);
    // The error is tested before the size, since file_size returns the largest possible value when
    // it fails.
    if (contentType.empty() || error || size > kMaxCatalogueFileBytes) {
        return PictureRefusal{404, "The catalogue picture cannot be served."};
    }
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A file that cannot be opened leaves the stream failed without end of file, and so ends here.
    if (!in && !in.eof()) return PictureRefusal{500, "The catalogue picture cannot be read."};
    Picture picture{contentType, std::make_shared<const std::string>(std::move(bytes).str())};
    std::lock_guard lock(mutex_);
    catalogue_.emplace(key, picture);
    return picture;
}

std::variant<Picture, PictureRefusal> PictureServer::pixelImage(const std::string& id, Format format) {
    // The format is part of the key, so the PNG and the JPEG of one picture are separate entries.
    const std::string cacheKey = id + (format == Format::png ? ".png" : ".jpeg");
    platform::UIImagePtr image;
    {
        std::lock_guard lock(mutex_);
        if (auto found = onScreen_.find(id); found != onScreen_.end()) image = found->second;
        else if (auto before = previousScreen_.find(id); before != previousScreen_.end()) image = before->second;
        // Checked before the cache: a picture that has left both screens is refused even if its
        // encoded bytes are still kept.
        if (!image) return PictureRefusal{404, "No picture on screen has this id."};
        for (auto it = encoded_.begin(); it != encoded_.end(); ++it) {
            if (it->first == cacheKey) {
                // Moves the entry to the front without copying it; the back of the list is thus
                // the least recently used.
                encoded_.splice(encoded_.begin(), encoded_, it);
                return it->second;
            }
        }
    }
    const auto pixels = image->pixels();
    if (!pixels || pixels->empty()) return PictureRefusal{404, "The picture has no pixels."};

    // Encoding runs outside the lock: other pictures are served meanwhile.
    const auto ticket = budget_.reserve(ImageWorkBudget::pixelBytes(std::uint64_t(std::max(pixels->width, 0)),
                                                                    std::uint64_t(std::max(pixels->height, 0))));
    if (!ticket) return PictureRefusal{503, "Too many pictures are being prepared; try again."};
    std::optional<std::vector<std::uint8_t>> bytes =
        format == Format::png ? encodePng(*pixels) : platform::encodeJpeg(*pixels, 0.9);
    if (!bytes) return PictureRefusal{500, "The picture could not be encoded."};
    Picture picture{format == Format::png ? "image/png" : "image/jpeg",
                    std::make_shared<const std::string>(bytes->begin(), bytes->end())};
    std::lock_guard lock(mutex_);
    // The lock was released for the encoding, so the key is looked for again; this keeps one entry
    // per key.
    for (const auto& entry : encoded_) {
        if (entry.first == cacheKey) return entry.second;  // another request encoded it meanwhile
    }
    encoded_.emplace_front(cacheKey, picture);
    // One entry is added at a time, so dropping one is enough to return to the limit.
    if (encoded_.size() > kEncodedCacheEntries) encoded_.pop_back();
    return picture;
}

}  // namespace host::web
