#pragma once

// The versions of the document and of the photos that the crash drill's saver writes, as pure
// functions of the starting document and the version number, so the drill can tell exactly
// what a file must hold after any kill.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Records.h"
#include "platform/ImageCodec.h"

namespace crash {

inline constexpr std::string_view kVersionPrefix = "version-";
inline constexpr int kPhotoSlots = 3;
inline constexpr int kPhotoShades = 251;

// The version a document carries in its first user's profPic; 0 for the starting document.
inline std::optional<std::int64_t> versionOf(const std::vector<model::a_User>& users) {
    if (users.size() < 2) return std::nullopt;
    const std::string& marker = users[0].profPic;
    if (!marker.starts_with(kVersionPrefix)) return 0;
    try {
        return std::stoll(marker.substr(kVersionPrefix.size()));
    } catch (...) {
        return std::nullopt;
    }
}

// Version `version` of the document: the starting users with the marker set and, for every
// version v from 1 on, the price of the second user's closet item v mod N set to v.
inline void applyVersion(std::vector<model::a_User>& users, std::int64_t version) {
    users[0].profPic = std::string(kVersionPrefix) + std::to_string(version);
    auto& closet = users[1].closet;
    if (closet.empty()) return;
    closet[static_cast<std::size_t>(version) % closet.size()].price = static_cast<double>(version);
}

inline std::vector<model::a_User> documentAt(std::vector<model::a_User> start, std::int64_t version) {
    for (std::int64_t v = 1; v <= version; ++v) applyVersion(start, v);
    if (version == 0) start[0].profPic = std::string(kVersionPrefix) + "0";
    return start;
}

// The photo a version saves: slot version mod kPhotoSlots, one shade of grey per version.
inline int photoSlotOf(std::int64_t version) { return static_cast<int>(version % kPhotoSlots); }

// The pixels of one shade: a pattern, not a flat colour, so the JPEG file is large enough to
// be caught in the middle of its write.
inline std::shared_ptr<const platform::PixelImage> photoPixels(int shade) {
    auto pixels = std::make_shared<platform::PixelImage>();
    pixels->width = 320;
    pixels->height = 240;
    pixels->rgba.resize(std::size_t(pixels->width) * std::size_t(pixels->height) * 4);
    for (std::size_t i = 0; i < pixels->rgba.size(); ++i) {
        pixels->rgba[i] = static_cast<std::uint8_t>((i % 4 == 3) ? 255 : (shade + i * 7 / 13) & 0xff);
    }
    return pixels;
}

// The file the image store writes for a shade (it encodes at quality 1.0).
inline std::string photoFileBytes(int shade) {
    auto jpeg = platform::encodeJpeg(*photoPixels(shade), 1.0);
    return jpeg ? std::string(jpeg->begin(), jpeg->end()) : std::string();
}

inline int photoShadeOf(std::int64_t version) { return static_cast<int>(version % kPhotoShades); }

}  // namespace crash
