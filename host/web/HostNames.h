#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host::web {

// True for 127.0.0.0/8, ::1 and "localhost".
bool isLoopbackAddress(std::string_view address);

// True for 0.0.0.0 and :: (every interface).
bool isWildcardAddress(std::string_view address);

// How a browser writes an address in a URL's host: IPv6 in brackets, anything else as is.
std::string urlHost(std::string_view address);

// The host names a browser may use to reach a server listening on `listenAddress`: always the
// loopback names; the address itself; for a wildcard address, every address of this machine's
// network interfaces.
std::vector<std::string> allowedHostNames(std::string_view listenAddress);

}  // namespace host::web
