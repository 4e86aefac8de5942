#pragma once

#include <string>
#include <string_view>

namespace model {

// What a screen reader says for a picture of an item: "Photo of Denim cut-off shorts"; an item
// without a name is "Photo of an item". (A person's picture is named by the person's name.)
std::string itemPhotoLabel(std::string_view itemName);

}  // namespace model
