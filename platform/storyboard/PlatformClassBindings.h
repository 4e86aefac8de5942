#pragma once

// Registration of the platform's own classes with their storyboard keys.

namespace platform {

// UIView, UILabel, UIImageView, UIControl, UIButton, UITextField, UITextView, UISearchBar,
// UISegmentedControl and their storyboard properties.
void registerCoreViewClasses();
// UIViewController, UINavigationController.
void registerCoreControllerClasses();

}  // namespace platform
