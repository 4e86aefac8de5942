/*
 * Ties a storyboard scene to the code behind it. The bind method pairs outlet and action names
 * with the public members, so a tap arrives at one of the click handlers. Photo taps go straight
 * to the pager, while the loan, heart and borrow taps have handlers of their own beside the
 * private show methods. The object itself holds the loan length and the lent-out state as shown;
 * the state in the records is asked for separately through lentOutInRecords, so the two can
 * differ.
 */
#pragma once

#include <optional>

#include "model/LoanDue.h"
#include "model/ShowsRecords.h"
#include "platform/json/JsonValue.h"
#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/DetailStack.h"
#include "platform/ui/PhotoPager.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIViewController.h"

namespace browse {

// The item a person tapped in the browse grid, with its owner, and the Borrow button.
class SearchItemDetailViewController : public platform::UIViewController, public model::ShowsRecords {
public:
    // These pointers start null and are filled from outside under the names given in bind, so code
    // that runs before the storyboard has connected them must not dereference them.
    platform::UILabel* priceDetail = nullptr;
    platform::UILabel* userName = nullptr;
    platform::UIImageView* profPic = nullptr;
    platform::UILabel* distanceText = nullptr;
    platform::UIImageView* itemImage = nullptr;
    platform::UILabel* itemDescrip = nullptr;
    platform::UILabel* itemDetails = nullptr;
    platform::UIScrollView* detailScroll = nullptr;
    platform::UIButton* previousPhotoButton = nullptr;
    platform::UIButton* nextPhotoButton = nullptr;
    platform::UILabel* photoDots = nullptr;
    platform::UILabel* itemSize = nullptr;
    platform::UIButton* borrowButton = nullptr;
    // The loan's length, chosen beside Borrow, and its total.
    platform::UILabel* loanLengthTitle = nullptr;
    platform::UIButton* fewerDaysButton = nullptr;
    platform::UILabel* loanDaysLabel = nullptr;
    platform::UIButton* moreDaysButton = nullptr;
    platform::UILabel* loanCostLabel = nullptr;
    platform::UIButton* saveHeartButton = nullptr;

    // The strings are the names a storyboard uses and are not checked against the members by the
    // compiler. Renaming a member is harmless as long as its string stays; changing a string cuts
    // the connection to a scene that still uses the old one.
    static void bind(platform::ClassBinder<SearchItemDetailViewController>& b) {
        b.outlet("priceDetail", &SearchItemDetailViewController::priceDetail);
        b.outlet("userName", &SearchItemDetailViewController::userName);
        b.outlet("profPic", &SearchItemDetailViewController::profPic);
        b.outlet("distanceText", &SearchItemDetailViewController::distanceText);
        b.outlet("itemImage", &SearchItemDetailViewController::itemImage);
        b.outlet("itemDescrip", &SearchItemDetailViewController::itemDescrip);
        b.outlet("itemDetails", &SearchItemDetailViewController::itemDetails);
        b.outlet("detailScroll", &SearchItemDetailViewController::detailScroll);
        b.outlet("previousPhotoButton", &SearchItemDetailViewController::previousPhotoButton);
        b.outlet("nextPhotoButton", &SearchItemDetailViewController::nextPhotoButton);
        b.outlet("photoDots", &SearchItemDetailViewController::photoDots);
        b.action("previousPhotoClicked", &SearchItemDetailViewController::previousPhotoClicked);
        b.action("nextPhotoClicked", &SearchItemDetailViewController::nextPhotoClicked);
        b.outlet("itemSize", &SearchItemDetailViewController::itemSize);
        b.outlet("borrowButton", &SearchItemDetailViewController::borrowButton);
        b.outlet("loanLengthTitle", &SearchItemDetailViewController::loanLengthTitle);
        b.outlet("fewerDaysButton", &SearchItemDetailViewController::fewerDaysButton);
        b.outlet("loanDaysLabel", &SearchItemDetailViewController::loanDaysLabel);
        b.outlet("moreDaysButton", &SearchItemDetailViewController::moreDaysButton);
        b.outlet("loanCostLabel", &SearchItemDetailViewController::loanCostLabel);
        b.outlet("saveHeartButton", &SearchItemDetailViewController::saveHeartButton);
        b.action("saveHeartClicked", &SearchItemDetailViewController::saveHeartClicked);
        b.action("borrowItemButton", &SearchItemDetailViewController::borrowItemButton);
        b.action("fewerDaysClicked", &SearchItemDetailViewController::fewerDaysClicked);
        b.action("moreDaysClicked", &SearchItemDetailViewController::moreDaysClicked);
    }

    void viewDidLoad() override;
    // This is the handler for the Borrow tap, although its name reads like a button; the button
    // itself is the outlet borrowButton. The action is bound under this same name.
    void borrowItemButton(platform::UIView* sender);
    // The pager keeps the current position, so neither photo handler stores an index here: one
    // passes -1, the other 1.
    void previousPhotoClicked(platform::UIView*) { photos_.step(-1); }
    void nextPhotoClicked(platform::UIView*) { photos_.step(1); }
    void fewerDaysClicked(platform::UIView* sender);
    void moreDaysClicked(platform::UIView* sender);
    void saveHeartClicked(platform::UIView* sender);

    // Whether the item is out on loan, as shown: someone else may just have borrowed it (or
    // had it back) in their app.
    bool showsOlderRecords() override;
    void showCurrentRecords() override;

private:
    // Takes a plain bool, so a caller that has the answer of lentOutInRecords must first decide
    // what an empty optional means. Testing the optional by itself tells only whether there is an
    // answer: one that holds false still tests as true.
    void showLentOut(bool lentOut);
    // The item's loan as the records hold it now: out or not; nothing when no closet holds it.
    std::optional<bool> lentOutInRecords() const;
    void showOwner(const platform::JsonValue& item);
    void showLoanChoice(int days);
    void showHeart(bool saved);

    // The loan's length in days: the only choice this screen keeps, for this visit alone.
    int loanDays_ = model::kLoanDays;
    // A copy that does not follow the records by itself; it has to be set again whenever the
    // screen shows a different state.
    bool shownLentOut_ = false;
    platform::DetailStack stack_;
    platform::PhotoPager photos_;
};

}  // namespace browse
