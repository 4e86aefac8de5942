#pragma once

// Fonts by name from the bundle's font index (<bundle>/fonts/fonts.json), measured with
// FreeType.
//
// Decisions:
// - fontWithName returns nil for a name the index does not list. systemFontOfSize always gives a
//   font (the index's "system" file); when a font file cannot be read, widths fall back to an
//   estimate of 0.55 em per character and one console line says so (once per file).
// - Widths are the sum of unhinted advances plus pair kerning at the point size (1 pt = 1 px),
//   cached per font, size and text. Heights are the font's line height at the size.

#include <filesystem>
#include <optional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/Geometry.h"

namespace platform {

class UIFont;
using UIFontPtr = std::shared_ptr<const UIFont>;

class UIFont {
public:
    UIFont(std::string fontName, std::filesystem::path file, CGFloat pointSize)
        : fontName_(std::move(fontName)), file_(std::move(file)), pointSize_(pointSize) {}

    static UIFontPtr fontWithName(std::string_view name, CGFloat size);
    static UIFontPtr systemFontOfSize(CGFloat size);
    static constexpr std::string_view kSystemFontName = "System";

    const std::string& fontName() const { return fontName_; }
    CGFloat pointSize() const { return pointSize_; }
    const std::filesystem::path& file() const { return file_; }
    UIFontPtr fontWithSize(CGFloat size) const;

    // Width of one line of UTF-8 text at this font and size (invalid bytes count as U+FFFD).
    CGFloat widthOfText(std::string_view text) const;
    CGFloat lineHeight() const;
    CGSize sizeOfText(std::string_view text) const { return {widthOfText(text), lineHeight()}; }

    bool operator==(const UIFont& other) const {
        return fontName_ == other.fontName_ && pointSize_ == other.pointSize_;
    }

private:
    std::string fontName_;
    std::filesystem::path file_;
    CGFloat pointSize_;
};

// The font index: names to font files, read once from <bundle>/fonts/fonts.json:
//   {"fonts": {"Alike-Regular": "DejaVuSerif.ttf"}, "system": "DejaVuSans.ttf"}
// File names are plain names inside the fonts directory (never paths).
class FontCatalog {
public:
    static FontCatalog& shared();
    // Rebuilds the index from a fonts directory; false (with one console line) when its index
    // is missing or malformed, which leaves an empty index.
    bool load(const std::filesystem::path& fontsDirectory);
    std::optional<std::filesystem::path> fileForName(std::string_view name);
    std::filesystem::path systemFontFile();

private:
    void loadFromMainBundleIfNeeded();
    struct State;
    State& state();
};

}  // namespace platform
