#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/UIImage.h"

namespace closet {

// Process-wide state of the add-item flow, created on first use.
// True when the flow was entered through the mock camera, false through the photo library.
bool& fromCamera();
// The id of the closet item the next form opened is to change; nothing opens a form for a new
// item. The form takes it (and clears it) when its view loads.
std::optional<std::int64_t>& itemToEdit();
// Where the mock camera's next photo goes instead of the add-item form (the settings screen's
// Change picture sets it): the camera hands the photo over, clears it and goes back a screen.
std::function<void(platform::UIImagePtr)>& cameraPhotoTaker();
// The category and size texts last chosen in the form; "" until a choice is made.
std::string& chosenCategory();
std::string& chosenSize();

// The choice texts of the form's two lists, in index order; they become the new item's
// category and size.
inline constexpr std::array<std::string_view, 5> kCategoryChoices = {"Shirt", "Pants", "Skirt",
                                                                     "Shorts", "Dress"};
inline constexpr std::array<std::string_view, 5> kSizeChoices = {"XS", "S", "M", "L", "XL"};

// What the form does when it loads: no category or size chosen yet.
void clearFormChoices();

// The lists' handlers: store the text at that index, print it and return it. An index outside
// the list changes nothing and returns nothing.
std::optional<std::string> chooseCategory(std::size_t index);
std::optional<std::string> chooseSize(std::size_t index);

// Back to the values of a fresh process (tests run several flows in one process).
void resetAddItemState();

}  // namespace closet
