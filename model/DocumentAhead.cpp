#include "model/DocumentAhead.h"

#include <future>
#include <string>
#include <utility>

#include "model/FileBytes.h"
#include "model/UserCodec.h"
#include "platform/NSBundle.h"

namespace model {
namespace {

struct Pending {
    std::string path;
    std::future<std::optional<UserDocumentAhead>> result;
};

std::optional<Pending>& pending() {
    static std::optional<Pending> instance;
    return instance;
}

// The worker's job. It shares nothing with the main thread: what it makes nobody sees until
// it is taken.
std::optional<UserDocumentAhead> readAndDecode(const std::filesystem::path& path) {
    // A file whose time could still hide a later write of the same size is left to the load:
    // not even read here, where its bytes would only double what the load reads.
    const std::optional<FileIdentity> found = identityOf(path);
    if (!found || !settled(*found)) return std::nullopt;
    FileBytes file = readWholeFile(path, kMaxDocumentBytes);
    if (!file.ok() || !settled(file.identity)) return std::nullopt;
    std::optional<platform::JsonValue> tree = platform::JsonValue::parsePaddedStraight(file.bytes);
    if (!tree) return std::nullopt;  // the load reads it again and says why
    file.releaseBuffer();
    DecodedUsers decoded = decodeUsers(*tree);
    if (!decoded.ok()) return std::nullopt;
    std::optional<UserDocumentAhead> ahead(std::in_place);
    ahead->fingerprint = fingerprintOf(decoded.users);
    ahead->encoded = encodeUsersWithPlaces(decoded.users);
    ahead->users = std::move(decoded.users);
    ahead->tree = std::move(*tree);
    ahead->identity = file.identity;
    return ahead;
}

}  // namespace

void readUserDocumentAhead() {
    if (pending()) return;
    std::optional<std::filesystem::path> path = platform::NSBundle::mainBundle().pathForResource("search", "json");
    if (!path) return;
    pending() = Pending{path->string(), std::async(std::launch::async, readAndDecode, *path)};
}

std::optional<UserDocumentAhead> takeUserDocumentAhead(const std::filesystem::path& path) {
    if (!pending() || !pending()->result.valid()) return std::nullopt;
    const bool samePath = pending()->path == path.string();
    std::optional<UserDocumentAhead> ahead = pending()->result.get();
    if (!ahead || !samePath) return std::nullopt;
    const std::optional<FileIdentity> now = identityOf(path);
    if (!now || !(*now == ahead->identity)) return std::nullopt;
    return ahead;
}

void waitForUserDocumentAhead() {
    if (pending() && pending()->result.valid()) pending()->result.wait();
}

void forgetUserDocumentAhead() {
    waitForUserDocumentAhead();
    pending().reset();
}

}  // namespace model
