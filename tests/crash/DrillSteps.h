#pragma once

// The steps the crash drill's saver takes, shared with the drill, which replays them on a
// scratch copy to know exactly what each step must leave on disk. A step goes through the
// same operations the app's buttons call: even steps borrow an item (the detail screen's
// Borrow), odd steps add an item with a photo from the library (the add-item form's Save).
// The next step depends only on the document and the photo counter, so a saver restarted
// after a kill carries on the same chain.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "browse/Borrowing.h"
#include "closet/AddItemState.h"
#include "closet/NewItem.h"
#include "model/AppState.h"
#include "model/Records.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/UIImage.h"

namespace crash {

inline constexpr std::string_view kDrillItemPrefix = "Drill item ";
inline constexpr int kPhotoShades = 251;

// Steps the document has been through: the items the signed-in user borrowed plus the drill's
// items in that user's closet. The drill starts from a document where both are zero.
inline std::int64_t stepsIn(const std::vector<model::a_User>& users, std::int64_t userId) {
    for (const auto& user : users) {
        if (user.user_ID != userId) continue;
        std::int64_t steps = static_cast<std::int64_t>(user.borrowed.size());
        for (const auto& item : user.closet) {
            if (item.name.starts_with(kDrillItemPrefix)) ++steps;
        }
        return steps;
    }
    return -1;
}

inline int photoShadeOf(std::int64_t step) { return static_cast<int>(step % kPhotoShades); }

// The pixels of one shade: a pattern, not a flat colour, so the JPEG file is large enough to
// be caught in the middle of its write.
inline std::shared_ptr<const platform::PixelImage> photoPixels(int shade) {
    auto pixels = std::make_shared<platform::PixelImage>();
    pixels->width = 320;
    pixels->height = 240;
    pixels->rgba.resize(std::size_t(pixels->width) * std::size_t(pixels->height) * 4);
    for (std::size_t i = 0; i < pixels->rgba.size(); ++i) {
        pixels->rgba[i] = static_cast<std::uint8_t>((i % 4 == 3) ? 255 : (shade + i * 7 / 13) & 0xff);
    }
    return pixels;
}

// The file the image store writes for a shade (it encodes at quality 1.0).
inline std::string photoFileBytes(int shade) {
    auto jpeg = platform::encodeJpeg(*photoPixels(shade), 1.0);
    return jpeg ? std::string(jpeg->begin(), jpeg->end()) : std::string();
}

// Takes the next step on the app's state (users(), currentUser(), imageCounter()) and writes
// the document, as the app does. True when the step saved.
inline bool performNextStep() {
    const std::int64_t me = model::currentUser().user_ID;
    const std::int64_t step = stepsIn(model::users(), me);
    if (step < 0) return false;
    if (step % 2 == 0) {
        for (const auto& user : model::users()) {
            if (user.user_ID == me) continue;
            for (const auto& item : user.closet) {
                if (!item.borrowed) {
                    return browse::borrowSelectedItem(item.item_id) == browse::BorrowOutcome::Borrowed;
                }
            }
        }
        return false;
    }
    closet::fromCamera() = false;
    model::pickedImage() = std::make_shared<platform::UIImage>(photoPixels(photoShadeOf(step)));
    closet::chooseCategory(static_cast<std::size_t>(step / 2) % closet::kCategoryChoices.size());
    closet::chooseSize(static_cast<std::size_t>(step / 2) % closet::kSizeChoices.size());
    const auto outcome = closet::saveNewItem(std::string(kDrillItemPrefix) + std::to_string(step), "12.5",
                                             closet::chosenCategory(), closet::chosenSize());
    return outcome.status == closet::NewItemStatus::Saved;
}

}  // namespace crash
