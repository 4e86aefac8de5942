#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace model {

// Where the bundle's user document "search"."json" is, when it has one: the one place that
// names it for every reader outside the store (the browse catalogue).
std::optional<std::filesystem::path> userDocumentLocation();

// Reads the user document "search"."json" of the main bundle into users(). A failure prints
// one line and leaves users() as it was; a missing document prints nothing. A document that
// is still what the store last read or wrote, while users() still holds what it decodes to,
// is not read again (DocumentCache.h).
void loadUserDocument();

// Reads and decodes the document at `location` into users(), whatever the store remembers of
// it. A failure prints one line and leaves users() as it was. (The store's own: a change reads
// the document again through it when another process changed the file.)
bool readUserDocument(const std::filesystem::path& location);

// Brings users() up to the document at `location` when another app changed it since the store
// last read or wrote it: decodes only the users whose objects that change replaced, when the file
// is the store's text with some users' objects replaced (catchUpWithFile, DocumentCache.h), and
// reads and decodes it whole otherwise. False, with one line printed, when it could not be read.
bool readUserDocumentAgain(const std::filesystem::path& location);

// The same only where it is cheap: when another app put a new file at `location` since the store
// last read or wrote it, by replacing some users' objects, users() and the store's text are
// brought up to it by decoding only those users, and the file holds the store's text again (for a
// reader of that text, DocumentText.h). False, with nothing changed, otherwise (a file that kept
// its identity included: only a whole reading tells what changed in it).
bool catchUpWithUserDocument(const std::filesystem::path& location);

// Writes users() over the bundle resource "<resourceName>.json", replacing it atomically and
// durably. Prints "DONE ENCODING" (or "array didn't work"), the text when `echo` is set,
// "continuing", then "tried to write" or "oh no". Returns whether it wrote. An encoding
// failure or a missing resource never writes. A target that still holds exactly these bytes
// (the store wrote them there, or found them there) is not written again: it prints "tried to
// write" all the same.
// A write whose folder could not be flushed after the new file was put in place has written
// (the file holds the new text): it adds a line saying the change may not survive a power cut.
// A folder that lets no new file be made gets the target written in place, and the first such
// save in that folder adds a line saying its saves are not crash-safe there.
// A target that is there but is not a file that can be written (a folder, a link to nowhere)
// prints "oh no".
bool saveUserDocument(std::string_view resourceName, bool echo);

// What the store does when the app stops: the spare files kept beside the documents for fast
// saves are removed (platform::removeSpares).
void removeDocumentSpares();

// Starts reading the document ahead on a worker thread, from launch (DocumentAhead.h), unless
// that has started already; `handler` runs on the main thread whenever a load has put the
// worker's users in place, with the size of the document read. Main thread only.
void readUserDocumentAhead();
void setUsersReadAheadHandler(std::function<void(std::uint64_t documentBytes)> handler);

// Forgets everything the store remembers, waiting for its worker first (tests run several apps
// in one process).
void forgetDocumentStore();

// Copies into currentUser() the last user of users() whose user_ID is currentUserID().
void selectCurrentUser();

// The closet's sequence: load, save the copy "test2" with echo, load again if that wrote,
// select the current user.
void refreshFromDocument();

}  // namespace model
