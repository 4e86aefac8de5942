/*
 * Picks the next thing a random user would do from the screen as last rendered. An alert, a
 * drop-down or a picker is dealt with first; otherwise the shown part of the window is walked,
 * what it offers is sorted into lists, and one gesture is drawn by weight. The result is a list of
 * JSON events to send in order, two for typing and one for other gestures. All choices come from
 * the object's random source, so they follow from its state and the render.
 */
#include "EventChooser.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace loadtest {
namespace {

using nlohmann::json;

// Words people search for, one that matches nothing, and clearing the field.
constexpr std::array<const char*, 8> kTypedTexts{"shirt", "dress", "blue", "denim", "Skirt", "tee", "zzqx", ""};

// The events are built by a call, so only the gesture that wins makes further random draws.
struct Gesture {
    double weight;
    std::function<std::vector<json>()> events;
};

bool keptOut(const std::string& action) {
    return std::find(kKeptOutActions.begin(), kKeptOutActions.end(), action) != kKeptOutActions.end();
}

// A missing "hidden" or "alpha" counts as shown; only an alpha of exactly 0 hides a node.
bool isShown(const json& node) {
    return !node.value("hidden", false) && !(node.contains("alpha") && node["alpha"].is_number() && node["alpha"] == 0);
}

// What the screen offers, found by walking the shown part of the window.
struct ScreenOffers {
    std::vector<std::uint64_t> tabs;
    std::vector<std::uint64_t> buttons;
    std::vector<std::pair<std::uint64_t, int>> cells;  // list, row
    std::vector<std::pair<std::uint64_t, std::size_t>> segmented;  // view, segment count
    std::vector<std::uint64_t> textFields;
    std::vector<std::pair<std::uint64_t, double>> scrolls;  // view, content height
};

// A hidden node ends the walk for its whole subtree, so children of an invisible view are not
// offered.
void collect(const json& node, std::uint64_t parentId, ScreenOffers& offers) {
    if (!node.is_object() || !isShown(node)) return;
    const std::uint64_t id = node.value("id", std::uint64_t{0});
    const std::string action = node.value("action", "");
    const std::string kind = node.value("kind", "");
    // Kept apart from the chain below, so a node can be scrolled and also be offered as something
    // else.
    if (node.contains("scroll") && node["scroll"].is_object()) {
        const json& size = node["scroll"].value("contentSize", json::object());
        const json height = size.value("height", json(0.0));
        offers.scrolls.emplace_back(id, height.is_number() ? height.get<double>() : 0.0);
    }
    // A node lands in at most one of these lists, and the order decides which. A cell is recorded
    // under its parent's id with its row, because a tapCell event names the list and not the cell.
    if (node.contains("reuseIdentifier") && node.contains("row") && node["row"].is_number_integer()) {
        offers.cells.emplace_back(parentId, node["row"].get<int>());
    } else if (node.contains("segments") && node["segments"].is_array() && !node["segments"].empty()) {
        offers.segmented.emplace_back(id, node["segments"].size());
    } else if (kind == "searchBar" || kind == "textField") {
        offers.textFields.push_back(id);
    } else if (action == "didPressTab") {
        offers.tabs.push_back(id);
    } else if (!action.empty() && !keptOut(action) && node.value("enabled", true)) {
        offers.buttons.push_back(id);
    }
    if (node.contains("children")) {
        for (const auto& child : node["children"]) collect(child, id, offers);
    }
}

}  // namespace

