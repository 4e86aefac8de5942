#pragma once

// What the storyboard loader hands a view class's property applier while it builds a view.

#include <nlohmann/json_fwd.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"

namespace platform {

class UIResponder;
class UIViewController;

// A storyboard that cannot be loaded. The message names the storyboard, the scene, the view
// and the key. It never leaves the loader: UIStoryboard turns it into one console line.
class StoryboardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class StoryboardBuildContext {
public:
    virtual ~StoryboardBuildContext() = default;

    // Who outlets, actions and "owner" connections of the view being built go to: the scene's
    // controller, or the cell for the views of a cell prototype.
    virtual UIResponder* owner() const = 0;
    // The scene's controller (also inside cell prototypes).
    virtual UIViewController* sceneController() const = 0;
    // True while the loader checks a storyboard by building every scene once.
    virtual bool isDryRun() const = 0;

    // Throws a StoryboardError naming the scene, the view and the key.
    [[noreturn]] void fail(std::string_view key, const std::string& problem) const {
        throw StoryboardError(location(key) + problem);
    }
    // "Storyboard "Main": scene "closet": view UILabel "title": key "text": "
    virtual std::string location(std::string_view key) const = 0;

    // Readers that fail with a clear message when the value has the wrong form.
    double number(const nlohmann::json& value, std::string_view key) const;
    bool boolean(const nlohmann::json& value, std::string_view key) const;
    std::string text(const nlohmann::json& value, std::string_view key) const;
    int integer(const nlohmann::json& value, std::string_view key) const;
    CGSize size(const nlohmann::json& value, std::string_view key) const;       // [w, h]
    CGPoint point(const nlohmann::json& value, std::string_view key) const;     // [x, y]
    CGRect rect(const nlohmann::json& value, std::string_view key) const;       // [x, y, w, h]
    UIEdgeInsets insets(const nlohmann::json& value, std::string_view key) const;  // [t, l, b, r]
    UIColorPtr color(const nlohmann::json& value, std::string_view key) const;
    UIFontPtr font(const nlohmann::json& value, std::string_view key) const;
    // A catalogue image by name; a name the catalogue lacks gives nil (one console line
    // outside dry runs), as a missing picture is not a broken storyboard.
    UIImagePtr image(const nlohmann::json& value, std::string_view key) const;
};

}  // namespace platform
