#include "model/DocumentStore.h"

#include "model/AppState.h"
#include "model/FileBytes.h"
#include "model/UserCodec.h"
#include "platform/AtomicFile.h"
#include "platform/Console.h"
#include "platform/NSBundle.h"

namespace model {

void loadUserDocument() {
    // A bundle without its document is an incomplete installation: the app shows empty screens.
    auto location = platform::NSBundle::mainBundle().URLForResource("search", "json");
    if (!location) return;
    FileBytes file = readWholeFile(*location, kMaxDocumentBytes);
    if (!file.ok()) {
        platform::print(file.error);
        return;
    }
    DecodedUsers decoded = decodeUsers(file.bytes);
    if (!decoded.ok()) {
        platform::print(decoded.error);
        return;
    }
    users() = std::move(decoded.users);
}

bool saveUserDocument(std::string_view resourceName, bool echo) {
    std::optional<std::string> text = encodeUsers(users());
    platform::print(text ? "DONE ENCODING" : "array didn't work");
    if (echo) platform::print(text ? *text : std::string());
    platform::print("continuing");
    // Nothing is written after an encoding failure: an empty text must never replace the file.
    if (!text) return false;
    auto location = platform::NSBundle::mainBundle().URLForResource(resourceName, "json");
    if (!location) return false;
    std::string notFlushed;
    if (!platform::writeFileAtomically(*location, *text, nullptr, &notFlushed)) {
        platform::print("oh no");
        return false;
    }
    platform::print("tried to write");
    // The file holds the new text now, so the change stands; only its durability is in doubt.
    if (!notFlushed.empty()) {
        platform::print("The change is saved but may not survive a power cut (" + notFlushed + ")");
    }
    return true;
}

void selectCurrentUser() {
    for (const a_User& user : users()) {
        if (user.user_ID == currentUserID()) currentUser() = user;
    }
}

void refreshFromDocument() {
    loadUserDocument();
    if (saveUserDocument("test2", true)) loadUserDocument();
    selectCurrentUser();
}

}  // namespace model
