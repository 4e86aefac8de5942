#pragma once

namespace news {

// Registers the news screen and its cell under their storyboard class names.
void registerNewsClasses();

}  // namespace news
