/*
 * Holds the values the screens share, each as a function-local static handed out by reference, so
 * callers read and assign the same object. resetAppState assigns the initial values again and must
 * stay in step with the initialisers above it.
 */
#include "model/AppState.h"

#include "model/store/DocumentStore.h"
#include "model/ImageRetriever.h"
#include "model/NeighbourLink.h"

namespace model {

// The id matches the initial currentUserID(); change both together, and the reset too.
a_User initialCurrentUser() {
    a_User user;
    user.user_ID = 123;
    user.distance = kDefaultDistance;
    return user;
}

std::vector<a_User>& users() {
    static std::vector<a_User> value;
    return value;
}

a_User& currentUser() {
    static a_User value = initialCurrentUser();
    return value;
}

std::int64_t& currentUserID() {
    static std::int64_t value = 123;
    return value;
}

std::vector<Item>& closetItems() {
    static std::vector<Item> value;
    return value;
}

std::int64_t& selectedItemID() {
    static std::int64_t value = 0;
    return value;
}

// Starts as an image object, not a null pointer, and the reset restores that.
platform::UIImagePtr& pickedImage() {
    static platform::UIImagePtr value = std::make_shared<platform::UIImage>();
    return value;
}

std::int64_t& imageCounter() {
    static std::int64_t value = 0;
    return value;
}

void resetAppState() {
    users().clear();
    currentUser() = initialCurrentUser();
    currentUserID() = 123;
    closetItems().clear();
    selectedItemID() = 0;
    pickedImage() = std::make_shared<platform::UIImage>();
    imageCounter() = 0;
    savedImageOwner().reset();
    neighboursMode().reset();
    forgetDocumentStore();
}

}  // namespace model
