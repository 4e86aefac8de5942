#include "model/store/DocumentAhead.h"

#include <utility>

#include "model/store/FileBytes.h"
#include "model/UserCodec.h"
#include "model/store/DocumentText.h"
#include "platform/foundation/NSBundle.h"

namespace model {
namespace {

WorkAhead<UserDocumentAhead>& ahead() {
    static WorkAhead<UserDocumentAhead> work;
    return work;
}

std::function<void(std::uint64_t)>& usersReadAheadHandler() {
    static std::function<void(std::uint64_t)> handler;
    return handler;
}

// The worker's job. It shares nothing with the main thread: what it makes nobody sees until
// it is taken.
std::optional<UserDocumentAhead> readAndDecode(const std::filesystem::path& path) {
    // Kept as the store's text (below), whose users are re-encoded in place as they change.
    FileBytes file = readWholeFileWithRoomToGrow(path, kMaxDocumentBytes);
    if (!file.ok()) return std::nullopt;
    std::vector<std::size_t> userStarts;
    DecodedUsers decoded = decodeUsers(file.bytes, &userStarts);
    if (!decoded.ok()) return std::nullopt;
    std::optional<UserDocumentAhead> ahead(std::in_place);
    ahead->fingerprint = fingerprintOf(decoded.users);
    // A document the app's encoder wrote is its own text: checked user by user, it is kept
    // rather than written out again.
    ahead->encoded = usersTextFoundIn(decoded.users, file.bytes, userStarts);
    ahead->encodedFoundInFile = ahead->encoded.has_value();
    file.releaseBuffer();
    // A file whose time could still hide a later write of the same size is taken only as that
    // text, which the load compares with the file first; anything else is left to the load.
    if (!ahead->encodedFoundInFile && !settled(file.identity)) return std::nullopt;
    if (!ahead->encoded) ahead->encoded = encodeUsersWithPlaces(decoded.users);
    ahead->users = std::move(decoded.users);
    ahead->identity = file.identity;
    return ahead;
}

}  // namespace

void readUserDocumentAhead() {
    if (ahead().started()) return;
    std::optional<std::filesystem::path> path = platform::NSBundle::mainBundle().pathForResource("search", "json");
    if (path) ahead().start(*path, readAndDecode, *path);
}

std::optional<UserDocumentAhead> takeUserDocumentAhead(const std::filesystem::path& path) {
    std::optional<UserDocumentAhead> result = ahead().take(path);
    if (result && !settled(result->identity) &&
        !fileHolds(path, result->identity, *result->encoded->text, kTrailingSpaceAdopted)) {
        return std::nullopt;
    }
    return result;
}

void waitForUserDocumentAhead() { ahead().wait(); }

void setUsersReadAheadHandler(std::function<void(std::uint64_t)> handler) {
    usersReadAheadHandler() = std::move(handler);
}

void tellUsersReadAheadTaken(std::uint64_t documentBytes) {
    if (usersReadAheadHandler()) usersReadAheadHandler()(documentBytes);
}

void forgetUserDocumentAhead() {
    ahead().forget();
    usersReadAheadHandler() = {};
}

}  // namespace model
