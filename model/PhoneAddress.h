#pragma once

#include <optional>
#include <string>

#include "platform/graphics/UIImage.h"

namespace model {

// The address a phone on the same network opens to join, when the app listens on the network
// (the host that serves the app sets it once it listens); nothing while only this computer can
// reach it. Created on first use, kept until the process ends.
std::optional<std::string>& phoneAddress();
// The QR code of that address as a picture, set beside it by the same host; null without one.
platform::UIImagePtr& phoneAddressCode();

}  // namespace model
