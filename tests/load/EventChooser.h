#pragma once

// What a person might do next on the screen a render shows: tap a button that does something,
// a cell of a list, a tab, a segment; type into a search or text field and press return;
// scroll a list; go back; answer an alert or an open drop-down list.
//
// Kept out, so that every event's effect depends only on the events before it: adding an item
// (it goes through the camera, whose capture runs on a timer, or the photo picker). Buttons
// with the actions in kKeptOutActions are never tapped, and the alert actions titled in
// kKeptOutAlertActions never chosen.

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <string_view>
#include <vector>

namespace loadtest {

inline constexpr std::array<std::string_view, 4> kKeptOutActions{"uploadItemButton", "showActionSheet",
                                                                  "clickedPhotoButton", "pressedExit"};
inline constexpr std::array<std::string_view, 2> kKeptOutAlertActions{"Camera", "Photo Library"};

class EventChooser {
public:
    explicit EventChooser(std::uint64_t seed) : random_(seed) {}

    // One gesture: the events to send one after another (typing is followed by return).
    // `render` is a screen as /api/render and event answers give it.
    std::vector<nlohmann::json> next(const nlohmann::json& render);

private:
    std::size_t below(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }

    std::mt19937_64 random_;
};

}  // namespace loadtest
