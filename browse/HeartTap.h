#pragma once

#include <cstdint>

#include "platform/ui/UIViewController.h"

namespace browse {

// A heart tapped on `screen`: saves the item or forgets it; a save that cannot be written is
// told in an alert on that screen, and the list stays as it was.
void saveOrForgetFrom(platform::UIViewController& screen, std::int64_t itemId);

}  // namespace browse
