/*
 * Keeps one process-wide address and its picture, handed out by reference for setting.
 */
#include "model/PhoneAddress.h"

namespace model {

std::optional<std::string>& phoneAddress() {
    static std::optional<std::string> address;
    return address;
}

platform::UIImagePtr& phoneAddressCode() {
    static platform::UIImagePtr code;
    return code;
}

}  // namespace model
