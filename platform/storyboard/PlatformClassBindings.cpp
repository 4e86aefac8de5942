/*
 * Connects the basic views and controllers to the storyboard: it registers their factories and,
 * for most views, the closures that turn JSON values into setter calls. Each binding struct is
 * handed to registerWith, which builds the class record, lets the struct add its keys and then
 * stores the record. The closures run later, when a view's properties are applied, and read values
 * through the build context, which also takes the error reports. Controllers get no property keys,
 * since the binder accepts those for views only.
 */
#include "platform/storyboard/PlatformClassBindings.h"

#include <nlohmann/json.hpp>

#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"

namespace platform {
namespace {

using json = nlohmann::json;
using Context = StoryboardBuildContext;

// Names are matched exactly, so "Left" is an error rather than left alignment.
NSTextAlignment alignmentFrom(const json& value, Context& context, std::string_view key) {
    const std::string name = context.text(value, key);
    if (name == "left") return NSTextAlignmentLeft;
    if (name == "center") return NSTextAlignmentCenter;
    if (name == "right") return NSTextAlignmentRight;
    // Nothing is returned after this call, so fail() must not come back to its caller;
    // contentModeFrom relies on the same.
    context.fail(key, "expected \"left\", \"center\" or \"right\", got \"" + name + "\"");
}

int contentModeFrom(const json& value, Context& context, std::string_view key) {
    // A number is used as the mode itself, without a check against the names below, so a mode that
    // has no name here can still be given.
    if (value.is_number()) return context.integer(value, key);
    const std::string name = context.text(value, key);
    if (name == "scaleToFill") return UIViewContentModeScaleToFill;
    if (name == "scaleAspectFit") return UIViewContentModeScaleAspectFit;
    if (name == "scaleAspectFill") return UIViewContentModeScaleAspectFill;
    if (name == "center") return UIViewContentModeCenter;
    context.fail(key, "unknown content mode \"" + name + "\"");
}

// "delegate": "owner" connects the scene's owner, which must implement the interface.
template <class Delegate>
Delegate* ownerAs(const json& value, Context& context, std::string_view key, const char* interface) {
    // Checked before the cast, so a wrong target name is reported as such and not as a missing
    // interface.
    if (context.text(value, key) != "owner") context.fail(key, "the only connection target is \"owner\"");
    auto* delegate = dynamic_cast<Delegate*>(context.owner());
    if (!delegate) context.fail(key, std::string("the owner does not implement ") + interface);
    return delegate;
}

// Keys for labels. Text fields and buttons bind "font" on their own, because an applier runs only
// for views that cast to the class it was bound for.
struct LabelBinding {
    static void bind(ClassBinder<UILabel>& b) {
        b.property("text", [](UILabel& v, const json& j, Context& c) { v.setText(c.text(j, "text")); });
        b.property("font", [](UILabel& v, const json& j, Context& c) { v.setFont(c.font(j, "font")); });
        b.property("textColor", [](UILabel& v, const json& j, Context& c) { v.setTextColor(c.color(j, "textColor")); });
        b.property("textAlignment", [](UILabel& v, const json& j, Context& c) {
            v.setTextAlignment(alignmentFrom(j, c, "textAlignment"));
        });
        b.property("numberOfLines", [](UILabel& v, const json& j, Context& c) {
            v.setNumberOfLines(c.integer(j, "numberOfLines"));
        });
    }
};

struct ImageViewBinding {
    static void bind(ClassBinder<UIImageView>& b) {
        b.property("image", [](UIImageView& v, const json& j, Context& c) { v.setImage(c.image(j, "image")); });
        // UIButton binds the same key for its inner image view; the two entries stay apart in the
        // registry because they are filed under different class names.
        b.property("contentMode", [](UIImageView& v, const json& j, Context& c) {
            v.setContentMode(contentModeFrom(j, c, "contentMode"));
        });
    }
};

// Bound on the base class, so one pair of entries serves every view that casts to UIControl, app
// subclasses included.
struct ControlBinding {
    static void bind(ClassBinder<UIControl>& b) {
        b.property("enabled", [](UIControl& v, const json& j, Context& c) { v.setEnabled(c.boolean(j, "enabled")); });
        b.property("selected", [](UIControl& v, const json& j, Context& c) { v.setSelected(c.boolean(j, "selected")); });
    }
};

// The plain keys set the normal state and the "selected..." keys the selected state, so "title"
// and "selectedTitle" can be given independently. Font, content mode and insets are not tied to a
// state.
struct ButtonBinding {
    static void bind(ClassBinder<UIButton>& b) {
        b.property("title", [](UIButton& v, const json& j, Context& c) {
            v.setTitle(c.text(j, "title"), UIControlStateNormal);
        });
        b.property("selectedTitle", [](UIButton& v, const json& j, Context& c) {
            v.setTitle(c.text(j, "selectedTitle"), UIControlStateSelected);
        });
        b.property("titleColor", [](UIButton& v, const json& j, Context& c) {
            v.setTitleColor(c.color(j, "titleColor"), UIControlStateNormal);
        });
        b.property("selectedTitleColor", [](UIButton& v, const json& j, Context& c) {
            v.setTitleColor(c.color(j, "selectedTitleColor"), UIControlStateSelected);
        });
        b.property("image", [](UIButton& v, const json& j, Context& c) {
            v.setImage(c.image(j, "image"), UIControlStateNormal);
        });
        b.property("selectedImage", [](UIButton& v, const json& j, Context& c) {
            v.setImage(c.image(j, "selectedImage"), UIControlStateSelected);
        });
        // Goes straight to the title label, so one font serves the titles of both states.
        b.property("font", [](UIButton& v, const json& j, Context& c) { v.titleLabel()->setFont(c.font(j, "font")); });
        // Applies to the button's inner image view, not to the button itself.
        b.property("contentMode", [](UIButton& v, const json& j, Context& c) {
            v.imageView()->setContentMode(contentModeFrom(j, c, "contentMode"));
        });
        b.property("imageEdgeInsets", [](UIButton& v, const json& j, Context& c) {
            v.setImageEdgeInsets(c.insets(j, "imageEdgeInsets"));
        });
        b.property("contentEdgeInsets", [](UIButton& v, const json& j, Context& c) {
            v.setContentEdgeInsets(c.insets(j, "contentEdgeInsets"));
        });
    }
};

// Keys for every view that casts to UITextField. A subclass that binds one of them again after
// this registration gets its own applier first in the lookup.
struct TextFieldBinding {
    static void bind(ClassBinder<UITextField>& b) {
        b.property("text", [](UITextField& v, const json& j, Context& c) { v.setText(c.text(j, "text")); });
        b.property("placeholder", [](UITextField& v, const json& j, Context& c) {
            v.setPlaceholder(c.text(j, "placeholder"));
        });
        b.property("font", [](UITextField& v, const json& j, Context& c) { v.setFont(c.font(j, "font")); });
        b.property("textColor", [](UITextField& v, const json& j, Context& c) {
            v.setTextColor(c.color(j, "textColor"));
        });
        b.property("textAlignment", [](UITextField& v, const json& j, Context& c) {
            v.setTextAlignment(alignmentFrom(j, c, "textAlignment"));
        });
        b.property("keyboardType", [](UITextField& v, const json& j, Context& c) {
            const std::string name = c.text(j, "keyboardType");
            if (name == "default") v.setKeyboardType(UIKeyboardTypeDefault);
            else if (name == "decimalPad") v.setKeyboardType(UIKeyboardTypeDecimalPad);
            else if (name == "emailAddress") v.setKeyboardType(UIKeyboardTypeEmailAddress);
            else c.fail("keyboardType", "expected \"default\", \"decimalPad\" or \"emailAddress\", got \"" + name + "\"");
        });
        b.property("secureTextEntry", [](UITextField& v, const json& j, Context& c) {
            v.setSecureTextEntry(c.boolean(j, "secureTextEntry"));
        });
        b.property("delegate", [](UITextField& v, const json& j, Context& c) {
            v.setDelegate(ownerAs<UITextFieldDelegate>(j, c, "delegate", "UITextFieldDelegate"));
        });
    }
};

// The search bar binds its own text, placeholder and delegate; its delegate has to implement
// UISearchBarDelegate, not the text field's interface.
struct SearchBarBinding {
    static void bind(ClassBinder<UISearchBar>& b) {
        b.property("text", [](UISearchBar& v, const json& j, Context& c) { v.setText(c.text(j, "text")); });
        b.property("placeholder", [](UISearchBar& v, const json& j, Context& c) {
            v.setPlaceholder(c.text(j, "placeholder"));
        });
        b.property("delegate", [](UISearchBar& v, const json& j, Context& c) {
            v.setDelegate(ownerAs<UISearchBarDelegate>(j, c, "delegate", "UISearchBarDelegate"));
        });
    }
};

// The two keys depend on each other: the index is checked against the segments the control has at
// that moment, so "segments" has to be applied before an index that refers to the new list.
struct SegmentedBinding {
    static void bind(ClassBinder<UISegmentedControl>& b) {
        b.property("segments", [](UISegmentedControl& v, const json& j, Context& c) {
            if (!j.is_array()) c.fail("segments", "expected a list of titles");
            // Read before the segments are removed and set again after the new ones are in, so
            // replacing the titles keeps the selected index.
            const int selected = v.selectedSegmentIndex();
            v.removeAllSegments();
            // Inserting at the current count appends: the first title goes in at 0, the second at
            // 1, which keeps the list's order.
            for (const auto& title : j) v.insertSegmentWithTitle(c.text(title, "segments"), v.numberOfSegments());
            v.setSelectedSegmentIndex(selected);
        });
        b.property("selectedSegmentIndex", [](UISegmentedControl& v, const json& j, Context& c) {
            const int index = c.integer(j, "selectedSegmentIndex");
            // UISegmentedControlNoSegment itself passes and means no selection. With three
            // segments, 0 to 2 are valid as well and 3 is refused.
            if (index < UISegmentedControlNoSegment || index >= v.numberOfSegments()) {
                c.fail("selectedSegmentIndex", "no segment " + std::to_string(index));
            }
            v.setSelectedSegmentIndex(index);
        });
    }
};

// Adds the struct's keys on top of what makeClassInfo collects from a static bind in T, if it has
// one. The struct runs second, so for a key named in both, its applier replaces the one from T.
template <class T, class Binding>
void registerWith(const std::string& name) {
    ClassInfo info = detail::makeClassInfo<T>(name, ClassKind::View);
    ClassBinder<T> binder(info);
    Binding::bind(binder);
    registerClass(std::move(info));
}

}  // namespace

// The order matters for lookups, which put the latest registration first: UIControl precedes
// UIButton, so a key bound by both would find the button's applier first. UIView has no keys of
// its own here.
void registerCoreViewClasses() {
    registerView<UIView>("UIView");
    registerWith<UILabel, LabelBinding>("UILabel");
    registerWith<UIImageView, ImageViewBinding>("UIImageView");
    registerWith<UIControl, ControlBinding>("UIControl");
    registerWith<UIButton, ButtonBinding>("UIButton");
    registerWith<UITextField, TextFieldBinding>("UITextField");
    // A text view takes the text field's properties (they apply to any UITextField).
    registerView<UITextView>("UITextView");
    registerWith<UISearchBar, SearchBarBinding>("UISearchBar");
    registerWith<UISegmentedControl, SegmentedBinding>("UISegmentedControl");
}

// Makes the plain controllers available by name, so a storyboard can use them without the app
// registering a class.
void registerCoreControllerClasses() {
    registerViewController<UIViewController>("UIViewController");
    registerViewController<UINavigationController>("UINavigationController");
}

}  // namespace platform
