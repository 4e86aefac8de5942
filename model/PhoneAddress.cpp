#include "model/PhoneAddress.h"

namespace model {

std::optional<std::string>& phoneAddress() {
    static std::optional<std::string> address;
    return address;
}

}  // namespace model
