/*
 * Converts raw JSON values into the numbers, geometry, colours, fonts and images that view
 * properties take. Each reader checks the form of its value first and calls fail(), which throws,
 * so a caller never receives a half-read result. The compound readers are built on number() and
 * text() and inherit their checks. The key passed in serves only to locate the fault in the
 * message.
 */
#include "platform/storyboard/StoryboardContext.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <map>

#include "platform/foundation/Console.h"

namespace platform {
namespace {

// Shortens a value for a fault message to at most 40 characters: 41 characters become the first 37
// plus three dots.
std::string describe(const nlohmann::json& value) {
    std::string text = value.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// Returns -1 for anything but a hexadecimal digit, which color() tests before using the value; 'b'
// gives 1 + 10 = 11.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Integers and fractions are both accepted. The finite check keeps NaN and infinity out of every
// reader that builds on this one.
double StoryboardBuildContext::number(const nlohmann::json& value, std::string_view key) const {
    if (!value.is_number()) fail(key, "expected a number, got " + describe(value));
    const double result = value.get<double>();
    if (!std::isfinite(result)) fail(key, "expected a finite number");
    return result;
}

bool StoryboardBuildContext::boolean(const nlohmann::json& value, std::string_view key) const {
    if (!value.is_boolean()) fail(key, "expected true or false, got " + describe(value));
    return value.get<bool>();
}

std::string StoryboardBuildContext::text(const nlohmann::json& value, std::string_view key) const {
    if (!value.is_string()) fail(key, "expected a text, got " + describe(value));
    return value.get<std::string>();
}

// 3.0 is accepted as 3, while 3.5 fails. The range must be tested before the cast, because
// converting a double that does not fit an int is undefined behaviour.
int StoryboardBuildContext::integer(const nlohmann::json& value, std::string_view key) const {
    const double result = number(value, key);
    if (result != std::floor(result) || result < std::numeric_limits<int>::min() ||
        result > std::numeric_limits<int>::max()) {
        fail(key, "expected a whole number, got " + describe(value));
    }
    return static_cast<int>(result);
}

// Unlike rect(), this lets negative values through. Braced initialisation evaluates from left to
// right, so the first faulty element is the one reported.
CGSize StoryboardBuildContext::size(const nlohmann::json& value, std::string_view key) const {
    if (!value.is_array() || value.size() != 2) fail(key, "expected [width, height], got " + describe(value));
    return {number(value[0], key), number(value[1], key)};
}

CGPoint StoryboardBuildContext::point(const nlohmann::json& value, std::string_view key) const {
    if (!value.is_array() || value.size() != 2) fail(key, "expected [x, y], got " + describe(value));
    return {number(value[0], key), number(value[1], key)};
}

CGRect StoryboardBuildContext::rect(const nlohmann::json& value, std::string_view key) const {
    if (!value.is_array() || value.size() != 4) fail(key, "expected [x, y, width, height], got " + describe(value));
    CGRect result{number(value[0], key), number(value[1], key), number(value[2], key), number(value[3], key)};
    if (result.width() < 0 || result.height() < 0) fail(key, "a frame cannot have a negative size");
    return result;
}

// The order is top, left, bottom, right, not clockwise as in CSS. Negative insets are allowed.
UIEdgeInsets StoryboardBuildContext::insets(const nlohmann::json& value, std::string_view key) const {
    if (!value.is_array() || value.size() != 4) fail(key, "expected [top, left, bottom, right], got " + describe(value));
    return {number(value[0], key), number(value[1], key), number(value[2], key), number(value[3], key)};
}

// Accepts a hex string, a colour name or an object of components. A string starting with # is
// never looked up as a name.
UIColorPtr StoryboardBuildContext::color(const nlohmann::json& value, std::string_view key) const {
    if (value.is_string()) {
        const std::string name = value.get<std::string>();
        if (!name.empty() && name[0] == '#') {
            // The length is 1 for the # plus three or four pairs of digits. Being odd, it also
            // guarantees that the loop below can read i + 1.
            if (name.size() != 7 && name.size() != 9) fail(key, "expected #RRGGBB or #RRGGBBAA, got \"" + name + "\"");
            // Alpha starts at 1 and is overwritten only by a fourth pair. For "#FF8000" the
            // channels become 1, 128 / 255 = about 0.502, 0 and 1.
            double channels[4] = {0, 0, 0, 1};
            for (std::size_t i = 1, c = 0; i < name.size(); i += 2, ++c) {
                const int high = hexDigit(name[i]), low = hexDigit(name[i + 1]);
                if (high < 0 || low < 0) fail(key, "\"" + name + "\" is not a hexadecimal colour");
                channels[c] = (high * 16 + low) / 255.0;
            }
            return UIColor::colorWithRed(channels[0], channels[1], channels[2], channels[3]);
        }
        // The table holds functions rather than colours, so a colour is requested only when its
        // name is used.
        static const std::map<std::string, UIColorPtr (*)()> named = {
            {"black", &UIColor::blackColor},   {"white", &UIColor::whiteColor},
            {"blue", &UIColor::blueColor},     {"clear", &UIColor::clearColor},
            {"gray", &UIColor::grayColor},     {"lightGray", &UIColor::lightGrayColor},
            {"darkGray", &UIColor::darkGrayColor}, {"red", &UIColor::redColor},
        };
        auto found = named.find(name);
        if (found == named.end()) fail(key, "unknown colour name \"" + name + "\"");
        return found->second();
    }
    if (value.is_object()) {
        // A missing component takes the fallback; one that is present must lie between 0 and 1, so
        // values on a 0 to 255 scale fail.
        auto component = [&](const char* name, double fallback) {
            auto found = value.find(name);
            if (found == value.end()) return fallback;
            const double v = number(*found, key);
            if (v < 0 || v > 1) fail(key, std::string(name) + " must be between 0 and 1");
            return v;
        };
        // Unknown members are refused before any component is read; otherwise a misspelt name
        // would silently give the fallback.
        for (auto& [member, unused] : value.items()) {
            (void)unused;
            static const char* known[] = {"hue", "saturation", "brightness", "red", "green", "blue", "alpha"};
            bool ok = false;
            for (const char* k : known) ok = ok || member == k;
            if (!ok) fail(key, "unknown colour component \"" + member + "\"");
        }
        // The presence of "hue" alone selects the colour model, and the components of the other
        // model are then not read.
        if (value.contains("hue")) {
            return UIColor::initWithHue(component("hue", 0), component("saturation", 0),
                                        component("brightness", 0), component("alpha", 1));
        }
        return UIColor::colorWithRed(component("red", 0), component("green", 0), component("blue", 0),
                                     component("alpha", 1));
    }
    fail(key, "expected a colour (\"#RRGGBB\", a name or {hue, saturation, brightness}), got " + describe(value));
}

// "system" takes precedence: when it is present, "name" and "size" are not looked at. An unknown
// font name is a failure, unlike an unknown image name.
UIFontPtr StoryboardBuildContext::font(const nlohmann::json& value, std::string_view key) const {
    if (!value.is_object()) fail(key, "expected {\"name\": ..., \"size\": ...} or {\"system\": size}");
    if (auto system = value.find("system"); system != value.end()) {
        const double size = number(*system, key);
        if (!(size > 0)) fail(key, "a font size must be positive");
        return UIFont::systemFontOfSize(size);
    }
    if (!value.contains("name") || !value.contains("size")) fail(key, "a font needs a name and a size");
    const std::string name = text(value["name"], key);
    const double size = number(value["size"], key);
    if (!(size > 0)) fail(key, "a font size must be positive");
    auto font = UIFont::fontWithName(name, size);
    if (!font) fail(key, "no font named \"" + name + "\" in the font index");
    return font;
}

// The result may be null, so appliers must cope with a missing image. A value that is not a string
// still fails in text().
UIImagePtr StoryboardBuildContext::image(const nlohmann::json& value, std::string_view key) const {
    const std::string name = text(value, key);
    auto image = UIImage::imageNamed(name);
    if (!image && !isDryRun()) print("Storyboard: no image named \"" + name + "\" in the asset catalogue");
    return image;
}

}  // namespace platform
