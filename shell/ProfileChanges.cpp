/*
 * Changes the signed-in user's name or picture in the user document and gives each outcome a
 * sentence for the screen. Both changes check their input first, then pass a small edit to one
 * shared template, which applies it, has the document written and puts the lists back if the write
 * fails. A picture change also leaves a photo file and a counter behind, so it undoes those two
 * itself when the document was not saved.
 */
#include "shell/ProfileChanges.h"

#include <limits>
#include <optional>
#include <vector>

#include "model/AppState.h"
#include "model/store/DocumentChange.h"
#include "model/store/DocumentStore.h"
#include "model/ImageRetriever.h"
#include "platform/foundation/Console.h"

namespace shell {
namespace {

// Only spaces and tabs go; a line break at either end stays and is then refused by usableName. The
// result is a view into the caller's text, so it must not outlive it.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Counts UTF-8 characters, not bytes: a byte of the form 10xxxxxx continues a character and is
// skipped, so "é", two bytes, counts as one. The bytes are read as unsigned because a signed char
// from 0x80 up would be negative and fail the control character test.
bool usableName(std::string_view name) {
    std::size_t characters = 0;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return false;
        if ((c & 0xC0) != 0x80) ++characters;
    }
    return characters <= kLongestDisplayName;
}

// Applies `change` to every entry of the signed-in user and writes the document; a failed
// save puts users() and currentUser() back.
template <typename Change>
ProfileOutcome changeSignedInUser(Change change) {
    // Filled at the first match, before the edit touches anything. They stand outside the callback
    // because the restore happens after changeUserDocument has returned.
    std::vector<model::a_User> usersBefore;
    model::a_User currentBefore;
    const model::ChangeStatus status = model::changeUserDocument([&](bool) {
        auto& users = model::users();
        const std::int64_t id = model::currentUser().user_ID;
        bool found = false;
        // There is no break after a match: the same user_ID may stand on several entries, and all
        // of them must get the change.
        for (auto& user : users) {
            if (user.user_ID != id) continue;
            if (!found) {
                usersBefore = users;
                currentBefore = model::currentUser();
            }
            change(user);
            found = true;
        }
        if (found) model::selectCurrentUser();
        return found;
    });
    switch (status) {
        case model::ChangeStatus::made: return ProfileOutcome::Saved;
        case model::ChangeStatus::refused: return ProfileOutcome::UserUnknown;
        case model::ChangeStatus::notSaved:
            model::users() = std::move(usersBefore);
            model::currentUser() = std::move(currentBefore);
            break;
        // Nothing is put back here: the copies may still be empty, and moving them in would empty
        // users().
        case model::ChangeStatus::notTried: break;
    }
    platform::print("The profile change was not saved; nothing changed.");
    return ProfileOutcome::SaveFailed;
}

}  // namespace

std::string_view profileMessage(ProfileOutcome outcome) {
    switch (outcome) {
        case ProfileOutcome::Saved: return "Your changes are saved.";
        case ProfileOutcome::NameEmpty: return "Your name can't be empty.";
        case ProfileOutcome::NameUnusable: return "Your name can be up to 60 letters, on one line.";
        case ProfileOutcome::PhotoUnusable: return "That photo cannot be used. Pick another one.";
        case ProfileOutcome::UserUnknown: return "Your profile could not be found, so nothing was changed.";
        case ProfileOutcome::SaveFailed: return "Your changes could not be saved. Please try again.";
    }
    // Reached only by a value outside the enum. Without a default case, the compiler can warn when
    // a new outcome has no sentence.
    return "";
}

ProfileOutcome changeDisplayName(std::string_view name) {
    const std::string_view wanted = trimmed(name);
    if (wanted.empty()) return ProfileOutcome::NameEmpty;
    if (!usableName(wanted)) return ProfileOutcome::NameUnusable;
    return changeSignedInUser([&](model::a_User& user) { user.owner = std::string(wanted); });
}

ProfileOutcome changeProfilePicture(const platform::UIImagePtr& photo) {
    if (!photo || !photo->hasPixels()) return ProfileOutcome::PhotoUnusable;
    // Looked up before the photo is written, so an unknown user leaves no file to remove.
    bool known = false;
    for (const auto& user : model::users()) known = known || user.user_ID == model::currentUser().user_ID;
    if (!known) return ProfileOutcome::UserUnknown;

    model::ImageRetriever store;
    // Read before saveImage, so that both failure paths below can put the same value back.
    const std::int64_t counterBefore = model::imageCounter();
    const std::optional<std::string> name = store.saveImage(photo);
    if (!name) {
        model::imageCounter() = counterBefore;
        return ProfileOutcome::PhotoUnusable;
    }
    const std::string reference = store.savedImageURL(*name);
    const ProfileOutcome outcome = changeSignedInUser([&](model::a_User& user) { user.profPic = reference; });
    if (outcome != ProfileOutcome::Saved) {
        // No entry references the photo now: it goes too.
        store.removeSavedImage(*name);
        model::imageCounter() = counterBefore;
        return outcome;
    }
    // The counter moves on only once the document refers to the photo, and it stops at the largest
    // value, since adding one there would overflow a signed integer.
    if (model::imageCounter() < std::numeric_limits<std::int64_t>::max()) model::imageCounter() += 1;
    return outcome;
}

}  // namespace shell
