#pragma once

// The app's one entry, used by the program (through the browser host's Device), by the tests'
// devices and by the benchmarks: register the app's classes and hand control to
// UIApplicationMain with the application delegate.

namespace shell {

// Returns 0 when UIApplicationMain comes back after starting the app (the host then drives
// the main run loop), and UIApplicationMain's own non-zero code when the app could not start
// (no delegate class, no storyboard or no initial scene), so a host never mistakes a failed
// launch for a running app.
int appMain(int argc, char** argv);

}  // namespace shell
