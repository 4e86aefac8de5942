/*
 * Turns the JSON of one storyboard scene into live views wired to their owner. A depth-first walk
 * creates each view from its registered class, applies properties, connects outlets and actions,
 * then builds and attaches the children. Checks that need the whole tree, for missing outlets and
 * unknown cell prototypes, run after the walk. Prototypes are not built into the tree: each
 * becomes a factory that a list view keeps, and every cell it makes gets a fresh builder with the
 * cell as owner. Faults leave through fail(), whose text depends on the current view label being
 * kept up to date during the walk.
 */
#include "platform/storyboard/StoryboardBuilder.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/storyboard/ClassRegistry.h"
#include "platform/foundation/Console.h"
#include "platform/ui/UIControl.h"
#include "platform/storyboard/UIStoryboard.h"

namespace platform {
namespace {

using json = nlohmann::json;

// Keys that applyNode, buildView or registerPrototypes deal with themselves, so they never reach
// applyProperty. "comment" is accepted and ignored. A new structural key has to be added here too,
// or applyProperty rejects it as an unknown property.
const std::set<std::string>& builderKeys() {
    static const std::set<std::string> keys = {"class", "frame", "autoresizingMask", "subviews", "outlet",
                                               "outletCollection", "actions", "prototypes", "comment",
                                               "reuseIdentifier"};
    return keys;
}

// Returns 0 for an unknown name, which bindActions treats as a failure, so no event in the table
// may have the value 0.
unsigned controlEventNamed(const std::string& name) {
    static const std::map<std::string, unsigned> events = {
        {"touchDown", UIControlEventTouchDown},
        {"touchUpInside", UIControlEventTouchUpInside},
        {"valueChanged", UIControlEventValueChanged},
        {"primaryActionTriggered", UIControlEventPrimaryActionTriggered},
        {"editingDidBegin", UIControlEventEditingDidBegin},
        {"editingChanged", UIControlEventEditingChanged},
        {"editingDidEnd", UIControlEventEditingDidEnd},
        {"editingDidEndOnExit", UIControlEventEditingDidEndOnExit},
    };
    auto found = events.find(name);
    return found == events.end() ? 0u : found->second;
}

// A number keeps only its six low bits, one for each of the six flags: 66 becomes 2, and -1
// becomes 63. A list is combined with OR, so an empty list gives 0 and a repeated name changes
// nothing.
unsigned autoresizingFrom(const json& value, StoryboardBuildContext& context) {
    if (value.is_number()) return static_cast<unsigned>(context.integer(value, "autoresizingMask")) & 63u;
    if (!value.is_array()) context.fail("autoresizingMask", "expected a list of names or a number");
    static const std::map<std::string, unsigned> names = {
        {"flexibleLeftMargin", UIViewAutoresizingFlexibleLeftMargin},
        {"flexibleWidth", UIViewAutoresizingFlexibleWidth},
        {"flexibleRightMargin", UIViewAutoresizingFlexibleRightMargin},
        {"flexibleTopMargin", UIViewAutoresizingFlexibleTopMargin},
        {"flexibleHeight", UIViewAutoresizingFlexibleHeight},
        {"flexibleBottomMargin", UIViewAutoresizingFlexibleBottomMargin},
    };
    unsigned mask = 0;
    for (const auto& item : value) {
        const std::string name = context.text(item, "autoresizingMask");
        auto found = names.find(name);
        if (found == names.end()) context.fail("autoresizingMask", "unknown flag \"" + name + "\"");
        mask |= found->second;
    }
    return mask;
}

// Holds the state of one build, either a scene or a single cell, with one owner throughout. It
// keeps references to the scene spec and the controller, so it must not outlive them; whatever has
// to last longer, such as a factory or a segue closure, copies what it needs.
class SceneBuilder final : public StoryboardBuildContext {
public:
    SceneBuilder(std::shared_ptr<const StoryboardDocument> document, const StoryboardSceneSpec& scene,
                 UIViewController& controller, std::weak_ptr<UIStoryboard> storyboard, bool dryRun)
        : document_(std::move(document)), scene_(scene), controller_(controller),
          storyboard_(std::move(storyboard)), dryRun_(dryRun) {}

