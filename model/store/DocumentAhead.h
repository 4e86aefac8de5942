#pragma once

// The closet's first visit reads, parses and decodes the whole user document and encodes it
// again for its copy: a tenth of a second at 100k items, seconds at a million. A worker thread
// does that work ahead, from launch, while the person is still on the first screens; the
// first load takes the result (or waits for the worker to finish) instead of reading the file
// itself, and the first save finds the text encoded. A document the app's encoder wrote is
// checked to be that text, user by user, and kept as it was read.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "model/store/DocumentCache.h"
#include "model/store/DocumentStore.h"
#include "model/store/FileIdentity.h"
#include "model/Records.h"

namespace model {

// readUserDocumentAhead (DocumentStore.h) starts the worker for the bundle's "search"."json".

// What the worker read: the document's users decoded, their fingerprint and their text as the
// store would encode it.
struct UserDocumentAhead {
    std::vector<a_User> users;
    UsersFingerprint fingerprint;
    std::optional<UsersText> encoded;  // nothing when they cannot be encoded
    bool encodedFoundInFile = false;   // `encoded` is the file's own bytes (usersTextFoundIn)
    FileIdentity identity;             // of the file as opened
};

// The worker's result for `path`, when it read that file, parsed and decoded it, and the file
// still has the identity it had when opened. A modification time then too recent to hide a
// later write of the same size is taken only for the encoder's own text, and once the file is
// found to hold it still. Nothing otherwise (a missing, unreadable, refused or recently
// changed file, another file): the caller reads the file itself, printing what a read prints.
// Either way the worker's result is let go: it is taken at most once.
std::optional<UserDocumentAhead> takeUserDocumentAhead(const std::filesystem::path& path);

// setUsersReadAheadHandler (DocumentStore.h): `handler` runs on the main thread whenever a
// load has put in place the users the worker read, with their text, giving the size of the
// document read: another reader of the same document (the browse screen's catalogue) can start
// on that text at once rather than after the rest of the closet's refresh. Replaces the handler
// set before; forgetUserDocumentAhead removes it.
// What a load calls once it has put the worker's users, read from a document of
// `documentBytes`, in place.
void tellUsersReadAheadTaken(std::uint64_t documentBytes);

// Waits until a running worker is done; its result stays, to be taken.
void waitForUserDocumentAhead();

// Waits for a running worker, drops its result and the handler (part of resetting the app's
// state).
void forgetUserDocumentAhead();

}  // namespace model
