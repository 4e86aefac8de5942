#pragma once

// A quick look at uploaded photo bytes before the app is bothered with them: the kind (JPEG or
// PNG, by signature) and the size in pixels (from the header only, nothing is decoded). The
// app decodes the photo itself and keeps its own limit; this gives the page a clear message
// at once.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/UIImage.h"

namespace host::web {

inline constexpr std::uint64_t kMaxPhotoPixels = platform::kMaxDecodedPixels;

// The refusal words of `POST /api/photo` (docs/web-protocol.md).
inline constexpr const char* kPhotoNotPhoto = "notPhoto";
inline constexpr const char* kPhotoDamaged = "damaged";
inline constexpr const char* kPhotoTooManyPixels = "tooManyPixels";
inline constexpr const char* kPhotoTooLarge = "tooLarge";
inline constexpr const char* kPhotoNoPicker = "noPicker";
inline constexpr const char* kPhotoBusy = "busy";

// Why a photo is refused: `reason` is one word the page turns into its own sentence
// (one of the words above); `message` says it precisely, for tests and logs.
struct PhotoProblem {
    const char* reason;
    std::string message;
};

struct PhotoSize {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

// The size a JPEG's or PNG's header declares, read without decoding; nothing when the bytes
// are neither or the header is damaged.
std::optional<PhotoSize> photoSize(std::string_view bytes);

// Nothing when the bytes look like a photo the app can take.
std::optional<PhotoProblem> photoProblem(std::string_view bytes, std::uint64_t maxPixels = kMaxPhotoPixels);

// Decodes an uploaded photo (call it only for bytes photoProblem found nothing wrong with, holding
// an ImageWorkBudget ticket for its photoSize), and hashes its pixels for the content id the page will ask for,
// so the main loop is handed a finished image: a large photo takes seconds to decode, and the
// main loop serves every other client meanwhile. Null when the bytes cannot be decoded.
platform::UIImagePtr decodeUploadedPhoto(const std::string& bytes);

}  // namespace host::web
