#include "model/DocumentStore.h"

#include "model/AppState.h"
#include "model/DocumentAhead.h"
#include "model/DocumentCache.h"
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
    SteadyUsers steady;
    // users() already holds what this file decodes to: reading it again would change nothing.
    if (usersMatchFile(*location)) return;
    // Read, parsed and decoded ahead by a worker, and the file is still what it read.
    if (std::optional<UserDocumentAhead> ahead = takeUserDocumentAhead(*location)) {
        users() = std::move(ahead->users);
        noteUsersReadAhead(*location, ahead->identity, std::move(ahead->fingerprint), std::move(ahead->encoded),
                           ahead->encodedFoundInFile);
        tellUsersReadAheadTaken(ahead->identity.size);
        return;
    }
    FileBytes file = readWholeFile(*location, kMaxDocumentBytes);
    if (!file.ok()) {
        platform::print(file.error);
        return;
    }
    DecodedUsers decoded = decodeUsers(file.bytes);
    file.releaseBuffer();
    if (!decoded.ok()) {
        platform::print(decoded.error);
        return;
    }
    users() = std::move(decoded.users);
    noteUsersRead(*location, file.identity);
}

bool saveUserDocument(std::string_view resourceName, bool echo) {
    SteadyUsers steady;
    SharedText text = encodedUsers();
    platform::print(text ? "DONE ENCODING" : "array didn't work");
    if (echo) {
        if (text) {
            platform::printShared(text);
        } else {
            platform::print(std::string());
        }
    }
    platform::print("continuing");
    // Nothing is written after an encoding failure: an empty text must never replace the file.
    if (!text) return false;
    auto location = platform::NSBundle::mainBundle().URLForResource(resourceName, "json");
    if (!location) return false;
    // The file already holds these very bytes (the app wrote them there, in this run or an
    // earlier one): writing them again would change nothing, and it is as durable as a write.
    if (fileHoldsText(*location, text) || fileFoundHoldingText(*location, text)) {
        platform::print("tried to write");
        return true;
    }
    std::string notFlushed;
    if (!platform::rewriteFileAtomically(*location, *text, nullptr, &notFlushed)) {
        forgetFile(*location);
        platform::print("oh no");
        return false;
    }
    noteTextWritten(*location, text);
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
    // users() changes only through the load below until this returns.
    SteadyUsers steady;
    loadUserDocument();
    if (saveUserDocument("test2", true)) loadUserDocument();
    selectCurrentUser();
}

}  // namespace model
