#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/UIImage.h"

namespace model {

// Saves picked photos as JPEG files savedImageName(imageCounter) in the documents directory and
// loads them back from their file URL text.
class ImageRetriever {
public:
    // Writes the photo under savedImageName(imageCounter()), or the next free number when that
    // name is taken (a photo never replaces a file), sets imageCounter() to the number used
    // and returns the name; nothing (after printing "Error saving image") when the image
    // cannot be encoded or no free name is found.
    std::optional<std::string> saveImage(const platform::UIImagePtr& image) const;

    // Removes a photo saveImage wrote for a change that then failed to save, so that no photo
    // stays that no document entry references. Only a "SavedImage<n>" name, straight in the
    // documents directory; nothing is printed when there is no such file.
    void removeSavedImage(std::string_view name) const;

    // The absolute file URL text of a name inside the documents directory.
    std::string savedImageURL(std::string_view name) const;

    // The image at a file URL, or nil (after printing "Error loading image : <reason>" when
    // the file cannot be read, lies outside the documents folder, or holds an image too large
    // to decode).
    platform::UIImagePtr loadImage(std::string_view fileURL) const;

    // True when the first four characters are exactly "file".
    static bool hasFilePrefix(std::string_view text);
};

// An item's image reference: a saved photo when it has the file prefix, else a catalogue name.
platform::UIImagePtr imageForReference(std::string_view reference);

// Whose photos this app saves, in neighbours mode: every person's app saves into the one
// documents folder, so each names its photos "SavedImage<user_ID>-<n>" and counts them on its
// own; no two people's apps ever pick the same name, and a photo's name is never one another
// app may take next (a failed write still names the item's photo). Nothing, the single-person
// app's "SavedImage<n>", otherwise. Created on first use, kept until the process ends.
std::optional<std::int64_t>& savedImageOwner();

// The name of photo number `number`: "SavedImage<n>", or "SavedImage<user_ID>-<n>" with an owner.
std::string savedImageName(std::int64_t number);

// Sets imageCounter() past the highest savedImageName(N) already in the documents directory, so a
// new photo never replaces one saved in an earlier run.
void restoreImageCounter();

}  // namespace model