    // The owner is set first because connectOutlet and bindActions look names up in its class
    // info. The root's mask is set after the walk and so replaces the one its node may have given.
    std::shared_ptr<UIView> buildScene() {
        const ClassInfo* info = findClass(scene_.className);
        setOwner(&controller_, info);
        auto root = buildView(scene_.view, false);
        root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        checkAllOutletsConnected();
        // This check has to follow buildView, since prototypes_ is filled while the tree is
        // walked. Clearing the view label makes the message name the scene rather than the last
        // view visited.
        for (const auto& segue : scene_.segues) {
            if (!segue.cellPrototype.empty() && !prototypes_.count(segue.cellPrototype)) {
                currentView_.clear();
                fail("segues", "no cell prototype \"" + segue.cellPrototype + "\" in this scene");
            }
        }
        return root;
    }

    // Here the cell, not the controller, is the owner, so outlets and actions inside the prototype
    // bind to the cell itself. The prototype must name its class, whereas buildView falls back to
    // UIView.
    std::shared_ptr<UIView> buildCell(const json& prototype) {
        if (!prototype.contains("class") || !prototype["class"].is_string()) {
            currentView_ = "cell prototype";
            fail("class", "a cell prototype needs a class name");
        }
        const std::string className = prototype["class"].get<std::string>();
        const ClassInfo* info = findClass(className);
        if (!info || info->kind != ClassKind::View) {
            currentView_ = "cell prototype";
            fail("class", "no view class named \"" + className + "\" is registered");
        }
        // The static cast relies on the check above that the class is registered as a view.
        auto cell = std::static_pointer_cast<UIView>(makeRegisteredObject(className));
        setOwner(cell.get(), info);
        applyNode(*cell, prototype, true);
        checkAllOutletsConnected();
        const std::string reuseIdentifier = prototype.value("reuseIdentifier", std::string());
        for (const auto& segue : scene_.segues) {
            // Segues without a cell prototype have an empty name here. They never match, because
            // registerPrototypes has refused empty reuse identifiers.
            if (segue.cellPrototype != reuseIdentifier) continue;
            std::weak_ptr<UIViewController> controller = controller_.weak_from_this();
            std::weak_ptr<UIStoryboard> storyboard = storyboard_;
            StoryboardSegueEntry entry = segue;
            // The closure lives as long as the cell, so it holds weak pointers and its own copy of
            // the segue entry. A strong pointer to the controller could form a cycle through its
            // view tree. A tap does nothing once the controller or the storyboard is gone.
            cell->setSelectionSegue([controller, storyboard, entry](UIView* tapped) {
                auto source = controller.lock();
                auto board = storyboard.lock();
                if (source && board) board->performSegueEntry(*source, entry, tapped);
            });
        }
        return cell;
    }

    UIResponder* owner() const override { return owner_; }
    UIViewController* sceneController() const override { return &controller_; }
    bool isDryRun() const override { return dryRun_; }

    // The view and key parts are left out when empty, so a scene-level fault without a key reads:
    // Storyboard "Main": scene "closet": followed by the problem that fail() appends.
    std::string location(std::string_view key) const override {
        std::string message = "Storyboard \"" + document_->name + "\": scene \"" + scene_.id + "\"";
        if (!currentView_.empty()) message += ": view " + currentView_;
        if (!key.empty()) message += ": key \"" + std::string(key) + "\"";
        return message + ": ";
    }

private:
    void setOwner(UIResponder* owner, const ClassInfo* info) {
        owner_ = owner;
        ownerInfo_ = info;
        connected_.clear();
    }

    // Every outlet the owner's class registers is required, so this may run only after the whole
    // tree has been applied. Outlet collections may stay empty, and an unregistered owner class
    // has nothing to check.
    void checkAllOutletsConnected() {
        if (!ownerInfo_) return;
        for (const auto& [name, binding] : ownerInfo_->outlets) {
            (void)binding;
            if (!connected_.count(name)) {
                currentView_.clear();
                fail("outlet", "outlet \"" + name + "\" of " + ownerInfo_->name + " is not connected");
            }
        }
    }

