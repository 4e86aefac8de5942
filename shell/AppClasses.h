#pragma once

namespace shell {

// Registers every class the storyboard "Main" names: the shell's own screens and the
// application delegate, then the browse, closet and news screens and cells. Safe to call again.
void registerAppClasses();

// Puts every process-wide value of the app back to what a fresh process has: the app-wide
// values, the browse state, the add-item state, the choice lists of the browse screen and of
// the add-item form, and the lists' shared appearance. Tests and benchmarks run several apps in
// one process and call it before each.
void resetAppValues();

}  // namespace shell
