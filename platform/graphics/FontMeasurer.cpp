/*
 * Measures text by adding up glyph advances and kerning from FreeType, and remembers the results.
 * A width request builds a cache key and, on a miss, decodes the text to code points, finds the
 * face, sets its size and walks the glyphs. One mutex covers the library, the open faces and the
 * cached widths, since setting a size changes a face that other calls share.
 */
#include "platform/graphics/FontMeasurer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/foundation/Console.h"

namespace platform {
namespace {

// Beyond this many cached widths the cache starts again (it holds UI texts, not documents).
constexpr std::size_t kMaxCachedWidths = 20000;
constexpr double kFallbackEmPerCharacter = 0.55;

}  // namespace

// The methods here take no lock themselves; the caller must already hold the mutex.
struct FontMeasurer::Impl {
    std::mutex mutex;
    FT_Library library = nullptr;
    std::map<std::string, FT_Face> faces;  // null entry: the file could not be opened
    std::unordered_map<std::string, CGFloat> widths;

    FT_Face face(const std::filesystem::path& file) {
        const std::string key = file.string();
        auto found = faces.find(key);
        if (found != faces.end()) return found->second;
        FT_Face opened = nullptr;
        if (!library || file.empty() || FT_New_Face(library, key.c_str(), 0, &opened) != 0) {
            opened = nullptr;
            print("Fonts: cannot open font file '" + key + "'; text widths are estimated");
        }
        // A failed open is stored as null too, so the file is not tried again and the message
        // appears once per file.
        faces.emplace(key, opened);
        return opened;
    }

    bool setSize(FT_Face face, CGFloat size) {
        // FreeType takes sizes in 1/64 point, so 12.5 becomes 800; at 72 dpi one point is one
        // pixel.
        return FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64.0)), 72, 72) == 0;
    }
};

FontMeasurer& FontMeasurer::shared() {
    static FontMeasurer measurer;
    return measurer;
}

FontMeasurer::FontMeasurer() : impl_(new Impl) {
    if (FT_Init_FreeType(&impl_->library) != 0) impl_->library = nullptr;
}

FontMeasurer::~FontMeasurer() {
    // Faces go before the library, because FT_Done_FreeType also destroys the faces still open and
    // would leave these pointers dangling.
    for (auto& [key, face] : impl_->faces) {
        if (face) FT_Done_Face(face);
    }
    if (impl_->library) FT_Done_FreeType(impl_->library);
    delete impl_;
}

void FontMeasurer::decodeUtf8(std::string_view text, std::u32string& out) {
    out.clear();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = bytes[i];
        // The lead byte gives the length and the top bits of the value: C3 A9 starts as 3 and
        // becomes (3 << 6) | 0x29 = U+00E9. Length stays 0 for a byte that cannot start a
        // sequence.
        int length = 0;
        char32_t value = 0;
        if (lead < 0x80) { length = 1; value = lead; }
        else if ((lead & 0xE0) == 0xC0) { length = 2; value = lead & 0x1F; }
        else if ((lead & 0xF0) == 0xE0) { length = 3; value = lead & 0x0F; }
        else if ((lead & 0xF8) == 0xF0) { length = 4; value = lead & 0x07; }
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= n;
        for (int k = 1; valid && k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) valid = false;
            else value = (value << 6) | (bytes[i + k] & 0x3F);
        }
        // Smallest value allowed for each length; C0 80 decodes to 0, below 0x80, and is refused
        // as overlong.
        static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && (value < kMinimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))) {
            valid = false;
        }
        if (!valid) {
            out.push_back(U'\uFFFD');
            // Moving on by one byte, not by the claimed length, keeps a valid character that
            // follows a broken lead byte.
            ++i;
            continue;
        }
        out.push_back(value);
        i += static_cast<std::size_t>(length);
    }
}

CGFloat FontMeasurer::width(const std::filesystem::path& file, CGFloat size, std::string_view text) {
    if (text.empty() || !(size > 0)) return 0;
    std::string key = file.string();
    // Zero bytes keep the parts apart, so the digits of the size cannot run into a text that
    // starts with digits.
    key += '\0';
    key += std::to_string(size);
    key += '\0';
    key += text;
    std::lock_guard lock(impl_->mutex);
    if (auto cached = impl_->widths.find(key); cached != impl_->widths.end()) return cached->second;

    std::u32string codepoints;
    decodeUtf8(text, codepoints);
    CGFloat total = 0;
    FT_Face face = impl_->face(file);
    if (!face || !impl_->setSize(face, size)) {
        // Ten code points at size 16 give 10 * 16 * 0.55 = 88.
        total = static_cast<CGFloat>(codepoints.size()) * size * kFallbackEmPerCharacter;
    } else {
        const bool kerning = FT_HAS_KERNING(face);
        FT_UInt previous = 0;
        for (char32_t c : codepoints) {
            FT_UInt glyph = FT_Get_Char_Index(face, c);
            // Glyph 0 means the font lacks the character: it is not kerned with its neighbours,
            // but its placeholder's advance still counts below.
            if (kerning && previous && glyph) {
                FT_Vector delta;
                if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNFITTED, &delta) == 0) {
                    total += static_cast<CGFloat>(delta.x) / 64.0;
                }
            }
            if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
                // Linear advances are 16.16 fixed point while kerning is 26.6, hence the two
                // divisors.
                total += static_cast<CGFloat>(face->glyph->linearHoriAdvance) / 65536.0;
            }
            previous = glyph;
        }
    }
    if (impl_->widths.size() >= kMaxCachedWidths) impl_->widths.clear();
    impl_->widths.emplace(std::move(key), total);
    return total;
}

CGFloat FontMeasurer::lineHeight(const std::filesystem::path& file, CGFloat size) {
    if (!(size > 0)) return 0;
    std::lock_guard lock(impl_->mutex);
    FT_Face face = impl_->face(file);
    if (!face || face->units_per_EM == 0) return std::ceil(size * 1.2);
    // The descender is normally negative, so subtracting it adds the depth: 1900 and -500 in a
    // 2048 em give 1.171875, which at size 16 is 18.75, rounded up to 19.
    const double height = static_cast<double>(face->ascender - face->descender) / face->units_per_EM;
    return std::ceil(height * size);
}

}  // namespace platform