    // Builds one node and, through applyNode, everything below it. A null node gives a plain 375
    // by 667 view and skips all other steps.
    std::shared_ptr<UIView> buildView(const json& node, bool isPrototypeRoot) {
        if (node.is_null()) {
            auto view = std::make_shared<UIView>(CGRect{0, 0, 375, 667});
            return view;
        }
        if (!node.is_object()) fail("subviews", "each view must be an object");
        // The type is checked first because json's value() throws its own exception, not a
        // StoryboardError, when the member has another type.
        if (node.contains("class") && !node["class"].is_string()) fail("class", "expected a text");
        const std::string className = node.value("class", std::string("UIView"));
        const ClassInfo* info = findClass(className);
        if (!info || info->kind != ClassKind::View) {
            // No view exists yet to describe, so the requested class name serves as the label;
            // otherwise the message would blame the parent.
            currentView_ = className;
            fail("class", "no view class named \"" + className + "\" is registered");
        }
        auto view = std::static_pointer_cast<UIView>(makeRegisteredObject(className));
        applyNode(*view, node, isPrototypeRoot);
        return view;
    }

    // Sets the label used in fault messages, for instance UILabel "title". It runs before the
    // outlet is validated, so an outlet that is not a string is passed over here and reported
    // later by text().
    void describe(UIView& view, const json& node) {
        currentView_ = view.runtimeClassName();
        if (auto outlet = node.find("outlet"); outlet != node.end() && outlet->is_string()) {
            currentView_ += " \"" + outlet->get<std::string>() + "\"";
        }
    }

    // The order matters: properties are set before actions are bound, so a setter cannot trigger a
    // storyboard action, and a view's own outlet is connected before those of its children.
    // isPrototypeRoot is true only for the top view of a cell.
    void applyNode(UIView& view, const json& node, bool isPrototypeRoot) {
        describe(view, node);
        if (!isPrototypeRoot && node.contains("reuseIdentifier")) fail("reuseIdentifier", "only cell prototypes have one");
        if (auto frame = node.find("frame"); frame != node.end()) view.setFrame(rect(*frame, "frame"));
        if (auto mask = node.find("autoresizingMask"); mask != node.end()) {
            view.setAutoresizingMask(autoresizingFrom(*mask, *this));
        }
        // Lists before what depends on them (segments before the selected index).
        std::vector<std::string> keys;
        for (auto& [key, unused] : node.items()) {
            (void)unused;
            if (!builderKeys().count(key)) keys.push_back(key);
        }
        // The partition is stable, so the other keys keep their order: alpha, font, segments, text
        // becomes font, segments, alpha, text.
        std::stable_partition(keys.begin(), keys.end(), [](const std::string& k) { return k == "segments" || k == "font"; });
        // Indexing a const json with a missing key is undefined behaviour; this is sound because
        // the keys were collected from the same node.
        for (const auto& key : keys) applyProperty(view, key, node[key]);

        if (auto outlet = node.find("outlet"); outlet != node.end()) {
            if (isPrototypeRoot) fail("outlet", "a cell prototype cannot be an outlet");
            connectOutlet(view, text(*outlet, "outlet"), false);
        }
        if (auto collection = node.find("outletCollection"); collection != node.end()) {
            connectOutlet(view, text(*collection, "outletCollection"), true);
        }
        if (auto actions = node.find("actions"); actions != node.end()) bindActions(view, *actions);

        if (auto subviews = node.find("subviews"); subviews != node.end()) {
            if (!subviews->is_array()) fail("subviews", "expected a list of views");
            for (const auto& child : *subviews) {
                auto subview = buildView(child, false);
                view.addSubview(subview);
                // Building the child moved the label to the child or one of its descendants, so it
                // is put back before any later fault of this view is reported.
                describe(view, node);
            }
        }
        if (auto prototypes = node.find("prototypes"); prototypes != node.end()) registerPrototypes(view, *prototypes);
    }

