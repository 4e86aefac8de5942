#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/UIImage.h"

namespace model {

// Saves picked photos as JPEG files "SavedImage<imageCounter>" in the documents directory and
// loads them back from their file URL text.
class ImageRetriever {
public:
    // Writes the photo under "SavedImage" + imageCounter(), or the next free number when that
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

// Sets imageCounter() past the highest "SavedImage<N>" already in the documents directory, so a
// new photo never replaces one saved in an earlier run.
void restoreImageCounter();

}  // namespace model
