#pragma once

// Text widths with FreeType: unhinted advances plus pair kerning at a point size, cached per
// font file, size and text. One FreeType library behind a mutex (FreeType objects are not
// thread-safe). A font file that cannot be opened gives estimated widths (0.55 em per
// character) and one console line.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/graphics/Geometry.h"

namespace platform {

class FontMeasurer {
public:
    static FontMeasurer& shared();
    ~FontMeasurer();

    CGFloat width(const std::filesystem::path& file, CGFloat size, std::string_view text);
    CGFloat lineHeight(const std::filesystem::path& file, CGFloat size);

    // Decodes UTF-8; malformed bytes become U+FFFD (one per bad byte).
    static void decodeUtf8(std::string_view text, std::u32string& out);

private:
    FontMeasurer();
    struct Impl;
    Impl* impl_;
};

}  // namespace platform
