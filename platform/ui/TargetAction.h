#pragma once

// Target/action pairs as closures: a member function of a responder, called with the sender.
// The target is held weakly when it lives in a std::shared_ptr (a gone target is not called);
// a target that is not owned by a shared_ptr is called directly and must outlive the closure.

#include <functional>
#include <memory>

#include "platform/ui/UIResponder.h"

namespace platform {

template <class Target, class Sender>
std::function<void(Sender*)> targetAction(Target* target, void (Target::*method)(Sender*)) {
    std::weak_ptr<UIResponder> weak = static_cast<UIResponder*>(target)->weak_from_this();
    if (weak.expired()) {
        return [target, method](Sender* sender) { (target->*method)(sender); };
    }
    return [weak, method](Sender* sender) {
        if (auto strong = weak.lock()) (static_cast<Target*>(strong.get())->*method)(sender);
    };
}

template <class Target, class Sender>
std::function<void(Sender*)> targetAction(Target* target, void (Target::*method)()) {
    std::weak_ptr<UIResponder> weak = static_cast<UIResponder*>(target)->weak_from_this();
    if (weak.expired()) {
        return [target, method](Sender*) { (target->*method)(); };
    }
    return [weak, method](Sender*) {
        if (auto strong = weak.lock()) (static_cast<Target*>(strong.get())->*method)();
    };
}

}  // namespace platform
