#pragma once

#include <cstdint>
#include <vector>

#include "model/Records.h"
#include "platform/graphics/UIImage.h"

namespace model {

// Process-wide values shared by the screens. Each is created on first use with its initial
// value and kept until the process ends. Everything runs on the main run loop, so none of
// them is locked; only their creation is thread-safe (function-local statics).
std::vector<a_User>& users();
a_User& currentUser();
std::int64_t& currentUserID();
std::vector<Item>& closetItems();
std::int64_t& selectedItemID();
platform::UIImagePtr& pickedImage();
std::int64_t& imageCounter();

// The record currentUser holds before any selection found the signed-in user.
a_User initialCurrentUser();

// Puts every value back to its initial value (tests run several apps in one process).
void resetAppState();

}  // namespace model
