/*
 * Resolves a person's picture reference, falling back to the catalogue placeholder when it is
 * empty or yields nothing.
 */
#include "model/ProfilePicture.h"

#include "model/ImageRetriever.h"

namespace model {

platform::UIImagePtr profilePicture(std::string_view profPic) {
    if (!profPic.empty()) {
        if (auto picture = imageForReference(profPic)) return picture;
    }
    return platform::UIImage::imageNamed(kPlaceholderProfilePicture);
}

}  // namespace model
