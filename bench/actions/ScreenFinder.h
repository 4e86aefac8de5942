#pragma once

// Finds what a person would tap in a render answer ({"tree":{"window":..,"alert":..}}).

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace actionsbench {

// The id of the first shown node whose `key` member is the text `value` (and, when given,
// whose "outletIndex" is `index`).
std::optional<std::uint64_t> findNode(const nlohmann::json& render, std::string_view key, std::string_view value,
                                      int index = -1);

bool hasAlert(const nlohmann::json& render);
// The index of the shown alert's action with this title.
std::optional<int> alertActionIndex(const nlohmann::json& render, std::string_view title);
bool hasDropDown(const nlohmann::json& render);

}  // namespace actionsbench
