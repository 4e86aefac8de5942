#include "browse/SearchItemDetailViewController.h"

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browse/Borrowing.h"
#include "browse/BrowseState.h"
#include "browse/DistanceText.h"
#include "browse/DocumentCheckAhead.h"
#include "browse/HeartTap.h"
#include "browse/LentOut.h"
#include "browse/LoanChoice.h"
#include "browse/PreparedCatalogue.h"
#include "browse/PriceText.h"
#include "browse/SavedHeart.h"
#include "model/AppState.h"
#include "model/ProfilePicture.h"
#include "model/SavedItems.h"
#include "model/ImageRetriever.h"
#include "model/SpokenNames.h"
#include "platform/foundation/Console.h"
#include "platform/ui/UIAlertController.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/PopBack.h"

namespace browse {
namespace {

// A text member for the debug line, quoted and escaped so the line stays one line.
std::string quotedMember(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The debug line for the selected catalogue item: its whole-number and text members.
std::string describeSelectedItem(const platform::JsonValue& item) {
    std::string line = "selectedItem:";
    for (std::string_view key : {"item_id", "owner", "borrowed_by"}) {
        if (auto value = item[key].integerValue()) line += " " + std::string(key) + "=" + std::to_string(*value);
    }
    for (std::string_view key : {"name", "size", "image", "category", "color", "distance"}) {
        if (auto value = item[key].textValue()) line += " " + std::string(key) + "=" + quotedMember(*value);
    }
    return line;
}

// The item's photos in order, "image" first. Further photos count only as a list of texts
// (anything else reads as none, as the document's reading does).
std::vector<platform::UIImagePtr> photosOf(const platform::JsonValue& item) {
    std::vector<platform::UIImagePtr> photos;
    const std::optional<std::string_view> image = item["image"].textValue();
    if (!image) return photos;
    photos.push_back(model::imageForReference(*image));
    const platform::JsonValue more = item["photos"];
    if (more.kind() != platform::JsonValue::Kind::List) return photos;
    for (const platform::JsonValue& entry : more.members()) {
        if (!entry.textValue()) return {photos.front()};
    }
    for (const platform::JsonValue& entry : more.members()) photos.push_back(model::imageForReference(*entry.textValue()));
    return photos;
}

}  // namespace

void SearchItemDetailViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    stack_.capture(*detailScroll, *itemDescrip, *itemDetails);
    const platform::JsonValue item = selectedItem();
    platform::print(describeSelectedItem(item));

