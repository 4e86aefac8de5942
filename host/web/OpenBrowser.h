#pragma once

// Opening the printed address in the desktop's own browser, as a local notebook server does.

#include <string>
#include <string_view>

namespace host::web {

// A desktop session is there when X11 or Wayland names its display. Without one (a server, a
// terminal over ssh, the tests) the address is only printed.
bool hasDisplay(const char* x11Display, const char* waylandDisplay);

// Hands `address` to xdg-open without waiting for it, or for the browser it starts (some
// desktops keep xdg-open running as long as the browser runs); the browser never holds this
// process's terminal. False with the reason when xdg-open could not be started.
bool openInBrowser(const std::string& address, std::string& error);

}  // namespace host::web
