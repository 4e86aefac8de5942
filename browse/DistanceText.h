#pragma once

#include <string>
#include <string_view>

namespace browse {

// The distance text of a browse tile or the item detail screen. The catalogue may hold a bare
// number ("1.2") or, once the document has been written back, a text that already carries the
// unit ("1.2 mi"); the unit is shown once either way.
std::string withMilesSuffix(std::string_view distance);

}  // namespace browse
