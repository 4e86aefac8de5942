#pragma once

// Builds a scene's view tree for its controller: views by class name through the registry,
// common and class-specific properties, outlets, outlet collections, actions, "owner"
// connections, cell prototypes (as factories handed to list views) and their segues.
// Faults throw StoryboardError naming the storyboard, scene, view and key.

#include <memory>

#include "platform/storyboard/StoryboardDocument.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"

namespace platform {

class UIStoryboard;

// The scene's root view for `controller`. In a dry run, every cell prototype is also built
// once, and nothing is printed for missing images.
std::shared_ptr<UIView> buildSceneView(const std::shared_ptr<const StoryboardDocument>& document,
                                       const StoryboardSceneSpec& scene, UIViewController& controller,
                                       const std::weak_ptr<UIStoryboard>& storyboard, bool dryRun);

}  // namespace platform