    if (auto size = item["size"].textValue()) itemSize->setText("Size: " + std::string(*size));
    itemDescrip->setText(std::string(item["name"].textValue().value_or("")));
    // A description that is not text reads as none, as on the closet's detail screens.
    const std::optional<std::string_view> description = item["description"].textValue();
    itemDetails->setText(std::string(description.value_or("")));
    itemDetails->setHidden(!description || description->empty());
    if (auto image = item["image"].textValue()) itemImage->setImage(model::imageForReference(*image));
    photos_.capture(*itemImage, *previousPhotoButton, *nextPhotoButton, *photoDots);
    photos_.show(photosOf(item));
    itemImage->setAccessibilityLabel(model::itemPhotoLabel(item["name"].textValue().value_or("")));
    if (auto price = item["price"].numberValue()) priceDetail->setText(dailyPriceText(*price));
    if (auto distance = item["distance"].textValue()) distanceText->setText(withMilesSuffix(*distance));
    itemImage->setClipsToBounds(true);
    showOwner(item);
    showLoanChoice(model::kLoanDays);
    const auto itemId = item["item_id"].integerValue();
    saveHeartButton->setHidden(!itemId);
    if (itemId) showHeart(model::isSaved(*itemId));
    if (isLentOut(item)) showLentOut(true);
    stack_.layOut();
}

// An item already out cannot be borrowed: the button says why instead of offering it. The
// borrow itself still refuses such an item, in case the document changed meanwhile.
void SearchItemDetailViewController::showLentOut(bool lentOut) {
    shownLentOut_ = lentOut;
    borrowButton->setTitle(std::string(kLentOutText), platform::UIControlStateDisabled);
    borrowButton->setEnabled(!lentOut);
    borrowButton->setAlpha(lentOut ? kLentOutAlpha : 1.0);
    for (platform::UIView* view : std::initializer_list<platform::UIView*>{
             loanLengthTitle, fewerDaysButton, loanDaysLabel, moreDaysButton, loanCostLabel}) {
        view->setHidden(lentOut);
    }
}

// The first closet item with the selected id, users in order, as a borrow finds it.
std::optional<bool> SearchItemDetailViewController::lentOutInRecords() const {
    const std::optional<std::int64_t> itemId = selectedItem()["item_id"].integerValue();
    if (!itemId) return std::nullopt;
    for (const model::a_User& user : model::users()) {
        for (const model::Item& thing : user.closet) {
            if (thing.item_id == *itemId) return thing.borrowed;
        }
    }
    return std::nullopt;
}

bool SearchItemDetailViewController::showsOlderRecords() {
    const std::optional<bool> now = lentOutInRecords();
    return now && *now != shownLentOut_;
}

void SearchItemDetailViewController::showCurrentRecords() {
    if (const std::optional<bool> now = lentOutInRecords()) showLentOut(*now);
    stack_.layOut();
}

void SearchItemDetailViewController::showLoanChoice(int days) {
    const LoanChoice choice = loanChoiceFor(days, selectedItem()["price"].numberValue());
    loanDays_ = choice.days;
    loanDaysLabel->setText(choice.daysText);
    loanCostLabel->setText(choice.costText);
    fewerDaysButton->setEnabled(choice.canShorten);
    moreDaysButton->setEnabled(choice.canLengthen);
}

void SearchItemDetailViewController::saveHeartClicked(platform::UIView*) {
    const auto itemId = selectedItem()["item_id"].integerValue();
    if (!itemId) return;
    saveOrForgetFrom(*this, *itemId);
    showHeart(model::isSaved(*itemId));
}

void SearchItemDetailViewController::showHeart(bool saved) {
    saveHeartButton->setTitle(std::string(heartText(saved)), platform::UIControlStateNormal);
    saveHeartButton->setAccessibilityLabel(saved ? "Saved; forget this item" : "Save this item");
}

void SearchItemDetailViewController::fewerDaysClicked(platform::UIView*) { showLoanChoice(loanDays_ - 1); }

void SearchItemDetailViewController::moreDaysClicked(platform::UIView*) { showLoanChoice(loanDays_ + 1); }

// Every user entry whose id equals the item's owner is applied in order (two missing ids are
// equal), so a later entry overwrites an earlier one.
void SearchItemDetailViewController::showOwner(const platform::JsonValue& item) {
    const std::optional<std::int64_t> ownerId = item["owner"].integerValue();
    // The prepared users: after the app's own saves they are newer than catalogueTree.
    const PreparedCatalogue& prepared = preparedCatalogueFor(catalogueTree());
    for (std::size_t u = 0; u < prepared.users.size(); ++u) {
        const std::optional<std::int64_t> id =
            prepared.userHasID[u] ? std::optional<std::int64_t>(prepared.userID[u]) : std::nullopt;
        if (id != ownerId) continue;
        const platform::JsonValue entry = prepared.users[u];
        if (auto picture = entry["profPic"].textValue()) {
            profPic->setImage(model::profilePicture(*picture));
            profPic->layer().setCornerRadius(profPic->frame().width() * 0.5);
            profPic->setClipsToBounds(true);
        }
        userName->setText(std::string(entry["owner"].textValue().value_or("")));
        profPic->setAccessibilityLabel(userName->text());
    }
}

void SearchItemDetailViewController::borrowItemButton(platform::UIView*) {
    BorrowOutcome outcome = borrowSelectedItem(selectedItem()["item_id"].integerValue(), loanDays_);
    // The records may have been read again since this screen offered the item (it was told of
    // the change and not tapped yet): an item it offered that is out or gone now was taken
    // meanwhile all the same, whoever read the records first.
    if (outcome == BorrowOutcome::NotAvailable && !shownLentOut_ && selectedItem()["item_id"].integerValue()) {
        const std::optional<bool> lentNow = lentOutInRecords();
        if (!lentNow) outcome = BorrowOutcome::GoneMeanwhile;
        else if (*lentNow) outcome = BorrowOutcome::TakenMeanwhile;
    }
    if (outcome == BorrowOutcome::Borrowed) checkDocumentAhead();

    auto alert = platform::UIAlertController::alertControllerWithTitle(
        std::string(alertTitleFor(outcome)), "", platform::UIAlertControllerStyleAlert);
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        "Ok", platform::UIAlertActionStyleDefault, [weakSelf](platform::UIAlertAction*) {
            if (auto self = weakSelf.lock()) platform::popBack(self->navigationController(), 1, true);
        }));
    presentViewController(alert, true);
}

}  // namespace browse
