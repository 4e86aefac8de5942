#pragma once

// A request target ("/path?a=1&b=x%20y") split into its decoded path and query parameters.

#include <map>
#include <string>
#include <string_view>

namespace host::web {

// %XX becomes its byte; a '%' not followed by two hex digits stays as it is. In a query, '+'
// is a space.
std::string percentDecode(std::string_view text, bool plusIsSpace);

void splitTarget(std::string_view target, std::string& path, std::multimap<std::string, std::string>& params);

}  // namespace host::web
