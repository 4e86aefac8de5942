#pragma once

// The one way the app changes the user document: a read-modify-write of "search"."json" under
// the document's lock (DocumentLock.h), which every app process on the document takes around
// each change. Under it, records that another process has made stale are read again from the
// file before the change looks at them, so a change is always checked and made on what the
// file holds, and none is written over another's.

#include <chrono>
#include <cstdint>
#include <functional>

namespace model {

enum class ChangeStatus {
    // The change is in users() and currentUser(), and the document holds it.
    made,
    // The change looked at the records and refused: it changed nothing, nothing was written.
    refused,
    // The change was made in users() but the document could not be written: the caller puts
    // back what it changed.
    notSaved,
    // The change never ran: another app held the document's lock for the whole wait, or the
    // file changed and could not be read again. A line on the console says which; users()
    // holds what it held (or, after a failed reading, is as it was).
    notTried,
};

// `change` looks at users() and currentUser(), which are what the document holds now, and
// either makes its change there and returns true, or changes nothing and returns false.
// `recordsJustRead` tells it the records were read again because another process changed the
// file since this one last read or wrote it: a refusal then is news to the person ("Someone has
// just borrowed this."), not something the screen already showed.
using DocumentChangeAction = std::function<bool(bool recordsJustRead)>;

// Takes the document's lock (waiting at most documentLockWait()), reads the records again when
// the file changed since this app last read or wrote it (users(), then currentUser() selected),
// runs `change`, and when it made its change writes the document as saveUserDocument("search")
// does, with the same console lines. `change` runs under the lock: it should do nothing slow
// that it could do before (writing photos, encoding images).
ChangeStatus changeUserDocument(const DocumentChangeAction& change);

// How long a change waits for another app's hold on the lock before it gives up (5 seconds;
// tests shorten it).
std::chrono::milliseconds documentLockWait();
void setDocumentLockWait(std::chrono::milliseconds wait);

// Called after each change that ran, with what came of it, while the lock is still held: the
// order of the calls across processes is the order the lock was granted in (a drill records it
// to check that no change is lost). Nothing by default.
void setDocumentChangeWitness(std::function<void(ChangeStatus)> witness);

}  // namespace model