    // Common keys are matched before the registry is asked, so a class cannot override them with
    // an applier of its own. For the rest only the first applier returned is run, which makes the
    // order of that list significant.
    void applyProperty(UIView& view, const std::string& key, const json& value) {
        if (key == "hidden") return view.setHidden(boolean(value, key));
        if (key == "alpha") return view.setAlpha(number(value, key));
        if (key == "backgroundColor") return view.setBackgroundColor(color(value, key));
        if (key == "tintColor") return view.setTintColor(color(value, key));
        if (key == "cornerRadius") return view.layer().setCornerRadius(number(value, key));
        if (key == "borderWidth") return view.layer().setBorderWidth(number(value, key));
        if (key == "borderColor") return view.layer().setBorderColor(color(value, key));
        if (key == "clipsToBounds") return view.setClipsToBounds(boolean(value, key));
        if (key == "tag") return view.setTag(integer(value, key));
        if (key == "userInteractionEnabled") return view.setUserInteractionEnabled(boolean(value, key));
        if (key == "accessibilityLabel") return view.setAccessibilityLabel(text(value, key));
        if (key == "accessibilityTraits") {
            const std::string trait = text(value, key);
            if (trait == "tab") return view.setAccessibilityTraits(UIAccessibilityTraitTab);
            if (trait == "alert") return view.setAccessibilityTraits(UIAccessibilityTraitAlert);
            fail(key, "expected \"tab\" or \"alert\", got \"" + trait + "\"");
        }
        auto appliers = propertyAppliersFor(key, view);
        if (appliers.empty()) fail(key, "not a property of " + view.runtimeClassName());
        appliers.front()(view, value, *this);
    }

    // Looks the name up in the owner's class info and lets the binding store the view. The binding
    // answers false when the view is not of the expected type.
    void connectOutlet(UIView& view, const std::string& name, bool collection) {
        const char* key = collection ? "outletCollection" : "outlet";
        if (!ownerInfo_) fail(key, "the owner's class is not registered");
        const auto& table = collection ? ownerInfo_->outletCollections : ownerInfo_->outlets;
        auto binding = table.find(name);
        if (binding == table.end()) {
            fail(key, ownerInfo_->name + " has no " + (collection ? "outlet collection \"" : "outlet \"") + name + "\"");
        }
        // Only single outlets refuse a second view; a collection takes the same name many times.
        if (!collection && connected_.count(name)) fail(key, "outlet \"" + name + "\" is connected twice");
        if (!binding->second.connect(*owner_, &view)) {
            fail(key, std::string(collection ? "outlet collection \"" : "outlet \"") + name + "\" expects " +
                          binding->second.expectedType + ", got " + view.runtimeClassName());
        }
        // Views of a collection are numbered from 0 in the order of the walk, parents before their
        // children; -1 marks a single outlet.
        view.setOutletName(name, collection ? collectionCounts_[name]++ : -1);
        connected_.insert(name);
    }

    void bindActions(UIView& view, const json& actions) {
        if (!actions.is_object()) fail("actions", "expected {\"event\": \"action\"}");
        auto* control = dynamic_cast<UIControl*>(&view);
        if (!control) fail("actions", view.runtimeClassName() + " is not a control and sends no actions");
        for (auto& [eventName, selector] : actions.items()) {
            const unsigned event = controlEventNamed(eventName);
            if (!event) fail("actions", "unknown control event \"" + eventName + "\"");
            const std::string name = text(selector, "actions");
            // Without class info an empty iterator stands in, just to give both branches one type.
            // The test below checks ownerInfo_ first, so that iterator is never compared.
            auto binding = ownerInfo_ ? ownerInfo_->actions.find(name) : decltype(ownerInfo_->actions.end()){};
            if (!ownerInfo_ || binding == ownerInfo_->actions.end()) {
                fail("actions", (ownerInfo_ ? ownerInfo_->name : std::string("the owner")) + " has no action \"" + name + "\"");
            }
            control->addAction(binding->second.makeAction(*owner_), event, name);
        }
    }

