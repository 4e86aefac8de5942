#include "model/store/DocumentStore.h"

#include <set>

#include "model/AppState.h"
#include "model/store/DocumentAhead.h"
#include "model/store/DocumentCache.h"
#include "model/store/DocumentLock.h"
#include "model/store/FileBytes.h"
#include "model/SavedItems.h"
#include "model/UserCodec.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSBundle.h"

namespace model {

namespace {

// Below this size a save's fresh pages cost little (tens of milliseconds at 36 MB), less than a
// copy made beside the person's first screens would cost them: no spare is made ahead.
constexpr std::uintmax_t kSpareAheadBytes = 64u << 20;

// A save of a large document without a spare to take would write a new file's fresh pages: the
// spares are made ahead after each closet refresh, once the screen has what it shows, while the
// person looks at it. (Made right after each save too, the copy ran beside the browse grid's
// reload that follows a borrow and slowed it by a tenth at a million items.)
void prepareSparesAhead(const std::filesystem::path& document, std::uintmax_t bytes) {
    if (bytes >= kSpareAheadBytes) platform::prepareSpareAhead(document);
}

}  // namespace

std::optional<std::filesystem::path> userDocumentLocation() {
    return platform::NSBundle::mainBundle().URLForResource("search", "json");
}

void loadUserDocument() {
    // A bundle without its document is an incomplete installation: the app shows empty screens.
    auto location = userDocumentLocation();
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
    readUserDocumentAgain(*location);
}

bool readUserDocumentAgain(const std::filesystem::path& location) {
    // Counted before the read, as readUserDocument does.
    const std::optional<std::uint64_t> changes = documentChangesCounted(location);
    if (catchUpWithFile(location)) {
        if (changes) noteChangesSeen(location, *changes);
        return true;
    }
    return readUserDocument(location);
}

bool catchUpWithUserDocument(const std::filesystem::path& location) {
    // Another app's change puts a new file in place: a file with the identity the store knows is
    // left to the store's other checks, which compare a recent file's content (at a million items,
    // tens of milliseconds that a caught-up reading would only add to).
    const std::optional<FileIdentity> known = identityKnownOf(location);
    const std::optional<FileIdentity> now = identityOf(location);
    if (!known || !now || *known == *now) return false;
    const std::optional<std::uint64_t> changes = documentChangesCounted(location);
    if (!catchUpWithFile(location)) return false;
    if (changes) noteChangesSeen(location, *changes);
    return true;
}

bool readUserDocument(const std::filesystem::path& location) {
    // Counted before the read: each change is written into the document before it is counted,
    // so the read that follows holds at least every change counted so far.
    const std::optional<std::uint64_t> changes = documentChangesCounted(location);
    FileBytes file = readWholeFile(location, kMaxDocumentBytes);
    if (!file.ok()) {
        platform::print(file.error);
        return false;
    }
    DecodedUsers decoded = decodeUsers(file.bytes);
    file.releaseBuffer();
    if (!decoded.ok()) {
        platform::print(decoded.error);
        return false;
    }
    users() = std::move(decoded.users);
    noteUsersRead(location, file.identity);
    if (changes) noteChangesSeen(location, *changes);
    return true;
}

void readDocument(const std::filesystem::path& path, FileBytes& into) {
    readWholeFile(path, kMaxDocumentBytes, into);
}

std::optional<FileBytes> readSettledDocument(const std::filesystem::path& path) {
    return readSettledFile(path, kMaxDocumentBytes);
}

void forgetDocumentStore() {
    forgetUserDocumentAhead();
    forgetDocumentCache();
}

namespace {

// Echoes `text` on the console: from the file at `location` when it holds the text now (the save
// has just written it there or found it there), so that the console keeps no copy of the text
// while a slow terminal reads it, and from memory otherwise.
void echo(const SharedText& text, const std::optional<std::filesystem::path>& location) {
    const int file = location ? openFileHoldingText(*location, text) : -1;
    if (file >= 0) {
        platform::printFile(file);
    } else {
        platform::printShared(text);
    }
}

// Whether the bundle has something named "<name>.json" that is not a regular file (a folder, a
// link to nowhere or to a folder): a copy target that is there but cannot be written.
bool somethingElseNamed(std::string_view resourceName) {
    const std::filesystem::path& bundle = platform::NSBundle::mainBundle().bundlePath();
    if (bundle.empty() || !platform::isPlainFileName(resourceName)) return false;
    std::error_code error;
    return std::filesystem::symlink_status(bundle / (std::string(resourceName) + ".json"), error).type() !=
           std::filesystem::file_type::not_found && !error;
}

// Folders whose files have been written in place this run: told once each.
std::set<std::filesystem::path>& foldersWrittenInPlace() {
    static std::set<std::filesystem::path> folders;
    return folders;
}

}  // namespace

bool saveUserDocument(std::string_view resourceName, bool echoText) {
    // A saved item whose owner took it away is no use to keep: every save drops it. A refresh
    // keeps the users' fingerprint across its load, this save and the load after it; the one
    // it kept is no longer theirs, and with it the load after would believe that users() still
    // hold what the document does.
    if (dropGoneSavedItems(users())) forgetSteadyFingerprint();
    SteadyUsers steady;
    SharedText text = encodedUsers();
    platform::print(text ? "DONE ENCODING" : "array didn't work");
    // Nothing is written after an encoding failure: an empty text must never replace the file.
    if (!text) {
        if (echoText) platform::print(std::string());
        platform::print("continuing");
        return false;
    }
    // The text is echoed before "continuing" and the outcome of the write; the write itself
    // runs first, so that the echo can come from the file written.
    auto location = platform::NSBundle::mainBundle().URLForResource(resourceName, "json");
    auto finish = [&](bool wrote, const char* outcome) {
        if (echoText) echo(text, wrote ? location : std::nullopt);
        platform::print("continuing");
        if (outcome) platform::print(outcome);
        return wrote;
    };
    if (!location) return finish(false, somethingElseNamed(resourceName) ? "oh no" : nullptr);
    // The file already holds these very bytes (the app wrote them there, in this run or an
    // earlier one): writing them again would change nothing, and it is as durable as a write.
    if (fileHoldsText(*location, text) || fileFoundHoldingText(*location, text)) {
        return finish(true, "tried to write");
    }
    std::string notFlushed;
    bool inPlace = false;
    if (!platform::rewriteFileAtomicallyOrInPlace(*location, *text, inPlace, nullptr, &notFlushed)) {
        forgetFile(*location);
        return finish(false, "oh no");
    }
    noteTextWritten(*location, text);
    finish(true, "tried to write");
    // The file holds the new text now, so the change stands; only its durability is in doubt.
    if (!notFlushed.empty()) {
        platform::print("The change is saved but may not survive a power cut (" + notFlushed + ")");
    }
    const std::filesystem::path folder = location->parent_path();
    if (inPlace && foldersWrittenInPlace().insert(folder).second) {
        platform::print("The change is saved, but not crash-safe: " + folder.string() +
                        " lets no new file be made, so its files are written over in place");
    }
    return true;
}

void removeDocumentSpares() {
    std::set<std::filesystem::path> folders;
    for (const char* name : {"search", "test2"}) {
        const auto location = platform::NSBundle::mainBundle().URLForResource(name, "json");
        std::error_code error;
        // Spares are made beside the file a link leads to.
        if (location) folders.insert(std::filesystem::weakly_canonical(*location, error).parent_path());
    }
    for (const std::filesystem::path& folder : folders) platform::removeSpares(folder);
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
    if (auto location = userDocumentLocation()) {
        if (const auto identity = identityOf(*location)) prepareSparesAhead(*location, identity->size);
    }
}

}  // namespace model
