#pragma once

namespace shell {

// Registers every class the storyboard "Main" names: the shell's own screens and the
// application delegate, then the browse, closet and news screens and cells. Safe to call again.
void registerAppClasses();

}  // namespace shell
