#pragma once

// A transition between two scenes. "show" pushes onto the source's navigation controller, or
// presents modally when the source has none (or the destination is itself a navigation
// controller); "present" presents modally.

#include <memory>
#include <string>

#include "platform/ui/UIViewController.h"

namespace platform {

enum class SegueKind { Show, Present };

class UIStoryboardSegue {
public:
    UIStoryboardSegue(std::string identifier, std::shared_ptr<UIViewController> source,
                      std::shared_ptr<UIViewController> destination, SegueKind kind)
        : identifier_(std::move(identifier)), source_(std::move(source)),
          destination_(std::move(destination)), kind_(kind) {}

    const std::string& identifier() const { return identifier_; }
    UIViewController* sourceViewController() const { return source_.get(); }
    UIViewController* destinationViewController() const { return destination_.get(); }
    SegueKind kind() const { return kind_; }

    void perform();

private:
    std::string identifier_;
    std::shared_ptr<UIViewController> source_;
    std::shared_ptr<UIViewController> destination_;
    SegueKind kind_;
};

}  // namespace platform
