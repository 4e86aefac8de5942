/*
 * Turns storyboard JSON into a StoryboardDocument in two passes and throws StoryboardError at the
 * first fault. The first pass walks the scene list, checks keys and value types, and records each
 * finished scene's position in the document's index maps. The second pass runs once all scenes are
 * indexed, because the initial scene, segue destinations and root scenes may name a scene that
 * comes later in the list. Text values are read through textMember, and faults are worded by fail.
 */
#include "platform/storyboard/StoryboardDocument.h"

#include <set>

#include "platform/storyboard/StoryboardContext.h"

namespace platform {
namespace {

using json = nlohmann::json;

// An empty scene or key is left out of the message, so document-level and scene-level faults share
// one form. For example, storyboard "Main", scene "home", key "class" and problem "missing" give:
// Storyboard "Main": scene "home": key "class": missing.
[[noreturn]] void fail(const std::string& storyboard, const std::string& scene, const std::string& key,
                       const std::string& problem) {
    std::string message = "Storyboard \"" + storyboard + "\"";
    if (!scene.empty()) message += ": scene \"" + scene + "\"";
    if (!key.empty()) message += ": key \"" + key + "\"";
    throw StoryboardError(message + ": " + problem);
}

// An optional member that is absent and one given as "" both come back empty, so callers cannot
// tell them apart. A required member must be present but may still be "", which is why the scene
// id gets its own test for emptiness.
std::string textMember(const json& object, const char* key, const std::string& storyboard,
                       const std::string& scene, bool required) {
    auto found = object.find(key);
    if (found == object.end()) {
        if (required) fail(storyboard, scene, key, "missing");
        return {};
    }
    // A JSON null is not a text either, so an optional key must be left out rather than set to
    // null.
    if (!found->is_string()) fail(storyboard, scene, key, "expected a text");
    return found->get<std::string>();
}

}  // namespace

std::shared_ptr<StoryboardDocument> parseStoryboard(const std::string& text, const std::string& name,
                                                    const std::filesystem::path& file) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& error) {
        fail(name, "", "", std::string("malformed JSON: ") + error.what());
    }
    if (!root.is_object()) fail(name, "", "", "the document must be a JSON object");
    // "comment" is accepted at each level and its value is never looked at, so it may hold any
    // JSON.
    static const std::set<std::string> topKeys = {"initialScene", "scenes", "comment"};
    for (auto& [key, unused] : root.items()) {
        (void)unused;
        // Rejecting unknown keys makes a misspelt optional key fail here instead of quietly having
        // no effect.
        if (!topKeys.count(key)) fail(name, "", key, "unknown key");
    }

    auto document = std::make_shared<StoryboardDocument>();
    document->name = name;
    document->file = file;
    auto scenes = root.find("scenes");
    if (scenes == root.end() || !scenes->is_array()) fail(name, "", "scenes", "expected a list of scenes");

    static const std::set<std::string> sceneKeys = {"id", "storyboardIdentifier", "class", "title", "view",
                                                    "rootScene", "navigationBarHidden", "segues", "comment"};
    for (const auto& node : *scenes) {
        if (!node.is_object()) fail(name, "", "scenes", "each scene must be an object");
        StoryboardSceneSpec scene;
        // The id is read before the scene's other keys are checked, so that later messages can
        // name the scene.
        scene.id = textMember(node, "id", name, "", true);
        if (scene.id.empty()) fail(name, "", "id", "a scene id cannot be empty");
        for (auto& [key, unused] : node.items()) {
            (void)unused;
            if (!sceneKeys.count(key)) fail(name, scene.id, key, "unknown key");
        }
        scene.storyboardIdentifier = textMember(node, "storyboardIdentifier", name, scene.id, false);
        scene.className = textMember(node, "class", name, scene.id, true);
        scene.title = textMember(node, "title", name, scene.id, false);
        scene.rootScene = textMember(node, "rootScene", name, scene.id, false);
        if (auto hidden = node.find("navigationBarHidden"); hidden != node.end()) {
            if (!hidden->is_boolean()) fail(name, scene.id, "navigationBarHidden", "expected true or false");
            scene.navigationBarHidden = hidden->get<bool>();
        }
        if (auto view = node.find("view"); view != node.end()) {
            if (!view->is_object()) fail(name, scene.id, "view", "expected a view object");
            // Only the outer type is checked; the tree itself is copied as raw JSON. Without a
            // "view" key the member stays null, while an empty object counts as a view tree in the
            // navigation check below.
            scene.view = *view;
        }
        if (auto segues = node.find("segues"); segues != node.end()) {
            if (!segues->is_array()) fail(name, scene.id, "segues", "expected a list of segues");
            for (const auto& s : *segues) {
                if (!s.is_object()) fail(name, scene.id, "segues", "each segue must be an object");
                static const std::set<std::string> segueKeys = {"identifier", "cellPrototype", "destination", "kind", "comment"};
                for (auto& [key, unused] : s.items()) {
                    (void)unused;
                    if (!segueKeys.count(key)) fail(name, scene.id, "segues." + key, "unknown key");
                }
                StoryboardSegueEntry segue;
                segue.identifier = textMember(s, "identifier", name, scene.id, false);
                segue.cellPrototype = textMember(s, "cellPrototype", name, scene.id, false);
                segue.destination = textMember(s, "destination", name, scene.id, true);
                // Equal emptiness means that both were given or neither was. An identifier "open"
                // without a prototype compares false with true and passes.
                if (segue.identifier.empty() == segue.cellPrototype.empty()) {
                    fail(name, scene.id, "segues", "a segue needs exactly one of \"identifier\" and \"cellPrototype\"");
                }
                const std::string kind = textMember(s, "kind", name, scene.id, true);
                if (kind == "show") segue.kind = SegueKind::Show;
                else if (kind == "present") segue.kind = SegueKind::Present;
                else fail(name, scene.id, "kind", "expected \"show\" or \"present\", got \"" + kind + "\"");
                for (const auto& other : scene.segues) {
                    // Segues triggered by a prototype all have an empty identifier, so without the
                    // first test two of them would count as duplicates. Names need to be unique
                    // only within one scene.
                    if (!segue.identifier.empty() && other.identifier == segue.identifier) {
                        fail(name, scene.id, "segues", "two segues named \"" + segue.identifier + "\"");
                    }
                }
                scene.segues.push_back(std::move(segue));
            }
        }
        if (document->sceneById.count(scene.id)) fail(name, scene.id, "id", "two scenes with this id");
        if (!scene.storyboardIdentifier.empty()) {
            if (document->sceneByIdentifier.count(scene.storyboardIdentifier)) {
                fail(name, scene.id, "storyboardIdentifier",
                     "two scenes with the identifier \"" + scene.storyboardIdentifier + "\"");
            }
            // The current size is the position this scene takes when it is appended below, so both
            // maps must be filled before the push_back. That also keeps the id readable until the
            // scene is moved from.
            document->sceneByIdentifier[scene.storyboardIdentifier] = document->scenes.size();
        }
        document->sceneById[scene.id] = document->scenes.size();
        document->scenes.push_back(std::move(scene));
    }

    // This waits until after the loop because scene() looks ids up in sceneById. An empty scene
    // list also ends here, since no initial scene can be found in it.
    document->initialScene = textMember(root, "initialScene", name, "", false);
    if (document->initialScene.empty()) fail(name, "", "initialScene", "the storyboard has no initial scene");
    if (!document->scene(document->initialScene)) {
        fail(name, "", "initialScene", "no scene \"" + document->initialScene + "\"");
    }
    for (const auto& scene : document->scenes) {
        for (const auto& segue : scene.segues) {
            if (!document->scene(segue.destination)) {
                fail(name, scene.id, "destination", "no scene \"" + segue.destination + "\"");
            }
        }
        if (!scene.rootScene.empty()) {
            const StoryboardSceneSpec* root = document->scene(scene.rootScene);
            if (!root) fail(name, scene.id, "rootScene", "no scene \"" + scene.rootScene + "\"");
            // This also rules out a scene that names itself and longer cycles, since every scene
            // in a cycle has a rootScene. Code that builds a root scene by recursion therefore
            // goes only one level deep.
            if (!root->rootScene.empty()) {
                fail(name, scene.id, "rootScene", "the root scene cannot be a navigation controller");
            }
            if (!scene.view.is_null()) fail(name, scene.id, "view", "a navigation controller scene has no view tree");
        }
    }
    return document;
}

}  // namespace platform
