#pragma once

// A storyboard file read into scenes (structure checked; classes are checked by the loader).

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/storyboard/UIStoryboardSegue.h"

namespace platform {

struct StoryboardSegueEntry {
    std::string identifier;     // empty for a segue triggered by a cell prototype
    std::string cellPrototype;  // the reuse identifier of the triggering prototype, or empty
    std::string destination;    // scene id
    SegueKind kind = SegueKind::Show;
};

struct StoryboardSceneSpec {
    std::string id;
    std::string storyboardIdentifier;
    std::string className;
    std::string title;
    nlohmann::json view;       // null: a plain view the size of the screen
    std::string rootScene;     // navigation controller scenes
    bool navigationBarHidden = false;
    std::vector<StoryboardSegueEntry> segues;
};

struct StoryboardDocument {
    std::string name;
    std::filesystem::path file;
    std::vector<StoryboardSceneSpec> scenes;
    std::map<std::string, std::size_t> sceneById;
    std::map<std::string, std::size_t> sceneByIdentifier;
    std::string initialScene;

    const StoryboardSceneSpec* scene(const std::string& id) const {
        auto found = sceneById.find(id);
        return found == sceneById.end() ? nullptr : &scenes[found->second];
    }
};

// Parses the JSON text of a storyboard; throws StoryboardError naming the storyboard, the
// scene and the key at the first fault.
std::shared_ptr<StoryboardDocument> parseStoryboard(const std::string& text, const std::string& name,
                                                    const std::filesystem::path& file);

}  // namespace platform
