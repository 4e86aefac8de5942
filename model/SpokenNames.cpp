/*
 * Builds the spoken picture label, with a fixed phrase for empty names.
 */
#include "model/SpokenNames.h"

namespace model {

std::string itemPhotoLabel(std::string_view itemName) {
    if (itemName.empty()) return "Photo of an item";
    return "Photo of " + std::string(itemName);
}

}  // namespace model
