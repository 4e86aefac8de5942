#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/ShowsRecords.h"
#include "news/NewsFeed.h"
#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UNUserNotificationCenter.h"
#include "platform/ui/UIViewController.h"

namespace news {

// The news tab: a row per item the user borrows, then a row per closet item someone else
// borrows. The feed is rebuilt from the document each time the tab comes on screen, so a borrow
// or a return made elsewhere (on another screen, in another person's app) shows at once.
class NewsViewController : public platform::UIViewController,
                           public platform::UITableViewDataSource,
                           public platform::UITableViewDelegate,
                           public model::ShowsRecords {
public:
    platform::UIView* contentView = nullptr;
    platform::UITableView* myTableView = nullptr;
    platform::UILabel* emptyLabel = nullptr;
    // Asks the device for notifications of the loans that are due; its title says where that stands.
    platform::UIButton* remindButton = nullptr;
    std::vector<Cell> data;

    static void bind(platform::ClassBinder<NewsViewController>& b) {
        b.outlet("contentView", &NewsViewController::contentView);
        b.outlet("myTableView", &NewsViewController::myTableView);
        b.outlet("emptyLabel", &NewsViewController::emptyLabel);
        b.outlet("remindButton", &NewsViewController::remindButton);
        b.action("pressedSettings", &NewsViewController::pressedSettings);
        b.action("pressedRemindMe", &NewsViewController::pressedRemindMe);
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void pressedSettings(platform::UIView* sender);
    // Asks (again, when blocked: the device answers at once), or says what is on.
    void pressedRemindMe(platform::UIView* sender);
    // Confirm on a row whose borrower says the item is back.
    void confirmReturn(std::int64_t itemId);

    int tableViewNumberOfRowsInSection(platform::UITableView* tableView, int section) override;
    platform::UITableViewCellPtr tableViewCellForRowAtIndexPath(platform::UITableView* tableView,
                                                                const platform::NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView* tableView,
                                          const platform::NSIndexPath& indexPath) override;

    // The rows as last built.
    bool showsOlderRecords() override;
    void showCurrentRecords() override;

private:
    void showReminderState();
    void tellReminderAnswer(platform::UNAuthorizationStatus answer);
    void showFeed();
};

}  // namespace news
