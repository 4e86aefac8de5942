/*
 * Gives the model tests short names for the shared test helpers, and builds filled-in items and
 * users so that a test states only the values it cares about.
 */
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/Records.h"
#include "tests/support/BundleTest.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

namespace model_test {

using TempDir = testsupport::TempDir;
using testsupport::ConsoleCapture;
using testsupport::readText;
using testsupport::writeText;
using testsupport::giveToUnprivilegedUser;
using testsupport::holdsForAnUnprivilegedUser;
using testsupport::kUnprivilegedGroup;
using testsupport::kUnprivilegedUser;

// The name follows the id, so item 5 is "Item 5". Fields not set here, such as borrowed, stay as
// Item initialises them.
inline model::Item makeItem(std::int64_t id, std::int64_t owner, double price = 4.5) {
    model::Item item;
    item.item_id = id;
    item.name = "Item " + std::to_string(id);
    item.owner = owner;
    item.image = "shirt1";
    item.color = "blue";
    item.size = "M";
    item.price = price;
    item.category = "shirt";
    item.distance = "0.8 mi";
    return item;
}

// The closet is taken as it is: the items' owner is not set to this id, so callers wanting a match
// pass it to makeItem.
inline model::a_User makeUser(std::int64_t id, std::string name, std::vector<model::Item> closet = {}) {
    model::a_User user;
    user.user_ID = id;
    user.profPic = "profile1";
    user.owner = std::move(name);
    user.distance = "0.5 mi";
    user.closet = std::move(closet);
    return user;
}

using BundleTest = testsupport::BundleTest;

}  // namespace model_test
