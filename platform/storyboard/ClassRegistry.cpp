/*
 * Keeps the registry that storyboard loading draws on: a map from class name to factory and
 * connections, and one flat list of property appliers. Registration fills both. A lookup by name
 * gives the class or a new object, while a lookup by key and view runs each matching entry's type
 * test, so a property reaches derived views although no class hierarchy is stored.
 */
#include "platform/storyboard/ClassRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/storyboard/ListClassBindings.h"
#include "platform/storyboard/PlatformClassBindings.h"

namespace platform {
namespace {

struct PropertyEntry {
    std::string key;
    std::string className;
    std::function<bool(UIView&)> accepts;
    PropertyApplier apply;
};

// Registration happens on the main thread before the app runs; lookups on the main thread.
struct Registry {
    std::map<std::string, ClassInfo, std::less<>> classes;
    std::vector<PropertyEntry> properties;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

std::string readableTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // Falls back to the raw type name when demangling fails. In "platform::UILabel" the last "::"
    // is at 8, so the text from 10 on, "UILabel", is returned.
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    const auto colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

void registerClass(ClassInfo info) {
    // Copied rather than moved out, since the stored ClassInfo keeps its name beside the map key.
    std::string name = info.name;
    registry().classes.insert_or_assign(std::move(name), std::move(info));
}

const ClassInfo* findClass(std::string_view name) {
    auto& classes = registry().classes;
    auto found = classes.find(name);
    return found == classes.end() ? nullptr : &found->second;
}

void addPropertyApplier(const std::string& key, const std::string& className,
                        std::function<bool(UIView&)> accepts, PropertyApplier apply) {
    auto& properties = registry().properties;
    for (auto& entry : properties) {
        // Replacing in place keeps the entry's position, so binding a class again does not move
        // its applier ahead of later ones.
        if (entry.key == key && entry.className == className) {
            entry.accepts = std::move(accepts);
            entry.apply = std::move(apply);
            return;
        }
    }
    properties.push_back({key, className, std::move(accepts), std::move(apply)});
}

std::vector<PropertyApplier> propertyAppliersFor(std::string_view key, UIView& view) {
    std::vector<PropertyApplier> result;
    auto& properties = registry().properties;
    // Backwards, so a derived class registered after its base comes before it in the result.
    for (auto it = properties.rbegin(); it != properties.rend(); ++it) {
        if (it->key == key && it->accepts(view)) result.push_back(it->apply);
    }
    return result;
}

std::shared_ptr<UIResponder> makeRegisteredObject(std::string_view name) {
    const ClassInfo* info = findClass(name);
    if (!info || !info->make) return nullptr;
    auto object = info->make();
    if (auto* view = dynamic_cast<UIView*>(object.get())) {
        if (view->className() != name) view->setRuntimeClassName(std::string(name));
    } else if (auto* controller = dynamic_cast<UIViewController*>(object.get())) {
        if (controller->className() != name) controller->setRuntimeClassName(std::string(name));
    }
    return object;
}

void registerPlatformClasses() {
    // The first call overwrites classes already registered under the same names, so an app's
    // replacement for a platform class has to be registered after it.
    static std::once_flag once;
    std::call_once(once, [] {
        registerCoreViewClasses();
        registerCoreControllerClasses();
        registerListClasses();
    });
}

}  // namespace platform
