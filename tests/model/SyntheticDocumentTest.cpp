#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "model/SyntheticDocument.h"

namespace {

// The picture names of the shipped asset catalogue (file names without their extension).
std::set<std::string> shippedPictures() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(LENDROBE_SOURCE_DIR) /
                                                                 "resources" / "Assets")) {
        names.insert(entry.path().stem().string());
    }
    return names;
}

// Generated documents are for trying the app on a big closet: every picture they name must be
// one the app can show, or the screens fill with blank tiles.
TEST(SyntheticUsers, NamePicturesOfTheShippedCatalogueOfTheItemsKindAndColour) {
    const std::set<std::string> pictures = shippedPictures();
    const auto users = model::makeSyntheticUsers({.items = 2000, .users = 40, .seed = 3});
    std::size_t colourShown = 0;
    std::size_t items = 0;
    for (const model::a_User& user : users) {
        EXPECT_TRUE(pictures.contains(user.profPic)) << user.profPic;
        for (const model::Item& item : user.closet) {
            ++items;
            EXPECT_TRUE(pictures.contains(item.image)) << item.image;
            // "pant" items are "pant_…", shirts may be tees.
            const bool ofItsKind = item.image.starts_with(item.category + "_") ||
                                   (item.category == "shirt" && item.image.starts_with("tee_"));
            EXPECT_TRUE(ofItsKind) << item.image << " for a " << item.category;
            if (item.image.find("_" + item.color) != std::string::npos) ++colourShown;
        }
    }
    ASSERT_EQ(items, 2000u);
    // Most colour and kind pairs have a picture of their own (not every one: no grey shirt).
    EXPECT_GT(colourShown, items / 2);
}

}  // namespace
