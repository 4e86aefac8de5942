#pragma once

#include "model/Records.h"

namespace model {

// A screen that shows records of the user document. When the document has changed under the
// app (another person's app, a hand edit) and users() has been read again, the app asks the
// screen on show whether that change touches what it shows; if so it offers to show it again.
class ShowsRecords {
public:
    virtual ~ShowsRecords() = default;
    // True when what the screen shows differs from what it would show from users() now.
    virtual bool showsOlderRecords() = 0;
    // Shows what users() holds now, as the screen's own reload does.
    virtual void showCurrentRecords() = 0;
};

// The signed-in user as users() records them now (the last entry with currentUserID, as
// selectCurrentUser picks it), else currentUser() as it is. Changes nothing.
const a_User& recordedCurrentUser();

}  // namespace model
