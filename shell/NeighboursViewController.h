#pragma once

// Who has joined, for the person who started Lendrobe in neighbours mode (settings opens it):
// each person's name and e-mail address, and Remove, which asks first. The list and the removal
// come from the host, answered later on the main run loop.

#include <cstdint>
#include <string>
#include <vector>

#include "model/NeighbourLink.h"
#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

namespace shell {

inline constexpr const char* kAskingWhoJoinedText = "Asking who has joined\u2026";
inline constexpr const char* kNobodyJoinedText = "Nobody has joined yet. Invite friends from settings.";
inline constexpr const char* kRemovalWarningText =
    "Their items leave the catalogue. Loans they are part of stay until they end.";

// The confirmation's title: "Remove Sam Green?"
std::string removalQuestion(const std::string& name);

class NeighboursViewController : public platform::UIViewController,
                                 public platform::UITableViewDataSource,
                                 public platform::UITableViewDelegate {
public:
    platform::UITableView* peopleTable = nullptr;
    platform::UILabel* neighboursMessage = nullptr;

    static void bind(platform::ClassBinder<NeighboursViewController>& b);

    void viewDidLoad() override;

    int tableViewNumberOfRowsInSection(platform::UITableView* tableView, int section) override;
    platform::UITableViewCellPtr tableViewCellForRowAtIndexPath(platform::UITableView* tableView,
                                                                const platform::NSIndexPath& indexPath) override;

private:
    void show(std::vector<model::Neighbour> people);
    void say(const std::string& message);
    void confirmRemoval(std::int64_t userID, const std::string& name);
    void remove(std::int64_t userID);
    void showAlert(const std::string& sentence);

    std::vector<model::Neighbour> people_;
};

}  // namespace shell
