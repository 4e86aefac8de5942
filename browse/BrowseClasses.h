#pragma once

namespace browse {

// Registers the browse screens and cells under their storyboard class names.
void registerBrowseClasses();

}  // namespace browse
