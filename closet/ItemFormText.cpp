/*
 * Formats a price as text, then cuts a bare zero fraction.
 */
#include "closet/ItemFormText.h"

#include "platform/foundation/NumberText.h"

namespace closet {

std::string priceFieldText(double price) {
    std::string text = platform::formatDouble(price);
    // "5.0" becomes "5", while "12.05" stays whole.
    if (text.size() > 2 && text.ends_with(".0")) text.resize(text.size() - 2);
    return text;
}

}  // namespace closet
