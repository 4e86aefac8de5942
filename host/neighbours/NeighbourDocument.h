#pragma once

// The gateway's own changes to the one document: a new neighbour, a removed one. Every
// person's app changes the same file; these are read-modify-writes under the document's lock
// (model/DocumentChange.h), as the apps' own changes are.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace host::neighbours {

inline constexpr std::int64_t kStarterUserId = 123;

// Adds a user named `name` with the next free user_ID, the default distance and nothing in
// their closet or borrowed. `beforeSave(id)` runs with the id chosen, before the document is
// written: false (with `refusal` set) leaves the document as it was. Returns the id, or
// nothing with a sentence in `refusal`.
std::optional<std::int64_t> addNeighbour(const std::string& name,
                                         const std::function<bool(std::int64_t, std::string&)>& beforeSave,
                                         std::string& refusal);

// Takes out of `userId`'s closet every item that is at home: nobody can borrow them any more.
// Items they have lent out stay until they come back, so the borrowers still see their loans;
// what they have borrowed stays with its owners. False with a sentence when it could not save.
bool withdrawNeighbourItems(std::int64_t userId, std::string& refusal);

}  // namespace host::neighbours
