#include "model/store/DocumentChange.h"

#include <optional>
#include <string>
#include <utility>

#include "model/AppState.h"
#include "model/store/DocumentCache.h"
#include "model/store/DocumentLock.h"
#include "model/store/DocumentStore.h"
#include "platform/foundation/Console.h"

namespace model {
namespace {

struct ChangeSettings {
    std::chrono::milliseconds lockWait{5000};
    std::function<void(ChangeStatus)> witness;
};

ChangeSettings& settings() {
    static ChangeSettings instance;
    return instance;
}

std::string waitText(std::chrono::milliseconds wait) {
    if (wait.count() % 1000 == 0) {
        const auto seconds = wait.count() / 1000;
        return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    }
    return std::to_string(wait.count()) + " ms";
}

// Whether users() may be behind the file at `location`: the file is no longer what the store
// read or wrote there, another process counted a change since this one last looked, or this
// process holds no records at all yet (it has nothing to lose by reading them).
bool recordsMayBeStale(const std::filesystem::path& location, std::optional<std::uint64_t> counted) {
    if (fileChangedSinceKnown(location)) return true;
    const std::optional<std::uint64_t> seen = changesSeen(location);
    if (counted && seen && *seen != *counted) return true;
    return users().empty();
}

}  // namespace

std::chrono::milliseconds documentLockWait() { return settings().lockWait; }
void setDocumentLockWait(std::chrono::milliseconds wait) { settings().lockWait = wait; }
void setDocumentChangeWitness(std::function<void(ChangeStatus)> witness) { settings().witness = std::move(witness); }

ChangeStatus changeUserDocument(const DocumentChangeAction& change) {
    const std::optional<std::filesystem::path> location = userDocumentLocation();
    std::optional<DocumentLock> lock;
    std::optional<std::uint64_t> counted;
    bool recordsJustRead = false;
    // Without a document there is nothing to lock or read again: the save says it has no target.
    if (location) {
        // Next in line, while another app still changes the document: what the others changed so
        // far is caught up with now, beside that change, so that under the lock only its change
        // is left to read.
        const auto catchUpMeanwhile = [&] {
            if (users().empty()) return;
            const std::optional<UsersFingerprint> before = usersKnownIn(*location);
            if (catchUpWithUserDocument(*location)) recordsJustRead = !before || usersKnownIn(*location) != before;
        };
        const DocumentLock::Outcome taken = DocumentLock::take(*location, documentLockWait(), lock, catchUpMeanwhile);
        if (taken == DocumentLock::Outcome::busy) {
            platform::print("Another app kept the document locked for " + waitText(documentLockWait()) +
                            "; nothing was changed.");
            return ChangeStatus::notTried;
        }
        // Where no lock can be had, no save can be written either: the change runs, and its save
        // says so as it always has.
        counted = lock ? std::optional<std::uint64_t>(lock->changesCounted()) : std::nullopt;
        if (recordsMayBeStale(*location, counted) && identityOf(*location)) {
            const std::optional<UsersFingerprint> before = usersKnownIn(*location);
            if (!readUserDocumentAgain(*location)) {
                platform::print("The document changed and could not be read again; nothing was changed.");
                return ChangeStatus::notTried;
            }
            selectCurrentUser();
            // A file too recently written to be trusted by its identity alone is read again, and
            // may well hold what this app knew: only different records are news.
            recordsJustRead = recordsJustRead || !before || usersKnownIn(*location) != before;
        }
        if (counted) noteChangesSeen(*location, *counted);
    }

    ChangeStatus status = ChangeStatus::refused;
    if (change(recordsJustRead)) {
        status = saveUserDocument("search", false) ? ChangeStatus::made : ChangeStatus::notSaved;
    }
    if (status == ChangeStatus::made && lock) {
        lock->countChange();
        noteChangesSeen(*location, *counted + 1);
    }
    if (settings().witness) settings().witness(status);
    return status;
}

}  // namespace model
