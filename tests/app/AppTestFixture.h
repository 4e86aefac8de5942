/*
 * Gives app tests a private, temporary copy of the app's surroundings and short builders for items
 * and users. SetUp points the app-wide bundle, documents directory and image catalogue at a new
 * temporary directory, resets the app's values and starts capturing console lines; TearDown undoes
 * this in an order that keeps the capture and the directory valid while in use. Tests then call
 * startWith to fill the model and use the line helpers to check what was printed. A derived
 * fixture that overrides SetUp must call this one first.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "model/AppState.h"
#include "model/Records.h"
#include "platform/graphics/AssetCatalog.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "shell/AppClasses.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace apptest {

namespace fs = std::filesystem;

// The fields not set here keep the defaults of model::Item, and tests adjust the result for their
// case. Id 7 gives the image name "item7".
inline model::Item makeItem(std::int64_t id, std::int64_t owner, std::string name) {
    model::Item item;
    item.item_id = id;
    item.name = std::move(name);
    item.owner = owner;
    item.image = "item" + std::to_string(id);
    item.color = "red";
    item.size = "M";
    item.price = 5.0;
    item.category = "dress";
    item.distance = model::kDefaultDistance;
    return item;
}

// The lists are stored as given: an item's owner is not matched against the user's id, so the
// caller keeps the two in step.
inline model::a_User makeUser(std::int64_t id, std::string name, std::vector<model::Item> closet = {},
                              std::vector<model::Item> borrowed = {}) {
    model::a_User user;
    user.user_ID = id;
    user.owner = std::move(name);
    user.profPic = "user" + std::to_string(id);
    user.distance = model::kDefaultDistance;
    user.closet = std::move(closet);
    user.borrowed = std::move(borrowed);
    return user;
}

// A fresh app for each test: its own bundle (with "search.json" and an image catalogue) and
// documents directory, initial app-wide values, and the console captured.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::make_unique<testsupport::TempDir>("app");
        fs::create_directories(bundle() / "Assets");
        fs::create_directories(documents());
        writeFile(searchDocument(), "[]");
        platform::NSBundle::setMainBundleDirectory(bundle());
        platform::NSFileManager::defaultManager().setDocumentsDirectory(documents());
        platform::AssetCatalog::shared().load(bundle() / "Assets");
        shell::resetAppValues();
        // The sink writes into this object's lines_. Neither SetUp nor TearDown empties that list,
        // so a test that calls both again keeps the earlier lines.
        console_ = std::make_unique<platform::ScopedConsoleSink>(
            [this](std::string_view line) { lines_.emplace_back(line); });
    }

    void TearDown() override {
        // Capturing ends first, so nothing printed by the reset is recorded; the directory goes
        // last.
        console_.reset();
        shell::resetAppValues();
        root_.reset();
    }

    // These paths need root_, so they may be used only between SetUp and TearDown.
    fs::path bundle() const { return *root_ / "Bundle"; }
    fs::path documents() const { return *root_ / "Documents"; }
    fs::path searchDocument() const { return bundle() / "search.json"; }

    static void writeFile(const fs::path& path, const std::string& text) { testsupport::writeText(path, text); }
    static std::string readFile(const fs::path& path) { return testsupport::readText(path); }

    // Puts catalogue pictures with these names into the bundle and re-indexes it.
    void addCatalogueImages(const std::vector<std::string>& names) {
        for (const auto& name : names) writeFile(bundle() / "Assets" / (name + ".png"), "png");
        platform::AssetCatalog::shared().load(bundle() / "Assets");
    }

    // Starts the app with these users, the signed-in one (123) selected when present.
    void startWith(std::vector<model::a_User> users) {
        model::users() = std::move(users);
        for (const auto& user : model::users()) {
            // The current user is a copy of the entry, so a later change to users() does not reach
            // it. If no id matches, the previous current user stays.
            if (user.user_ID == model::currentUserID()) model::currentUser() = user;
        }
    }

    const std::vector<std::string>& lines() const { return lines_; }
    // Matches a whole line exactly, not a part of one.
    bool printed(std::string_view line) const {
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }
    // The console lines that are among `wanted`, in printed order.
    std::vector<std::string> linesAmong(const std::vector<std::string>& wanted) const {
        // Repeated lines are kept, so comparing the result checks the count as well as the order.
        std::vector<std::string> found;
        for (const auto& line : lines_) {
            if (std::find(wanted.begin(), wanted.end(), line) != wanted.end()) found.push_back(line);
        }
        return found;
    }
    std::vector<std::string> saveProgressLines() const {
        return linesAmong({"DONE ENCODING", "array didn't work", "continuing", "tried to write", "oh no"});
    }

private:
    std::unique_ptr<testsupport::TempDir> root_;
    std::vector<std::string> lines_;
    // Declared last and so destroyed first, which stops the sink before the lines it writes to are
    // gone.
    std::unique_ptr<platform::ScopedConsoleSink> console_;
};

}  // namespace apptest
