#include "closet/ItemEditing.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "closet/AddItemState.h"
#include "model/AppState.h"
#include "model/DocumentStore.h"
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
    const std::vector<model::Item*> items = ownItems(itemId);
    if (items.empty()) return {NewItemStatus::ItemGone, 0};

    if (photos.size() > kMostPhotos) return {NewItemStatus::TooManyPhotos, 0};

    const Snapshot before;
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
    if (!model::saveUserDocument("search", false)) {
        before.restore();
        removeStoredPhotos(written);
        model::imageCounter() = counterBefore;
        platform::print("The changed item was not saved; nothing changed.");
        return {NewItemStatus::SaveFailed, 0};
    }
    // As after a new item: the next photo is written under the next name.
    if (!written.empty() && model::imageCounter() < std::numeric_limits<std::int64_t>::max()) model::imageCounter() += 1;
    return {NewItemStatus::Saved, 1};
}

DeleteOutcome deleteItem(std::int64_t itemId) {
    const std::vector<model::Item*> items = ownItems(itemId);
    if (items.empty()) return DeleteOutcome::NotFound;
    if (std::any_of(items.begin(), items.end(), [](const model::Item* item) { return item->borrowed; })) {
        return DeleteOutcome::LentOut;
    }

    const Snapshot before;
    const std::int64_t ownerId = model::currentUser().user_ID;
    for (auto& user : model::users()) {
        if (user.user_ID != ownerId) continue;
        std::erase_if(user.closet, [&](const model::Item& item) { return item.item_id == itemId; });
    }
    model::selectCurrentUser();
    if (!model::saveUserDocument("search", false)) {
        before.restore();
        platform::print("The deleted item was not saved; nothing changed.");
        return DeleteOutcome::SaveFailed;
    }
    return DeleteOutcome::Deleted;
}

}  // namespace closet
