#include "closet/NewItem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "closet/AddItemState.h"
#include "model/AppState.h"
#include "model/store/DocumentChange.h"
#include "model/ImageRetriever.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NumberText.h"

namespace closet {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool detailsMissing(std::string_view description, std::string_view priceText,
                    std::string_view categoryTitle, std::string_view sizeTitle) {
    // A name of nothing but spaces names nothing.
    return trimmed(description).empty() || trimmed(priceText).empty() || categoryTitle == kCategoryButtonTitle ||
           sizeTitle == kSizeButtonTitle;
}

std::optional<std::size_t> currentUserIndex() {
    const auto& users = model::users();
    const std::int64_t id = model::currentUser().user_ID;
    for (std::size_t u = 0; u < users.size(); ++u) {
        if (users[u].user_ID == id) return u;
    }
    return std::nullopt;
}

template <typename Visit>
void forEachItem(const std::vector<model::a_User>& users, Visit visit) {
    for (const auto& user : users) {
        for (const auto& item : user.closet) visit(item);
        for (const auto& item : user.borrowed) visit(item);
    }
}

// The flow's one picked photo, stored as a caller without a list of photos always had it: the
// camera's catalogue name, or the file written for the library's photo (named even when the
// write failed, after "Error saving image").
std::string pickedPhotoReference(std::vector<std::string>& written) {
    if (fromCamera()) return std::string(kCameraImageName);
    model::ImageRetriever store;
    const std::string name = model::savedImageName(model::imageCounter());
    // The store may pass over taken names: the item points at the file it really wrote.
    const auto saved = store.saveImage(model::pickedImage());
    if (saved) written.push_back(*saved);
    return store.savedImageURL(saved.value_or(name));
}

int levelsBack() {
    if (!fromCamera()) return 1;
    platform::print("true");
    return 2;
}

}  // namespace

std::optional<std::string_view> messageFor(NewItemStatus status) {
    switch (status) {
        case NewItemStatus::OwnerUnknown: return kOwnerUnknownMessage;
        case NewItemStatus::SaveFailed: return kSaveFailedMessage;
        case NewItemStatus::InvalidPrice: return kInvalidPriceMessage;
        case NewItemStatus::ItemGone: return kItemGoneMessage;
        case NewItemStatus::DescriptionTooLong: return kDescriptionTooLongMessage;
        case NewItemStatus::DescriptionUnreadable: return kDescriptionUnreadableMessage;
        case NewItemStatus::TooManyPhotos: return kTooManyPhotosMessage;
        case NewItemStatus::PhotosNotSaved: return kPhotosNotSavedMessage;
        case NewItemStatus::Saved:
        case NewItemStatus::MissingDetails: return std::nullopt;
    }
    return std::nullopt;
}

std::string formWarning(NewItemStatus status, std::string_view name, std::string_view priceText,
                        std::string_view categoryTitle, std::string_view sizeTitle) {
    if (status == NewItemStatus::MissingDetails) {
        std::vector<std::string_view> missing;
        if (trimmed(name).empty()) missing.push_back("a name");
        if (trimmed(priceText).empty()) missing.push_back("a price");
        if (categoryTitle == kCategoryButtonTitle) missing.push_back("a category");
        if (sizeTitle == kSizeButtonTitle) missing.push_back("a size");
        std::string text = "Add";
        for (std::size_t i = 0; i < missing.size(); ++i) {
            text += i == 0 ? " " : i + 1 == missing.size() ? " and " : ", ";
            text += missing[i];
        }
        return text;
    }
    if (status == NewItemStatus::InvalidPrice) {
        const std::string_view text = trimmed(priceText);
        if (text.size() > 1 && text.front() == '-' && readPrice(text.substr(1))) {
            return std::string(kNegativePriceMessage);
        }
    }
    return std::string(messageFor(status).value_or(""));
}

std::optional<double> readPrice(std::string_view priceText) {
    std::string_view text = trimmed(priceText);
    if (!text.empty() && text.front() == '$') text = trimmed(text.substr(1));
    // Digits, then at most one decimal point or comma; at least one digit somewhere.
    std::string number;
    bool separatorSeen = false;
    bool digitSeen = false;
    for (char c : text) {
        if (isDigit(c)) {
            digitSeen = true;
            number += c;
        } else if ((c == '.' || c == ',') && !separatorSeen) {
            separatorSeen = true;
            number += '.';
        } else {
            return std::nullopt;
        }
    }
    if (!digitSeen) return std::nullopt;
    // Only digits and one point are left, so the platform's reading cannot meet a sign, an
    // exponent or a word; an endless row of digits reads as infinity and is refused below.
    auto price = platform::parseDouble(number);
    if (!price || !(*price >= 0 && *price <= kHighestPrice)) return std::nullopt;
    return price;
}