std::vector<json> EventChooser::next(const json& render) {
    const json& tree = render.contains("tree") ? render["tree"] : json::object();

    if (tree.contains("alert")) {
        // Holds positions in the alert's full action list, as the event needs them. If the first
        // of three actions is kept out, allowed is {1, 2}, and a draw of 0 sends index 1.
        std::vector<std::size_t> allowed;
        const json& actions = tree["alert"].value("actions", json::array());
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const std::string title = actions[i].value("title", "");
            const bool keptOutTitle =
                std::find(kKeptOutAlertActions.begin(), kKeptOutAlertActions.end(), title) != kKeptOutAlertActions.end();
            if (!keptOutTitle && actions[i].value("enabled", true)) allowed.push_back(i);
        }
        // Now and then a person taps behind the alert (the app refuses it).
        if (!allowed.empty() && below(10) != 0) return {{{"type", "alertAction"}, {"index", allowed[below(allowed.size())]}}};
        return {{{"type", "back"}}};
    }
    // About one time in four the open drop-down is passed over and the choice goes on below, as it
    // does when the drop-down has no rows.
    if (tree.contains("dropDown") && below(4) != 0) {
        const std::size_t rows = tree["dropDown"].value("rows", json::array()).size();
        if (rows > 0) return {{{"type", "dropDownRow"}, {"row", below(rows)}}};
    }
    if (tree.contains("picker")) return {{{"type", "cancelPicker"}}};

    ScreenOffers offers;
    if (tree.contains("window")) collect(tree["window"], 0, offers);

    // The lambdas below capture offers and pick by reference, so the gestures must be used up
    // before this function returns.
    std::vector<Gesture> gestures;
    auto pick = [this](const auto& list) { return list[below(list.size())]; };
    if (!offers.tabs.empty()) {
        gestures.push_back({3, [&] { return std::vector<json>{{{"type", "tap"}, {"view", pick(offers.tabs)}}}; }});
    }
    if (!offers.buttons.empty()) {
        gestures.push_back({4, [&] { return std::vector<json>{{{"type", "tap"}, {"view", pick(offers.buttons)}}}; }});
    }
    if (!offers.cells.empty()) {
        gestures.push_back({5, [&] {
                                const auto [list, row] = pick(offers.cells);
                                return std::vector<json>{{{"type", "tapCell"}, {"view", list}, {"row", row}}};
                            }});
    }
    if (!offers.segmented.empty()) {
        gestures.push_back({2, [&] {
                                const auto [view, count] = pick(offers.segmented);
                                return std::vector<json>{{{"type", "segment"}, {"view", view}, {"index", below(count)}}};
                            }});
    }
    if (!offers.textFields.empty()) {
        gestures.push_back({2, [&] {
                                const std::uint64_t field = pick(offers.textFields);
                                const std::string finish = below(4) == 0 ? "endEditing" : "return";
                                // The typing has to come first: the second event finishes editing
                                // in the same field.
                                return std::vector<json>{
                                    {{"type", "typeText"}, {"view", field}, {"text", kTypedTexts[below(kTypedTexts.size())]}},
                                    {{"type", finish}, {"view", field}}};
                            }});
    }
    if (!offers.scrolls.empty()) {
        gestures.push_back({2, [&] {
                                const auto [view, height] = offers.scrolls[below(offers.scrolls.size())];
                                // The lower bound of 1 keeps the range from being empty when the
                                // height is 0 or unknown, which gives y = 0. A height of 250.7 is
                                // cut to 250, so y ends up at 249 at most.
                                const auto y = static_cast<std::int64_t>(below(static_cast<std::size_t>(std::max(height, 1.0))));
                                return std::vector<json>{{{"type", "scroll"}, {"view", view}, {"x", 0}, {"y", y}}};
                            }});
    }
    // Added whatever the screen shows, so the list is not empty and the total weight is at least
    // 1.
    gestures.push_back({1, [] { return std::vector<json>{{{"type", "back"}}}; }});

    double total = 0;
    for (const auto& gesture : gestures) total += gesture.weight;
    // With every kind on offer the total is 19. A draw of 6.5 is past the tabs' 3, leaving 3.5,
    // which is under the buttons' 4, so a button is tapped.
    double at = std::uniform_real_distribution<double>(0, total)(random_);
    for (const auto& gesture : gestures) {
        if (at < gesture.weight) return gesture.events();
        at -= gesture.weight;
    }
    // Reached only if rounding carries the draw past the last weight; going back is then the
    // answer.
    return gestures.back().events();
}

}  // namespace loadtest
