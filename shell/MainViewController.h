#pragma once

// The app's own three-tab container: browse (0), closet (1) and news (2). It makes the three
// tab screens once from the storyboard, keeps them for its whole life and shows one at a time
// inside contentView through child view-controller containment. The closet tab shows first.

#include <memory>
#include <optional>
#include <vector>

#include "model/Today.h"
#include "platform/foundation/NSTimer.h"
#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/graphics/UIColor.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"

namespace shell {

class DocumentUpdates;

class MainViewController : public platform::UIViewController {
public:
    std::shared_ptr<platform::UIViewController> browseViewController;
    std::shared_ptr<platform::UIViewController> closetViewController;
    std::shared_ptr<platform::UIViewController> newsViewController;
    std::vector<std::shared_ptr<platform::UIViewController>> viewControllers;
    std::vector<platform::UIView*> viewArray;
    long selectedIndex = 1;

    platform::UIView* contentView = nullptr;
    std::vector<platform::UIButton*> buttons;
    platform::UIView* searchView = nullptr;
    platform::UIView* closetView = nullptr;
    platform::UIView* newsView = nullptr;
    // On the news tab: how many loans are due within two days or overdue (hidden at none).
    platform::UILabel* newsBadge = nullptr;

    // How often the container looks whether the day has turned.
    static constexpr double kDayWatchSeconds = 60;

    static void bind(platform::ClassBinder<MainViewController>& b);

    // The strip colour of the tab being left, and of the tab being shown.
    static platform::UIColorPtr leftStripColor();
    static platform::UIColorPtr shownStripColor();

    ~MainViewController() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void didPressTab(platform::UIButton* sender);

private:
    // The screen, strip and button at a tab position, or null outside the tab set.
    platform::UIViewController* screenAt(long index) const;
    platform::UIView* stripAt(long index) const;
    platform::UIButton* buttonAt(long index) const;
    // The badge, and the notifications of the loans it counts, as of today.
    void showReminderBadge();
    // A loan becomes due by the calendar alone: the badge is counted again when the day turns.
    void countAgainOnANewDay();

    std::shared_ptr<platform::NSTimer> dayWatch_;
    std::optional<model::Date> badgeDay_;

    // Tells the screen on show when another person's app changes what it shows.
    std::shared_ptr<DocumentUpdates> documentUpdates_;
};

}  // namespace shell
