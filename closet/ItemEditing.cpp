#include "closet/ItemEditing.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "closet/AddItemState.h"
#include "model/AppState.h"
#include "model/store/DocumentChange.h"
#include "model/store/DocumentStore.h"
#include "platform/foundation/Console.h"

namespace closet {
namespace {

// The current user's closet items with this id, in every entry that is the current user.
std::vector<model::Item*> ownItems(std::int64_t itemId) {
    std::vector<model::Item*> found;
    const std::int64_t ownerId = model::currentUser().user_ID;
    for (auto& user : model::users()) {
        if (user.user_ID != ownerId) continue;
        for (auto& item : user.closet) {
            if (item.item_id == itemId) found.push_back(&item);
        }
    }
    return found;
}

// Both app-wide lists as they were, so a failed save can put back exactly what was there.
struct Snapshot {
    std::vector<model::a_User> users = model::users();
    model::a_User currentUser = model::currentUser();

    void restore() const {
        model::users() = users;
        model::currentUser() = currentUser;
    }
};

// Whether these references are the item's photos as it holds them.
bool samePhotos(const model::Item& item, const std::vector<std::string>& references) {
    std::vector<std::string> held{item.image};
    if (item.photos) held.insert(held.end(), item.photos->begin(), item.photos->end());
    return held == references;
}

}  // namespace

SaveNewItemOutcome saveEditedItem(std::int64_t itemId, std::string_view name, std::string_view priceText,
                                  std::string_view categoryTitle, std::string_view sizeTitle,
                                  std::string_view descriptionText, std::span<const FormPhoto> photos) {
    if (auto refusal = detailsRefusal(name, priceText, categoryTitle, sizeTitle, descriptionText)) {
        return {*refusal, 0};
    }
    if (ownItems(itemId).empty()) return {NewItemStatus::ItemGone, 0};

    if (photos.size() > kMostPhotos) return {NewItemStatus::TooManyPhotos, 0};

    // The photos are written before the document is locked: encoding them is slow, and a change
    // that is refused or not saved takes them away again.
    const std::int64_t counterBefore = model::imageCounter();
    std::vector<std::string> written;
    std::optional<std::vector<std::string>> references;
    if (!photos.empty()) {
        references = storePhotos(photos, written);
        if (!references) {
            model::imageCounter() = counterBefore;
            return {NewItemStatus::PhotosNotSaved, 0};
        }
    }
    const double price = *readPrice(priceText);
    std::optional<Snapshot> before;
    const model::ChangeStatus status = model::changeUserDocument([&](bool) {
        // Looked for again: another app may have changed the closet since the form was opened.
        const std::vector<model::Item*> items = ownItems(itemId);
        if (items.empty()) return false;
        before.emplace();
        for (model::Item* item : items) {
            // Photos as they were stay as they were written (an empty "photos" list included).
            if (references && !samePhotos(*item, *references)) setPhotoReferences(*item, *references);
            item->name = std::string(name);
            item->price = price;
            item->category = chosenCategory();
            item->size = chosenSize();
            item->description = descriptionToStore(descriptionText);
        }
        model::selectCurrentUser();
        return true;
    });
    if (status != model::ChangeStatus::made) {
        if (status == model::ChangeStatus::notSaved) before->restore();
        removeStoredPhotos(written);
        model::imageCounter() = counterBefore;
        if (status == model::ChangeStatus::refused) return {NewItemStatus::ItemGone, 0};
        platform::print("The changed item was not saved; nothing changed.");
        return {NewItemStatus::SaveFailed, 0};
    }
    // As after a new item: the next photo is written under the next name.
    if (!written.empty() && model::imageCounter() < std::numeric_limits<std::int64_t>::max()) model::imageCounter() += 1;
    return {NewItemStatus::Saved, 1};
}

DeleteOutcome deleteItem(std::int64_t itemId) {
    DeleteOutcome refusal = DeleteOutcome::NotFound;
    std::optional<Snapshot> before;
    const model::ChangeStatus status = model::changeUserDocument([&](bool recordsJustRead) {
        const std::vector<model::Item*> items = ownItems(itemId);
        if (items.empty()) return false;
        if (std::any_of(items.begin(), items.end(), [](const model::Item* item) { return item->borrowed; })) {
            refusal = recordsJustRead ? DeleteOutcome::BorrowedMeanwhile : DeleteOutcome::LentOut;
            return false;
        }
        before.emplace();
        const std::int64_t ownerId = model::currentUser().user_ID;
        for (auto& user : model::users()) {
            if (user.user_ID != ownerId) continue;
            std::erase_if(user.closet, [&](const model::Item& item) { return item.item_id == itemId; });
        }
        model::selectCurrentUser();
        return true;
    });
    switch (status) {
        case model::ChangeStatus::made: return DeleteOutcome::Deleted;
        case model::ChangeStatus::refused: return refusal;
        case model::ChangeStatus::notSaved: before->restore(); break;
        case model::ChangeStatus::notTried: break;
    }
    platform::print("The deleted item was not saved; nothing changed.");
    return DeleteOutcome::SaveFailed;
}

}  // namespace closet
