/*
 * Holds the process-wide neighbours mode and takes the app from guest to signed-in user by
 * resetting the shared user, photo and record state.
 */
#include "model/NeighbourLink.h"

#include "model/AppState.h"
#include "model/store/DocumentStore.h"
#include "model/ImageRetriever.h"

namespace model {

std::optional<NeighboursMode>& neighboursMode() {
    static std::optional<NeighboursMode> mode;
    return mode;
}

bool isGuest() { return neighboursMode() && neighboursMode()->guest; }

void signInAs(std::int64_t userID) {
    if (neighboursMode()) {
        neighboursMode()->guest = false;
        neighboursMode()->maySignUp = false;
    }
    currentUserID() = userID;
    currentUser() = initialCurrentUser();
    currentUser().user_ID = userID;
    // Must precede restoreImageCounter: the owner is part of the photo names whose highest number
    // it looks for.
    savedImageOwner() = userID;
    imageCounter() = 0;
    restoreImageCounter();
    loadUserDocument();
    selectCurrentUser();
}

void startAsGuest(std::shared_ptr<NeighbourLink> link, bool maySignUp) {
    neighboursMode() = NeighboursMode{std::move(link), true, maySignUp};
    currentUserID() = kNobody;
    currentUser() = initialCurrentUser();
    currentUser().user_ID = kNobody;
}

}  // namespace model
