#include "model/ImageRetriever.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <span>
#include <system_error>

#include "model/AppState.h"
#include "model/store/FileBytes.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/FileURL.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/foundation/NSFileManager.h"

namespace model {
namespace {

constexpr std::string_view kSavedImagePrefix = "SavedImage";

// "SavedImage", or "SavedImage<user_ID>-" for a person of neighbours mode.
std::string savedImagePrefix() {
    std::string prefix(kSavedImagePrefix);
    if (savedImageOwner()) prefix += std::to_string(*savedImageOwner()) + "-";
    return prefix;
}

std::filesystem::path documentsDirectory() {
    std::error_code error;
    auto directory = platform::NSFileManager::defaultManager().documentsDirectory();
    auto absolute = std::filesystem::absolute(directory, error);
    return error ? directory : absolute;
}

// N of a file named savedImageName(N) (decimal digits only), or nothing.
std::optional<std::int64_t> savedImageNumber(std::string_view name) {
    const std::string prefix = savedImagePrefix();
    if (!name.starts_with(prefix)) return std::nullopt;
    std::string_view digits = name.substr(prefix.size());
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    std::int64_t number = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return std::nullopt;
    return number;
}

// Photos are only ever saved straight into the documents folder: a reference to any other
// file on the machine, or a link in the folder leading out of it, is not a photo of ours.
bool insideDocuments(const std::filesystem::path& file) {
    std::error_code folderError;
    std::error_code fileError;
    const auto folder = std::filesystem::weakly_canonical(documentsDirectory(), folderError);
    const auto resolved = std::filesystem::weakly_canonical(file, fileError);
    return !folderError && !fileError && resolved.parent_path() == folder;
}

// How many taken names a save passes over before it gives up.
constexpr int kMaxTakenNames = 10'000;

}  // namespace

std::optional<std::string> ImageRetriever::saveImage(const platform::UIImagePtr& image) const {
    auto pixels = image ? image->pixels() : nullptr;
    auto jpeg = pixels ? platform::encodeJpeg(*pixels, 1.0) : std::nullopt;
    if (!jpeg) {
        platform::print("Error saving image");
        return std::nullopt;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(jpeg->data()), jpeg->size());
    const std::filesystem::path directory = documentsDirectory();
    // A photo never replaces a file: a name already taken (by a photo of an earlier run, or
    // anything else) is passed over, and the counter follows to the name used.
    std::int64_t number = std::max<std::int64_t>(imageCounter(), 0);
    for (int attempt = 0; attempt < kMaxTakenNames; ++attempt) {
        const std::string name = savedImageName(number);
        switch (platform::createFileAtomically(directory / name, bytes)) {
            case platform::AtomicCreateResult::taken:
                number = number == std::numeric_limits<std::int64_t>::max() ? 0 : number + 1;
                continue;
            case platform::AtomicCreateResult::created:
            case platform::AtomicCreateResult::failed:
                // A failed write goes unreported: the name is still the photo's place.
                imageCounter() = number;
                return name;
        }
    }
    platform::print("Error saving image");
    return std::nullopt;
}

void ImageRetriever::removeSavedImage(std::string_view name) const {
    if (!name.starts_with(kSavedImagePrefix) || name.find('/') != std::string_view::npos) return;
    std::error_code ignored;
    std::filesystem::remove(documentsDirectory() / std::string(name), ignored);
}

std::string ImageRetriever::savedImageURL(std::string_view name) const {
    return platform::fileURLFromPath(documentsDirectory() / std::string(name)).value_or("");
}

platform::UIImagePtr ImageRetriever::loadImage(std::string_view fileURL) const {
    auto path = platform::pathFromFileURL(fileURL);
    if (!path) {
        platform::print("Error loading image : \"" + std::string(fileURL) + "\" is not a file URL");
        return nullptr;
    }
    if (!insideDocuments(*path)) {
        platform::print("Error loading image : " + path->string() + " is not in the documents folder");
        return nullptr;
    }
    FileBytes file = readWholeFile(*path, kMaxImageFileBytes);
    if (!file.ok()) {
        platform::print("Error loading image : " + file.error);
        return nullptr;
    }
    platform::DecodedImage decoded = platform::decodeImage(
        std::span(reinterpret_cast<const std::uint8_t*>(file.bytes.data()), file.bytes.size()));
    if (!decoded.image) {
        // Bytes that are no image give nothing quietly; a photo refused for its size would
        // otherwise vanish without a word.
        if (decoded.tooLarge) platform::print("Error loading image : " + decoded.error);
        return nullptr;
    }
    return std::make_shared<platform::UIImage>(decoded.image);
}

std::optional<std::int64_t>& savedImageOwner() {
    static std::optional<std::int64_t> owner;
    return owner;
}

std::string savedImageName(std::int64_t number) { return savedImagePrefix() + std::to_string(number); }

bool ImageRetriever::hasFilePrefix(std::string_view text) { return text.starts_with("file"); }

platform::UIImagePtr imageForReference(std::string_view reference) {
    if (!ImageRetriever::hasFilePrefix(reference)) return platform::UIImage::imageNamed(reference);
    // A reference that is not a URL at all names no file: it shows nothing, silently.
    if (!platform::pathFromFileURL(reference)) return nullptr;
    return ImageRetriever().loadImage(reference);
}

void restoreImageCounter() {
    std::error_code error;
    std::filesystem::directory_iterator entries(documentsDirectory(), error);
    if (error) return;
    std::optional<std::int64_t> highest;
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        auto number = savedImageNumber(entries->path().filename().native());
        if (number && (!highest || *number > *highest)) highest = number;
    }
    if (highest && *highest < std::numeric_limits<std::int64_t>::max() &&
        *highest + 1 > imageCounter()) {
        imageCounter() = *highest + 1;
    }
}

}  // namespace model
