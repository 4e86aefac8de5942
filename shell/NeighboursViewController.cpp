/*
 * Lists the people the link reports and removes one after a confirmation. viewDidLoad() requests
 * the list and show() stores the answer in people_, which the table's data source methods read. A
 * removal goes from a cell's button through confirmRemoval() to remove(), whose successful answer
 * ends in show() again. The callbacks hold the screen weakly, so an answer or tap that comes after
 * it is gone does nothing.
 */
#include "shell/NeighboursViewController.h"

#include <algorithm>
#include <memory>

#include "platform/ui/UIAlertController.h"
#include "shell/Credentials.h"
#include "shell/NeighbourCell.h"

namespace shell {

std::string removalQuestion(const std::string& name) { return "Remove " + name + "?"; }

void NeighboursViewController::bind(platform::ClassBinder<NeighboursViewController>& b) {
    b.outlet("peopleTable", &NeighboursViewController::peopleTable);
    b.outlet("neighboursMessage", &NeighboursViewController::neighboursMessage);
}

void NeighboursViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    const auto& mode = model::neighboursMode();
    if (!mode || !mode->link) return;
    say(kAskingWhoJoinedText);
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    mode->link->people([weakSelf](const model::NeighbourAnswer& answer) {
        // weak_from_this() gives the base type; the static cast holds because the pointer came
        // from this same object.
        auto self = std::static_pointer_cast<NeighboursViewController>(weakSelf.lock());
        if (!self) return;
        if (answer.kind == model::NeighbourAnswer::Kind::people) return self->show(answer.people);
        // A refusal carries its own sentence to show; any other kind of answer gets the general
        // text.
        self->say(answer.kind == model::NeighbourAnswer::Kind::refused ? answer.sentence
                                                                      : std::string(kUnexpectedAnswerText));
    });
}

void NeighboursViewController::show(std::vector<model::Neighbour> people) {
    // people_ has to be replaced before reloadData(), since the row count and the cells are read
    // from it.
    people_ = std::move(people);
    // With people to list, the empty message hides the label and so clears the "asking" text set
    // by viewDidLoad().
    say(people_.empty() ? kNobodyJoinedText : "");
    if (peopleTable) peopleTable->reloadData();
}

void NeighboursViewController::say(const std::string& message) {
    if (!neighboursMessage) return;
    neighboursMessage->setText(message);
    neighboursMessage->setHidden(message.empty());
}

int NeighboursViewController::tableViewNumberOfRowsInSection(platform::UITableView*, int) {
    return static_cast<int>(people_.size());
}

platform::UITableViewCellPtr NeighboursViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView* tableView, const platform::NSIndexPath& indexPath) {
    auto dequeued = tableView->dequeueReusableCellWithIdentifier("neighbourCell", indexPath);
    auto cell = std::dynamic_pointer_cast<NeighbourCell>(dequeued);
    const auto row = static_cast<std::size_t>(indexPath.row());
    // A negative row would wrap to a huge size_t, so the range is tested before people_ is
    // indexed. The dequeued cell is then returned unfilled.
    if (!cell || indexPath.row() < 0 || row >= people_.size()) return dequeued;
    const model::Neighbour& person = people_[row];
    if (cell->neighbourName) cell->neighbourName->setText(person.name);
    if (cell->neighbourEmail) cell->neighbourEmail->setText(person.email);
    if (cell->removeButton) cell->removeButton->setAccessibilityLabel("Remove " + person.name);
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    // Cells are reused, so each fill replaces the previous person's closure. It copies the ID and
    // name instead of keeping the row or a reference, because show() can replace people_ before
    // the tap.
    cell->removeTapped = [weakSelf, id = person.user_ID, name = person.name] {
        if (auto self = std::static_pointer_cast<NeighboursViewController>(weakSelf.lock())) {
            self->confirmRemoval(id, name);
        }
    };
    return cell;
}

void NeighboursViewController::confirmRemoval(std::int64_t userID, const std::string& name) {
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    auto alert = platform::UIAlertController::alertControllerWithTitle(removalQuestion(name), kRemovalWarningText,
                                                                        platform::UIAlertControllerStyleAlert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        "Remove", platform::UIAlertActionStyleDestructive, [weakSelf, userID](platform::UIAlertAction*) {
            if (auto self = std::static_pointer_cast<NeighboursViewController>(weakSelf.lock())) self->remove(userID);
        }));
    // Cancel has no handler, so choosing it sends nothing to the link.
    alert->addAction(platform::UIAlertAction::actionWithTitle("Cancel", platform::UIAlertActionStyleCancel));
    presentViewController(alert, true);
}

void NeighboursViewController::remove(std::int64_t userID) {
    const auto& mode = model::neighboursMode();
    if (!mode || !mode->link) return;
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    mode->link->remove(userID, [weakSelf](const model::NeighbourAnswer& answer) {
        auto self = std::static_pointer_cast<NeighboursViewController>(weakSelf.lock());
        if (!self) return;
        // Unless the answer confirms the removal, people_ and the table stay as they were and an
        // alert gives the reason.
        if (answer.kind != model::NeighbourAnswer::Kind::removed) {
            return self->showAlert(answer.kind == model::NeighbourAnswer::Kind::refused
                                       ? answer.sentence
                                       : std::string(kUnexpectedAnswerText));
        }
        // Starts from the list as it is when the answer arrives, so two removals under way at once
        // each keep the other's result. An ID that is no longer listed erases nothing, and
        // removing the last person brings up the nobody-joined text through show().
        auto people = self->people_;
        std::erase_if(people, [&](const model::Neighbour& person) { return person.user_ID == answer.userID; });
        self->show(std::move(people));
    });
}

void NeighboursViewController::showAlert(const std::string& sentence) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(sentence, "", platform::UIAlertControllerStyleAlert);
    alert->addAction(platform::UIAlertAction::actionWithTitle("OK", platform::UIAlertActionStyleDefault, nullptr));
    presentViewController(alert, true);
}

}  // namespace shell
