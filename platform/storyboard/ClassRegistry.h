#pragma once

// Class names to factories, for view controllers, views (cells and list views included) and
// other objects the app names (the application delegate), with each class's outlets, outlet
// collections, actions and storyboard properties.
//
// Decisions:
// - Registration is explicit: the app calls a function that registers its classes; the
//   platform's own classes are registered by registerPlatformClasses() (idempotent; the
//   storyboard loader and UIApplicationMain call it). Registering a name again replaces it.
// - A class lists its connections in one static `bind(platform::ClassBinder<T>&)`, used when
//   present:
//       static void bind(platform::ClassBinder<ClosetViewController>& b) {
//           b.outlet("tabPicker", &ClosetViewController::tabPicker);   // UISegmentedControl*
//           b.outletCollection("buttons", &MainViewController::buttons); // std::vector<UIButton*>
//           b.action("indexChanged", &ClosetViewController::indexChanged); // void (UIView*)
//       }
// - Properties: b.property("key", applier) adds a storyboard key for views of class T and of
//   every class derived from it (the loader finds appliers by key and dynamic_cast), so list
//   classes can read their own keys ("rowHeight", "dataSource", ...).
// - Outlet types are checked with dynamic_cast when a view is connected: a mismatch is a
//   storyboard error naming the outlet, the expected and the actual class.

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/storyboard/StoryboardContext.h"
#include "platform/ui/TargetAction.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"

namespace platform {

// A readable C++ type name without the namespace ("UILabel").
std::string readableTypeName(const std::type_info& type);

enum class ClassKind { ViewController, View, Object };

struct OutletBinding {
    std::string expectedType;
    // Connects `view` to the owner's member; false when the view is not of the outlet's type.
    std::function<bool(UIResponder& owner, UIView* view)> connect;
};

struct ActionBinding {
    // A closure that calls the owner's method with the sender; the owner is held weakly.
    std::function<std::function<void(UIView* sender)>(UIResponder& owner)> makeAction;
};

using PropertyApplier =
    std::function<void(UIView& view, const nlohmann::json& value, StoryboardBuildContext& context)>;

struct ClassInfo {
    std::string name;
    ClassKind kind = ClassKind::Object;
    std::function<std::shared_ptr<UIResponder>()> make;
    std::map<std::string, OutletBinding, std::less<>> outlets;
    std::map<std::string, OutletBinding, std::less<>> outletCollections;
    std::map<std::string, ActionBinding, std::less<>> actions;
};

template <class T>
class ClassBinder {
public:
    explicit ClassBinder(ClassInfo& info) : info_(info) {}

    template <class V>
    void outlet(const std::string& name, V* T::*member) {
        static_assert(std::is_base_of_v<UIView, V>, "outlets connect views");
        info_.outlets[name] = OutletBinding{
            readableTypeName(typeid(V)), [member](UIResponder& owner, UIView* view) {
                auto* typed = dynamic_cast<V*>(view);
                if (!typed) return false;
                static_cast<T&>(owner).*member = typed;
                return true;
            }};
    }

    template <class V>
    void outletCollection(const std::string& name, std::vector<V*> T::*member) {
        static_assert(std::is_base_of_v<UIView, V>, "outlet collections hold views");
        info_.outletCollections[name] = OutletBinding{
            readableTypeName(typeid(V)), [member](UIResponder& owner, UIView* view) {
                auto* typed = dynamic_cast<V*>(view);
                if (!typed) return false;
                (static_cast<T&>(owner).*member).push_back(typed);
                return true;
            }};
    }

    template <class S>
    void action(const std::string& name, void (T::*method)(S*)) {
        info_.actions[name] = ActionBinding{[method](UIResponder& owner) {
            auto call = targetAction<T, S>(static_cast<T*>(&owner), method);
            return std::function<void(UIView*)>(
                [call](UIView* sender) { call(dynamic_cast<S*>(sender)); });
        }};
    }

    void action(const std::string& name, void (T::*method)()) {
        info_.actions[name] = ActionBinding{[method](UIResponder& owner) {
            return targetAction<T, UIView>(static_cast<T*>(&owner), method);
        }};
    }

    // A storyboard key for views of class T (and classes derived from it).
    void property(const std::string& key,
                  std::function<void(T& view, const nlohmann::json& value,
                                     StoryboardBuildContext& context)> apply);

private:
    ClassInfo& info_;
};

void addPropertyApplier(const std::string& key, const std::string& className,
                        std::function<bool(UIView&)> accepts, PropertyApplier apply);

template <class T>
void ClassBinder<T>::property(const std::string& key,
                              std::function<void(T& view, const nlohmann::json& value,
                                                 StoryboardBuildContext& context)> apply) {
    static_assert(std::is_base_of_v<UIView, T>, "storyboard properties belong to views");
    addPropertyApplier(
        key, info_.name, [](UIView& view) { return dynamic_cast<T*>(&view) != nullptr; },
        [apply](UIView& view, const nlohmann::json& value, StoryboardBuildContext& context) {
            apply(static_cast<T&>(view), value, context);
        });
}

// Adds or replaces a class.
void registerClass(ClassInfo info);
const ClassInfo* findClass(std::string_view name);
// The appliers registered for a key whose class accepts the view (most recent first).
std::vector<PropertyApplier> propertyAppliersFor(std::string_view key, UIView& view);

namespace detail {
template <class T>
ClassInfo makeClassInfo(const std::string& name, ClassKind kind) {
    ClassInfo info;
    info.name = name;
    info.kind = kind;
    info.make = [] { return std::static_pointer_cast<UIResponder>(std::make_shared<T>()); };
    ClassBinder<T> binder(info);
    if constexpr (requires(ClassBinder<T>& b) { T::bind(b); }) T::bind(binder);
    return info;
}
}  // namespace detail

template <class T>
void registerViewController(const std::string& name) {
    static_assert(std::is_base_of_v<UIViewController, T>);
    registerClass(detail::makeClassInfo<T>(name, ClassKind::ViewController));
}
template <class T>
void registerView(const std::string& name) {
    static_assert(std::is_base_of_v<UIView, T>);
    registerClass(detail::makeClassInfo<T>(name, ClassKind::View));
}
template <class T>
void registerObject(const std::string& name) {
    static_assert(std::is_base_of_v<UIResponder, T>);
    registerClass(detail::makeClassInfo<T>(name, ClassKind::Object));
}

// Makes an instance of a registered class (null for an unknown name). Views and controllers
// made here remember the name as their class name for render trees.
std::shared_ptr<UIResponder> makeRegisteredObject(std::string_view name);

// Registers UIView, UILabel, UIButton, ... and the platform's list classes (the list files
// add one call each in ClassRegistry.cpp). Idempotent.
void registerPlatformClasses();

}  // namespace platform