std::int64_t nextItemId(const std::vector<model::a_User>& users) {
    std::int64_t closetCount = 0;
    for (const auto& user : users) closetCount += static_cast<std::int64_t>(user.closet.size());
    const std::int64_t candidate = closetCount + 1;

    bool taken = false;
    std::int64_t largest = std::numeric_limits<std::int64_t>::min();
    forEachItem(users, [&](const model::Item& item) {
        taken = taken || item.item_id == candidate;
        largest = std::max(largest, item.item_id);
    });
    if (!taken) return candidate;
    if (largest < std::numeric_limits<std::int64_t>::max()) return largest + 1;

    // Every id up to the top of the range is conceivable only in a hand-made document; take the
    // smallest positive id nobody uses (there are far fewer items than ids).
    std::set<std::int64_t> used;
    forEachItem(users, [&](const model::Item& item) { used.insert(item.item_id); });
    std::int64_t id = 1;
    while (used.count(id) != 0) ++id;
    return id;
}

std::optional<NewItemStatus> detailsRefusal(std::string_view name, std::string_view priceText,
                                            std::string_view categoryTitle, std::string_view sizeTitle,
                                            std::string_view descriptionText) {
    if (detailsMissing(name, priceText, categoryTitle, sizeTitle)) return NewItemStatus::MissingDetails;
    if (!readPrice(priceText)) return NewItemStatus::InvalidPrice;
    std::size_t characters = 0;
    for (unsigned char c : descriptionText) {
        if ((c & 0xC0) != 0x80) ++characters;
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) return NewItemStatus::DescriptionUnreadable;
    }
    if (characters > kLongestDescription) return NewItemStatus::DescriptionTooLong;
    return std::nullopt;
}

std::optional<std::string> descriptionToStore(std::string_view descriptionText) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    while (!descriptionText.empty() && blank(descriptionText.front())) descriptionText.remove_prefix(1);
    while (!descriptionText.empty() && blank(descriptionText.back())) descriptionText.remove_suffix(1);
    if (descriptionText.empty()) return std::nullopt;
    return std::string(descriptionText);
}

FormPhoto pickedFormPhoto() {
    if (fromCamera()) return {platform::UIImage::imageNamed(kCameraImageName), std::string(kCameraImageName)};
    return {model::pickedImage(), std::nullopt};
}

void setPhotoReferences(model::Item& item, const std::vector<std::string>& references) {
    if (references.empty()) return;
    item.image = references.front();
    if (references.size() > 1) {
        item.photos = std::vector<std::string>(references.begin() + 1, references.end());
    } else {
        item.photos.reset();
    }
}

SaveNewItemOutcome saveNewItem(std::string_view description, std::string_view priceText,
                               std::string_view categoryTitle, std::string_view sizeTitle,
                               std::string_view descriptionText, std::span<const FormPhoto> photos) {
    // Everything that can refuse the item is checked before the photo is written.
    if (auto refusal = detailsRefusal(description, priceText, categoryTitle, sizeTitle, descriptionText)) {
        return {*refusal, 0};
    }
    auto price = readPrice(priceText);
    auto ownerIndex = currentUserIndex();
    if (!ownerIndex) {
        platform::print("No closet for the current user; the item was not added.");
        return {NewItemStatus::OwnerUnknown, 0};
    }

    if (photos.size() > kMostPhotos) return {NewItemStatus::TooManyPhotos, 0};

    const std::int64_t counterBefore = model::imageCounter();
    std::vector<std::string> written;
    std::optional<std::vector<std::string>> references;
    if (photos.empty()) {
        references = std::vector<std::string>{pickedPhotoReference(written)};
    } else {
        references = storePhotos(photos, written);
        if (!references) {
            model::imageCounter() = counterBefore;
            return {NewItemStatus::PhotosNotSaved, 0};
        }
    }
    platform::print(references->front());

    std::optional<std::size_t> addedTo;
    const model::ChangeStatus status = model::changeUserDocument([&](bool) {
        // Under the lock, on the records as they are now: another app's new item may have taken
        // the next id since this one last read the document.
        addedTo = currentUserIndex();
        if (!addedTo) return false;
        model::Item item;
        item.item_id = nextItemId(model::users());
        item.name = std::string(description);
        item.owner = model::currentUser().user_ID;
        item.borrowed = false;
        item.borrowed_by = 0;
        setPhotoReferences(item, *references);
        item.color = "";
        item.size = chosenSize();
        item.price = *price;
        item.category = chosenCategory();
        item.distance = model::kDefaultDistance;
        item.description = descriptionToStore(descriptionText);
        model::users()[*addedTo].closet.push_back(std::move(item));
        return true;
    });

    if (status != model::ChangeStatus::made) {
        if (status == model::ChangeStatus::notSaved) model::users()[*addedTo].closet.pop_back();
        // No entry references the photos now: they go too.
        removeStoredPhotos(written);
        // The photo store may have moved the counter past a taken name; it goes back with the
        // item (a later save passes over the photo just written, which is never replaced).
        model::imageCounter() = counterBefore;
        if (status == model::ChangeStatus::refused) {
            platform::print("No closet for the current user; the item was not added.");
            return {NewItemStatus::OwnerUnknown, 0};
        }
        platform::print("The new item was not saved; nothing changed.");
        return {NewItemStatus::SaveFailed, 0};
    }
    // The largest counter stays put; the next save passes over the taken name.
    if (model::imageCounter() < std::numeric_limits<std::int64_t>::max()) model::imageCounter() += 1;
    return {NewItemStatus::Saved, levelsBack()};
}

int backLevels() { return levelsBack(); }

}  // namespace closet