    // Reuse identifiers must be unique across the scene, not just within one list view, because
    // segues refer to prototypes by this name alone.
    void registerPrototypes(UIView& view, const json& prototypes) {
        if (!prototypes.is_array()) fail("prototypes", "expected a list of cell prototypes");
        for (const auto& prototype : prototypes) {
            if (!prototype.is_object()) fail("prototypes", "each prototype must be an object");
            // A missing identifier is read as null, so text() reports it like any other value of
            // the wrong type.
            const std::string reuseIdentifier = text(prototype.value("reuseIdentifier", json()), "reuseIdentifier");
            if (reuseIdentifier.empty()) fail("reuseIdentifier", "a prototype needs a reuse identifier");
            if (prototypes_.count(reuseIdentifier)) fail("reuseIdentifier", "two prototypes named \"" + reuseIdentifier + "\"");
            prototypes_.insert(reuseIdentifier);
            if (dryRun_) {
                // Build it once now, so a faulty prototype fails the load, not a later dequeue.
                SceneBuilder cellBuilder(document_, scene_, controller_, storyboard_, true);
                cellBuilder.buildCell(prototype);
            }
            // The factory runs long after this builder is gone, so it captures the shared
            // document, the scene's id and a copy of the prototype instead of the builder's
            // references.
            auto document = document_;
            std::string sceneId = scene_.id;
            std::weak_ptr<UIViewController> controller = controller_.weak_from_this();
            std::weak_ptr<UIStoryboard> storyboard = storyboard_;
            json copy = prototype;
            UIViewController* raw = &controller_;
            // Tells a controller that has since been destroyed from one that no shared_ptr owned
            // at this point. In the second case the raw pointer is used, and the controller must
            // outlive the factory.
            const bool ownedByShared = !controller.expired();
            CellPrototypeFactory factory = [document, sceneId, controller, raw, storyboard, copy,
                                            ownedByShared]() -> std::shared_ptr<UIView> {
                auto owner = controller.lock();
                // A controller that is gone makes no more cells.
                UIViewController* source = owner ? owner.get() : (ownedByShared ? nullptr : raw);
                const StoryboardSceneSpec* scene = document->scene(sceneId);
                if (!source || !scene) return nullptr;
                // Cells are requested after loading has finished, so a StoryboardError is printed
                // here and the caller gets null. Other exceptions pass through.
                try {
                    SceneBuilder builder(document, *scene, *source, storyboard, false);
                    return builder.buildCell(copy);
                } catch (const StoryboardError& error) {
                    print(error.what());
                    return nullptr;
                }
            };
            const std::string listName = view.runtimeClassName();
            if (!view.registerCellPrototype(reuseIdentifier, std::move(factory))) {
                describe(view, json::object());
                fail("prototypes", listName + " takes no cell prototypes");
            }
        }
    }

    std::shared_ptr<const StoryboardDocument> document_;
    const StoryboardSceneSpec& scene_;
    UIViewController& controller_;
    std::weak_ptr<UIStoryboard> storyboard_;
    bool dryRun_;
    UIResponder* owner_ = nullptr;
    // Null when the owner's class is not registered. The scene can still be built, but any outlet
    // or action in it fails.
    const ClassInfo* ownerInfo_ = nullptr;
    // Label of the view being worked on; empty for faults that concern the whole scene.
    std::string currentView_;
    std::set<std::string> connected_;
    std::map<std::string, int> collectionCounts_;
    std::set<std::string> prototypes_;
};

}  // namespace

// The builder lives only for this call; the factories it leaves in list views create their own. A
// StoryboardError passes on to the caller.
std::shared_ptr<UIView> buildSceneView(const std::shared_ptr<const StoryboardDocument>& document,
                                       const StoryboardSceneSpec& scene, UIViewController& controller,
                                       const std::weak_ptr<UIStoryboard>& storyboard, bool dryRun) {
    SceneBuilder builder(document, scene, controller, storyboard, dryRun);
    return builder.buildScene();
}

}  // namespace platform
