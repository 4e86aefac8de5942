#include "host/neighbours/NeighbourDocument.h"

#include <algorithm>
#include <mutex>

#include "model/AppState.h"
#include "model/DocumentStore.h"
#include "model/FileBytes.h"
#include "model/UserCodec.h"
#include "platform/foundation/Console.h"

namespace host::neighbours {
namespace {

constexpr char kNotSaved[] = "The change could not be saved on this computer. Please try again.";
constexpr char kNoDocument[] = "This Lendrobe has no document to add people to.";

// The gateway's users() is its own: nothing else in this process reads it.
std::mutex& documentMutex() {
    static std::mutex mutex;
    return mutex;
}

// Reads the document into users(). A document that does not read (edited by hand, half
// copied) is refused before anything is changed: saving over it would lose everyone in it.
bool readDocument(std::string& refusal) {
    const auto location = model::userDocumentLocation();
    if (!location) {
        refusal = kNoDocument;
        return false;
    }
    const model::FileBytes file = model::readWholeFile(*location, model::kMaxDocumentBytes);
    const model::DecodedUsers decoded = file.ok() ? model::decodeUsers(file.bytes) : model::DecodedUsers{};
    if (!file.ok() || !decoded.ok()) {
        refusal = "The document of this Lendrobe cannot be read just now, so nothing was changed. "
                  "The person who runs it can check it with \"lendrobe check\".";
        return false;
    }
    model::users() = decoded.users;
    return true;
}

}  // namespace

std::optional<std::int64_t> addNeighbour(const std::string& name,
                                         const std::function<bool(std::int64_t, std::string&)>& beforeSave,
                                         std::string& refusal) {
    std::lock_guard lock(documentMutex());
    if (!readDocument(refusal)) return std::nullopt;
    auto& users = model::users();
    std::int64_t next = kStarterUserId;
    for (const auto& user : users) next = std::max(next, user.user_ID);
    ++next;
    if (!beforeSave(next, refusal)) return std::nullopt;
    model::a_User user;
    user.user_ID = next;
    user.owner = name;
    user.distance = model::kDefaultDistance;
    users.push_back(std::move(user));
    const bool saved = model::saveUserDocument("search", false);
    platform::flushConsole();
    if (!saved) {
        users.pop_back();
        refusal = kNotSaved;
        return std::nullopt;
    }
    return next;
}

bool withdrawNeighbourItems(std::int64_t userId, std::string& refusal) {
    std::lock_guard lock(documentMutex());
    if (!readDocument(refusal)) return false;
    auto& users = model::users();
    const auto before = users;
    for (auto& user : users) {
        if (user.user_ID != userId) continue;
        std::erase_if(user.closet, [](const model::Item& item) { return !item.borrowed; });
    }
    if (users == before) return true;
    const bool saved = model::saveUserDocument("search", false);
    platform::flushConsole();
    if (!saved) {
        users = before;
        refusal = kNotSaved;
        return false;
    }
    return true;
}

std::optional<std::string> neighbourName(std::int64_t userId) {
    std::lock_guard lock(documentMutex());
    std::string ignored;
    if (!readDocument(ignored)) return std::nullopt;
    for (const auto& user : model::users()) {
        if (user.user_ID == userId) return user.owner;
    }
    return std::nullopt;
}

}  // namespace host::neighbours
