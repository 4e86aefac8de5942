#pragma once

// The items a person keeps a heart on: the signed-in user's "saved" list of item_id numbers.
// Toggling one writes the document at once, as a borrow does; a save of the document drops
// the ids that no closet holds any more.

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/Records.h"

namespace model {

// Whether the signed-in user (currentUser) saved the item with this id.
bool isSaved(std::int64_t itemId);

// The signed-in user's saved ids (empty when none).
std::vector<std::int64_t> savedIDs();

enum class SaveToggle {
    Saved,      // now saved, the document written
    Forgotten,  // no longer saved, the document written
    NoUser,     // users() has no entry for the signed-in user; nothing changed
    SaveFailed, // the document could not be written; users() and currentUser() as before
};

// Saves the item for the signed-in user, or forgets it when it is saved already, in every
// entry of users() with the signed-in id and in currentUser, then writes "search"."json".
SaveToggle toggleSaved(std::int64_t itemId);

// Drops from every user's "saved" the ids that no closet item of any user has; true when it
// dropped any.
bool dropGoneSavedItems(std::vector<a_User>& users);

inline constexpr std::string_view kSaveFailedText = "Your saved items could not be written. Please try again.";

}  // namespace model
