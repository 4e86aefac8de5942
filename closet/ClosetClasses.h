#pragma once

namespace closet {

// Registers the closet screens, the add-item flow and their cells under their storyboard class
// names.
void registerClosetClasses();

}  // namespace closet
