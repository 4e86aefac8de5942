#include "closet/DetailOutlets.h"

#include "model/ImageRetriever.h"
#include "platform/graphics/UIImage.h"

namespace closet {
namespace {

void applyShape(platform::UIImageView& view, const PictureContent& picture) {
    view.setClipsToBounds(picture.clipsToBounds);
    if (picture.circular) view.layer().setCornerRadius(view.frame().width() * 0.5);
}

}  // namespace

void showText(platform::UILabel& label, const std::optional<std::string>& text) {
    if (text) label.setText(*text);
}

void showDetails(platform::UILabel& label, const std::optional<std::string>& text) {
    label.setText(text.value_or(""));
    label.setHidden(!text || text->empty());
}

void showItemPicture(platform::UIImageView& view, const std::optional<PictureContent>& picture) {
    if (!picture) return;
    view.setImage(model::imageForReference(picture->imageName));
    applyShape(view, *picture);
}

void showProfilePicture(platform::UIImageView& view, const std::optional<PictureContent>& picture) {
    if (!picture) return;
    view.setImage(platform::UIImage::imageNamed(picture->imageName));
    applyShape(view, *picture);
}

}  // namespace closet
