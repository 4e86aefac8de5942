#include "news/NewsViewController.h"

#include <string>

#include "model/Returning.h"
#include "model/store/DocumentStore.h"
#include "model/SpokenNames.h"
#include "news/NewsTableViewCell.h"
#include "news/ReminderPermission.h"
#include "platform/graphics/UIColor.h"
#include "platform/ui/UIAlertController.h"

namespace news {

void NewsViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    data = buildNewsFeed(model::today());
    // The device may learn the person's choice without asking (an earlier visit's answer).
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    platform::UNUserNotificationCenter::current().setAuthorizationChangeHandler([weakSelf] {
        if (auto self = std::static_pointer_cast<NewsViewController>(weakSelf.lock())) self->showReminderState();
    });
    showReminderState();
}

// The first appearance follows viewDidLoad and rebuilds once more: cheap, and it keeps one rule.
// The feed reads the document first, as the closet does: another person's app (or a hand edit)
// may have lent, returned or claimed back an item since. An unchanged file is not read again.
void NewsViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    model::loadUserDocument();
    showFeed();
}

namespace {

// What a person reads on the rows, in order (the pictures follow the people and items named).
bool sameRows(const std::vector<Cell>& a, const std::vector<Cell>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].item_id != b[i].item_id || a[i].message != b[i].message || a[i].profile != b[i].profile ||
            a[i].distance != b[i].distance || a[i].returnClaimed != b[i].returnClaimed) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool NewsViewController::showsOlderRecords() { return !sameRows(data, buildNewsFeed(model::today())); }

void NewsViewController::showCurrentRecords() {
    model::loadUserDocument();
    showFeed();
}

void NewsViewController::showFeed() {
    data = buildNewsFeed(model::today());
    myTableView->reloadData();
    // The layout's own sentence ("No news yet. ..." and how news comes) shows while there is
    // nothing to tell.
    emptyLabel->setHidden(!data.empty());
}

// The owner confirms what the borrower said: the return is the one Mark returned makes, and
// the row goes with the loan. A loan that ended meanwhile, or a failed save, is told.
void NewsViewController::confirmReturn(std::int64_t itemId) {
    const model::ReturnOutcome outcome = model::markReturned(itemId);
    if (outcome == model::ReturnOutcome::Returned) {
        showFeed();
        return;
    }
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        std::string(outcome == model::ReturnOutcome::NotLent ? model::kNotLentAlertTitle
                                                              : model::kReturnSaveFailedAlertTitle),
        "", platform::UIAlertControllerStyleAlert);
    alert->addAction(platform::UIAlertAction::actionWithTitle("Ok", platform::UIAlertActionStyleDefault));
    presentViewController(alert, true);
}

void NewsViewController::pressedSettings(platform::UIView*) { performSegueWithIdentifier("newsSegue", this); }

void NewsViewController::pressedRemindMe(platform::UIView*) {
    auto& center = platform::UNUserNotificationCenter::current();
    if (center.authorizationStatus() == platform::UNAuthorizationStatus::authorized) {
        tellReminderAnswer(platform::UNAuthorizationStatus::authorized);
        return;
    }
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    center.requestAuthorization([weakSelf](platform::UNAuthorizationStatus answer) {
        auto self = std::static_pointer_cast<NewsViewController>(weakSelf.lock());
        if (!self) return;
        self->showReminderState();
        self->tellReminderAnswer(answer);
    });
    showReminderState();
}

void NewsViewController::showReminderState() {
    if (!remindButton) return;
    const auto& center = platform::UNUserNotificationCenter::current();
    remindButton->setTitle(remindButtonTitle(center.authorizationStatus(), center.isAskingForAuthorization()),
                           platform::UIControlStateNormal);
}

void NewsViewController::tellReminderAnswer(platform::UNAuthorizationStatus answer) {
    const auto notice = reminderNotice(answer);
    // Only the screen on show speaks: an answer that comes after the person moved on is kept
    // in the title alone.
    if (!notice || !view()->window()) return;
    auto alert = platform::UIAlertController::alertControllerWithTitle(notice->title, notice->message,
                                                                       platform::UIAlertControllerStyleAlert);
    alert->addAction(platform::UIAlertAction::actionWithTitle("Ok", platform::UIAlertActionStyleDefault, nullptr));
    presentViewController(alert, true);
}

int NewsViewController::tableViewNumberOfRowsInSection(platform::UITableView*, int) {
    return static_cast<int>(data.size());
}

platform::UITableViewCellPtr NewsViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView* tableView, const platform::NSIndexPath& indexPath) {
    auto dequeued = tableView->dequeueReusableCellWithIdentifier("cell", indexPath);
    auto cell = std::dynamic_pointer_cast<NewsTableViewCell>(dequeued);
    const auto row = static_cast<std::size_t>(indexPath.row());
    if (!cell || indexPath.row() < 0 || row >= data.size()) return dequeued;
    const Cell& news = data[row];

    cell->productImg->setImage(news.productImage);
    cell->profileImg->setImage(news.profileImage);
    cell->productImg->setAccessibilityLabel(model::itemPhotoLabel(news.itemName));
    cell->profileImg->setAccessibilityLabel(news.profile.value_or(""));
    cell->profileImg->layer().setCornerRadius(cell->profileImg->frame().width() * 0.5);
    cell->profileImg->setClipsToBounds(true);
    cell->profile->setText(news.profile.value_or(""));
    cell->distance->setText(news.distance.value_or(""));
    cell->message->setText(news.message.value_or(""));
    // Confirm takes the distance's corner on a row that asks for it.
    cell->distance->setHidden(news.returnClaimed);
    cell->confirmButton->setHidden(!news.returnClaimed);
    cell->confirmButton->setAccessibilityLabel("Confirm " + news.itemName + " is back");
    cell->confirmTapped = news.returnClaimed
                              ? std::function<void()>([this, id = news.item_id] { confirmReturn(id); })
                              : std::function<void()>();
    // Both kinds of row set their background: a recycled cell must not keep a lent-out grey.
    const bool lentOut = news.borrowed == false;
    cell->setBackgroundColor(lentOut ? platform::UIColor::initWithHue(0.0028, 0.0, 0.82, 1.0)
                                     : platform::UIColor::whiteColor());
    return cell;
}

void NewsViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView*,
                                                          const platform::NSIndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row());
    if (indexPath.row() < 0 || row >= data.size()) return;
    // selectRow runs before the transition starts, so the detail screen finds the selected item
    // and list already set.
    performSegueWithIdentifier(std::string(selectRow(data[row])), this);
}

}  // namespace news
