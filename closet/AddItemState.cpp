/*
 * Holds the add-item flow's state in function-local statics, handed out by reference so that all
 * callers read and write the same values. chooseCategory and chooseSize both go through choose,
 * each with its own list and target string.
 */
#include "closet/AddItemState.h"

#include <span>

#include "platform/foundation/Console.h"

namespace closet {
namespace {

// The index is checked before chosen is touched: with five sizes, index 4 stores "XL", while 5 is
// refused and the earlier choice stays.
std::optional<std::string> choose(std::span<const std::string_view> choices, std::size_t index,
                                  std::string& chosen) {
    if (index >= choices.size()) return std::nullopt;
    chosen = std::string(choices[index]);
    platform::print(chosen);
    return chosen;
}

}  // namespace

bool& fromCamera() {
    static bool value = false;
    return value;
}

std::optional<std::int64_t>& itemToEdit() {
    static std::optional<std::int64_t> value;
    return value;
}

std::string& chosenCategory() {
    static std::string value;
    return value;
}

std::string& chosenSize() {
    static std::string value;
    return value;
}

// Leaves itemToEdit alone on purpose of order: the form calls this while loading, before it has
// taken the id.
void clearFormChoices() {
    chosenCategory().clear();
    chosenSize().clear();
}

std::optional<std::string> chooseCategory(std::size_t index) {
    return choose(kCategoryChoices, index, chosenCategory());
}

std::optional<std::string> chooseSize(std::size_t index) {
    return choose(kSizeChoices, index, chosenSize());
}

std::function<void(platform::UIImagePtr)>& cameraPhotoTaker() {
    static std::function<void(platform::UIImagePtr)> taker;
    return taker;
}

void resetAddItemState() {
    fromCamera() = false;
    // Assigning nullptr empties the function and releases whatever the callback had captured.
    cameraPhotoTaker() = nullptr;
    itemToEdit().reset();
    clearFormChoices();
}

}  // namespace closet
