#pragma once

// What the document store remembers between its steps, so that work which would change
// nothing is skipped while everything observable stays as it was:
//   - a load of a file whose identity (and, while its modification time is too recent to
//     trust alone, content) is what the store last read or wrote there, while users() still
//     holds exactly what that file decodes to;
//   - encoding users whose records did not change since they were last encoded;
//   - writing a file that already holds the very bytes to be written.
// Whether users() changed is told by a hash of every field of every user, so any change,
// by whatever code, is noticed.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/store/DocumentText.h"
#include "model/store/FileIdentity.h"
#include "model/Records.h"

namespace model {

// A hash of every field of each user, in order. Decoding what encodeUsers wrote gives the very
// same users, so the fingerprint of the users a text was encoded from is also the fingerprint
// of what reading that text gives.
struct UsersFingerprint {
    std::vector<std::uint64_t> perUser;

    bool operator==(const UsersFingerprint&) const = default;
};
UsersFingerprint fingerprintOf(const std::vector<a_User>& users);

// While one lives, users() changes only through the store (the store's own sequence runs
// inside one): its fingerprint is computed once and kept until the store replaces users().
class SteadyUsers {
public:
    SteadyUsers();
    ~SteadyUsers();
    SteadyUsers(const SteadyUsers&) = delete;
    SteadyUsers& operator=(const SteadyUsers&) = delete;
};
// The store changed users() itself while a SteadyUsers lives: the fingerprint is computed again.
void forgetSteadyFingerprint();

// True when users() equals what reading and decoding `path` would give now.
bool usersMatchFile(const std::filesystem::path& path);
// users() has just been decoded from the file at `path`, which had `identity` when opened.
void noteUsersRead(const std::filesystem::path& path, const FileIdentity& identity);

// users() brought up to the file at `path`, which another app changed by replacing some users'
// objects in the text the store holds (ReplacedUsers.h), as each change made under the
// document's lock does: only those users are decoded, the file's bytes become the store's text
// (the replacement is one more splice, so a reader of the text catches up alike), and the file
// is known as if the store had written it. The indexes of the users replaced, none when the file
// holds the store's very text. Nothing when the file is no such text, or users() is not what the
// store's text encodes: users() is then as it was, and the caller reads the whole document.
std::optional<std::vector<std::size_t>> catchUpWithFile(const std::filesystem::path& path);

// True when the store read or wrote the file at `path` and it is no longer what the store read
// or wrote there (another process, or a person, changed it since). False for a file the store
// knows nothing of.
bool fileChangedSinceKnown(const std::filesystem::path& path);

// The fingerprint of what the file at `path` decoded to when the store last read or wrote it.
std::optional<UsersFingerprint> usersKnownIn(const std::filesystem::path& path);

// The count of changes made under the document's lock (DocumentLock.h) that users() is known
// to include: the count read before the document was last read, or left by this app's own
// last change. Nothing until then.
void noteChangesSeen(const std::filesystem::path& path, std::uint64_t count);
std::optional<std::uint64_t> changesSeen(const std::filesystem::path& path);

// The document text of users() (as encodeUsers gives it), re-encoding only the users that
// changed since the last call. Null when encoding fails.
SharedText encodedUsers();

// A line feed or so after a document's text (an editor's, a generator's) changes nothing a
// reader sees: a file the store read rather than wrote holds the text with up to this much
// white space after it.
inline constexpr std::size_t kTrailingSpaceAdopted = 64;

// A document text as encodeUsers gives it, with where each user's object lies in it.
struct UsersText {
    std::shared_ptr<std::string> text;  // with kReadSlackBytes of spare capacity
    UserPlaces places;                   // user i's object is text[places.start[i], places.end[i])
};
// Encodes `all` so; nothing when a user cannot be encoded. Reads only `all`: any thread may
// call it.
std::optional<UsersText> encodeUsersWithPlaces(const std::vector<a_User>& all);

// The same text made from `bytes` themselves, when they already hold it (with at most a little
// white space after it), user i's object starting at userStart[i] (as decodeUsers found them):
// each user is encoded and compared with its place rather than written out afresh, in parts on
// several threads, and the bytes become the text (they are taken then, and left otherwise).
// Nothing when they hold anything else. Reads only its arguments: any thread may call it.
std::optional<UsersText> usersTextFoundIn(const std::vector<a_User>& all, std::string& bytes,
                                          const std::vector<std::size_t>& userStart);

// users() has just been given the users a worker read ahead from the file at `path`, which
// had `identity` when opened: `fingerprint` is theirs and `encoded` (when the worker made it)
// their text, which the store keeps as if it had encoded them itself. `textFoundInFile`: the
// worker found that text in the file (usersTextFoundIn), which is then known to hold it, as
// adoptTextInFile would find.
void noteUsersReadAhead(const std::filesystem::path& path, const FileIdentity& identity,
                        UsersFingerprint fingerprint, std::optional<UsersText> encoded, bool textFoundInFile);

// True when the file at `path` holds exactly `text` (as the store last wrote it).
bool fileHoldsText(const std::filesystem::path& path, const SharedText& text);
// For a file the store knows nothing of yet (the first save of a run): true when it already
// holds exactly `text`, the encoding of the users() of now (an earlier run wrote it there). It
// is then flushed to its device, as durable as a write of `text` would make it, and known
// from then on as if the store had written it.
bool fileFoundHoldingText(const std::filesystem::path& path, const SharedText& text);
// The file at `path`, open and held for reading (platform::holdForReading), when the store has
// just found `text` there or written it there (fileHoldsText, fileFoundHoldingText,
// noteTextWritten) and the file opened is still that very file: its bytes are the text. -1
// otherwise.
int openFileHoldingText(const std::filesystem::path& path, const SharedText& text);
// `text`, the encoding of the users() of now, has just been written to `path`.
void noteTextWritten(const std::filesystem::path& path, const SharedText& text);
// Nothing more is known about `path` (a failed write may have left anything there).
void forgetFile(const std::filesystem::path& path);
// The identity `path` had when the store last read it or wrote it; nothing when it has not, or
// forgot it. No file is examined: a watcher compares it with what it finds there to tell the
// store's own saves from another program's.
std::optional<FileIdentity> identityKnownOf(const std::filesystem::path& path);

// One re-encoding of some users in place: the text of version `fromVersion` became that of
// `toVersion` by replacing the objects of `users` (indexes into users(), whose count stayed).
struct SpliceStep {
    std::uint64_t fromVersion = 0;
    std::uint64_t toVersion = 0;
    std::vector<std::size_t> users;
};

// Forgets everything (tests run several apps in one process).
void forgetDocumentCache();

// What the store did, for tests that check work was skipped.
struct DocumentWork {
    std::uint64_t filesDecoded = 0;     // whole reads and decodes of a user document
    std::uint64_t filesCompared = 0;    // content comparisons of a recently changed file
    std::uint64_t usersEncoded = 0;     // user objects encoded
    std::uint64_t filesWritten = 0;     // notes of a written file
    std::uint64_t readsAhead = 0;       // documents a worker read and decoded ahead
    std::uint64_t catchUps = 0;         // files caught up with by decoding only replaced users
    std::uint64_t usersCaughtUp = 0;    // user objects decoded so

    // Every reading of a document, whole or caught up with.
    std::uint64_t reads() const { return filesDecoded + catchUps; }
};
const DocumentWork& documentWork();

}  // namespace model
