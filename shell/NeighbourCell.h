#pragma once

#include <functional>

#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

namespace shell {

// A row of the neighbours list (prototype "neighbourCell"): the person's name and e-mail
// address, and Remove.
class NeighbourCell : public platform::UITableViewCell {
public:
    platform::UILabel* neighbourName = nullptr;
    platform::UILabel* neighbourEmail = nullptr;
    platform::UIButton* removeButton = nullptr;
    // What Remove does, set by whoever fills the row for the person it shows now.
    std::function<void()> removeTapped;

    void removeClicked(platform::UIView*) {
        if (removeTapped) removeTapped();
    }

    static void bind(platform::ClassBinder<NeighbourCell>& b) {
        b.outlet("neighbourName", &NeighbourCell::neighbourName);
        b.outlet("neighbourEmail", &NeighbourCell::neighbourEmail);
        b.outlet("removeButton", &NeighbourCell::removeButton);
        b.action("removeClicked", &NeighbourCell::removeClicked);
    }
};

}  // namespace shell
