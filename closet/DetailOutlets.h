#pragma once

#include <optional>
#include <string>

#include "closet/DetailContent.h"
#include "platform/ui/PhotoPager.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

namespace closet {

// How the two closet detail screens put their content into outlets: an empty value keeps what
// the storyboard laid out.
void showText(platform::UILabel& label, const std::optional<std::string>& text);
// What a screen reader says for the item's picture and the person's: "Photo of" the item's
// name, and the person's name (an empty value leaves the view's own).
void nameForScreenReaders(platform::UIImageView& itemPicture, const std::optional<std::string>& itemName,
                          platform::UIImageView& personPicture, const std::optional<std::string>& personName);
// A description shows when there is one; the label is hidden otherwise.
void showDetails(platform::UILabel& label, const std::optional<std::string>& text);
// Item pictures follow the image-reference rule (a saved photo or a catalogue name); profile
// pictures too (a person may have picked a photo), drawn as circles.
void showItemPicture(platform::UIImageView& view, const std::optional<PictureContent>& picture);
// The item's photos by their references, the first shown (nothing when there are none).
void showPhotos(platform::PhotoPager& pager, const std::vector<std::string>& references);
void showProfilePicture(platform::UIImageView& view, const std::optional<PictureContent>& picture);

}  // namespace closet
