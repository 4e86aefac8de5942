/*
 * Copies detail content into labels, image views and the photo pager. Most functions leave the
 * view alone when the value is empty, while the description label and the pager are overwritten on
 * each call. Image references are resolved here, so the content structs carry only strings.
 */
#include "closet/DetailOutlets.h"

#include "model/ImageRetriever.h"
#include "model/ProfilePicture.h"
#include "model/SpokenNames.h"
#include "platform/graphics/UIImage.h"

namespace closet {
namespace {

void applyShape(platform::UIImageView& view, const PictureContent& picture) {
    view.setClipsToBounds(picture.clipsToBounds);
    // The radius comes from the frame's width at the time of the call: 80 wide gives 40, a circle
    // if the view is square. A view resized later needs this applied again.
    if (picture.circular) view.layer().setCornerRadius(view.frame().width() * 0.5);
}

}  // namespace

void showText(platform::UILabel& label, const std::optional<std::string>& text) {
    if (text) label.setText(*text);
}

void showDetails(platform::UILabel& label, const std::optional<std::string>& text) {
    // Unlike showText, a missing value clears the label, so no earlier text remains behind the
    // hidden state.
    label.setText(text.value_or(""));
    label.setHidden(!text || text->empty());
}

void nameForScreenReaders(platform::UIImageView& itemPicture, const std::optional<std::string>& itemName,
                          platform::UIImageView& personPicture, const std::optional<std::string>& personName) {
    if (itemName) itemPicture.setAccessibilityLabel(model::itemPhotoLabel(*itemName));
    if (personName) personPicture.setAccessibilityLabel(*personName);
}

void showItemPicture(platform::UIImageView& view, const std::optional<PictureContent>& picture) {
    if (!picture) return;
    view.setImage(model::imageForReference(picture->imageName));
    applyShape(view, *picture);
}

void showPhotos(platform::PhotoPager& pager, const std::vector<std::string>& references) {
    std::vector<platform::UIImagePtr> images;
    // One image is added per reference, in order, so pager positions match positions in the list.
    for (const std::string& reference : references) images.push_back(model::imageForReference(reference));
    pager.show(std::move(images));
}

void showProfilePicture(platform::UIImageView& view, const std::optional<PictureContent>& picture) {
    if (!picture) return;
    view.setImage(model::profilePicture(picture->imageName));
    applyShape(view, *picture);
}

}  // namespace closet
