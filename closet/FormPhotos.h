#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/UIImage.h"

namespace closet {

// A photo on the add-item form: its picture, and the image reference it already has (a photo of
// an item being changed, or the mock camera's catalogue photo). A photo without a reference is
// written as a file when the item is saved.
struct FormPhoto {
    platform::UIImagePtr image;
    std::optional<std::string> reference;
};

// The most photos an item holds.
inline constexpr std::size_t kMostPhotos = 6;
inline constexpr std::string_view kTooManyPhotosMessage = "An item can have up to six photos.";
inline constexpr std::string_view kLastPhotoMessage = "An item needs at least one photo.";
inline constexpr std::string_view kPhotosNotSavedMessage = "The photos could not be saved. Please try again.";

// The photos of the form in their order (the first is the item's "image"), and the one shown.
// Each change says in a sentence why it was refused, or nothing when it was made.
class FormPhotos {
public:
    void reset(std::vector<FormPhoto> photos);
    std::optional<std::string_view> add(FormPhoto photo);
    std::optional<std::string_view> removeShown();
    // Moves the shown photo one place towards the front; the first stays first.
    void moveShownEarlier();
    void step(int by);

    std::span<const FormPhoto> all() const { return photos_; }
    std::size_t shown() const { return shown_; }

private:
    std::vector<FormPhoto> photos_;
    std::size_t shown_ = 0;
};

// The references of these photos once every photo without one is written as a file; nothing when
// a file could not be written, and then no file of this call is left. `written` gets the names
// of the files written, for taking them back when the document then cannot be saved.
std::optional<std::vector<std::string>> storePhotos(std::span<const FormPhoto> photos,
                                                    std::vector<std::string>& written);
// Removes the files storePhotos wrote.
void removeStoredPhotos(const std::vector<std::string>& written);

}  // namespace closet
