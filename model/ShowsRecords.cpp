/*
 * Returns a reference into the live records, so use it before users() is replaced.
 */
#include "model/ShowsRecords.h"

#include "model/AppState.h"

namespace model {

const a_User& recordedCurrentUser() {
    const a_User* found = &currentUser();
    for (const a_User& user : users()) {
        if (user.user_ID == currentUserID()) found = &user;
    }
    return *found;
}

}  // namespace model
