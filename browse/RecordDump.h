#pragma once

#include <string>

#include "model/Records.h"

namespace browse {

// Debug dumps of the records, one line per record: quoted texts are escaped so a name with a
// quote or a line break still stays on its line.
std::string describeItem(const model::Item& item);
std::string describeUserHeader(const model::a_User& user);

// Prints the user's line, then one indented line per borrowed item and per closet item.
void printUser(const model::a_User& user);

}  // namespace browse
