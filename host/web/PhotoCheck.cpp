/*
 * Tells from the first bytes whether an upload is a JPEG or a PNG, and lets the matching library
 * read the dimensions from the header. The refusal check builds on both steps and gives one reason
 * at most: wrong kind, then unreadable header, then too many pixels. Full decoding is a separate
 * step that the caller takes afterwards.
 */
#include "host/web/PhotoCheck.h"

#include <png.h>
#include <turbojpeg.h>

#include <cstring>
#include <memory>

namespace host::web {
namespace {

// The casts matter where char is signed: a plain 0xFF byte would compare as -1 and never match.
bool isJpeg(std::string_view bytes) {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

bool isPng(std::string_view bytes) {
    static constexpr char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

std::optional<PhotoSize> jpegSize(std::string_view bytes) {
    // The deleter frees the decompressor on every return path.
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), tjDestroy);
    if (!handle) return std::nullopt;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling,
                            &colorspace) != 0 || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    return PhotoSize{std::uint64_t(width), std::uint64_t(height)};
}

std::optional<PhotoSize> pngSize(std::string_view bytes) {
    png_image png;
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
    // The dimensions are copied out before png_image_free releases what the reader holds.
    PhotoSize size{png.width, png.height};
    png_image_free(&png);
    if (size.width == 0 || size.height == 0) return std::nullopt;
    return size;
}

}  // namespace

std::optional<PhotoSize> photoSize(std::string_view bytes) {
    if (isJpeg(bytes)) return jpegSize(bytes);
    if (isPng(bytes)) return pngSize(bytes);
    return std::nullopt;
}

std::optional<PhotoProblem> photoProblem(std::string_view bytes, std::uint64_t maxPixels) {
    const bool jpeg = isJpeg(bytes);
    if (!jpeg && !isPng(bytes)) return PhotoProblem{kPhotoNotPhoto, "This file is not a JPEG or PNG photo."};
    const auto size = jpeg ? jpegSize(bytes) : pngSize(bytes);
    if (!size) {
        return PhotoProblem{kPhotoDamaged,
                            std::string("This ") + (jpeg ? "JPEG" : "PNG") + " file is damaged and cannot be read."};
    }
    // The product fits in 64 bits, as neither format's side exceeds 32 bits. With a limit of
    // 40'000'000, 8000 x 6000 gives 48'000'000 and is refused, and the message names 40
    // megapixels.
    if (size->width * size->height > maxPixels) {
        return PhotoProblem{kPhotoTooManyPixels,
                            "This photo is " + std::to_string(size->width) + " x " + std::to_string(size->height) +
                                " pixels; photos up to " + std::to_string(maxPixels / 1'000'000) +
                                " megapixels can be used."};
    }
    return std::nullopt;
}

platform::UIImagePtr decodeUploadedPhoto(const std::string& bytes) {
    platform::UIImagePtr image = platform::UIImage::imageWithData(bytes);
    if (image) image->contentId();
    return image;
}

}  // namespace host::web
