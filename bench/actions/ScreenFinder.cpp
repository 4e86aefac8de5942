/*
 * Looks up nodes and alert actions in a parsed render answer without changing it. Each public
 * function first goes through tree(), which replaces a missing or malformed tree with an empty
 * object, so the lookups then report nothing found.
 */
#include "ScreenFinder.h"

namespace actionsbench {
namespace {

using nlohmann::json;

// Depth-first, with a parent tested before its children. A hidden node ends the search of its
// whole branch, so a visible child beneath it is not found. A negative index accepts any
// outletIndex.
std::optional<std::uint64_t> search(const json& node, std::string_view key, std::string_view value, int index) {
    if (!node.is_object() || node.value("hidden", false)) return std::nullopt;
    const auto member = node.find(key);
    if (member != node.end() && member->is_string() && member->get<std::string_view>() == value &&
        (index < 0 || node.value("outletIndex", -1) == index)) {
        return node.value("id", std::uint64_t{0});
    }
    if (const auto children = node.find("children"); children != node.end() && children->is_array()) {
        for (const json& child : *children) {
            if (auto found = search(child, key, value, index)) return found;
        }
    }
    return std::nullopt;
}

const json& tree(const json& render) {
    // Static, so the returned reference outlives the call; otherwise the reference points into
    // render, which must outlive its use.
    static const json empty = json::object();
    const auto found = render.find("tree");
    return found != render.end() && found->is_object() ? *found : empty;
}

}  // namespace

std::optional<std::uint64_t> findNode(const json& render, std::string_view key, std::string_view value, int index) {
    const json& t = tree(render);
    const auto window = t.find("window");
    if (window == t.end()) return std::nullopt;
    return search(*window, key, value, index);
}

bool hasAlert(const json& render) { return tree(render).contains("alert"); }
std::optional<int> alertActionIndex(const json& render, std::string_view title) {
    const json& t = tree(render);
    const auto alert = t.find("alert");
    if (alert == t.end() || !alert->contains("actions") || !(*alert)["actions"].is_array()) return std::nullopt;
    const json& actions = (*alert)["actions"];
    for (std::size_t i = 0; i < actions.size(); ++i) {
        // The result is the position in the array: with titles "Cancel" and "OK", asking for "OK"
        // gives 1. With duplicates the first wins.
        if (actions[i].value("title", "") == title) return static_cast<int>(i);
    }
    return std::nullopt;
}

bool hasDropDown(const json& render) { return tree(render).contains("dropDown"); }

}  // namespace actionsbench
