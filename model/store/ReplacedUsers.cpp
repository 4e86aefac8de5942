#include "model/store/ReplacedUsers.h"

#include "model/UserCodec.h"

namespace model {
namespace {

// Where the user's object that starts at `from` ends in `text`: the first line of "  }" that is
// followed by what follows a user (the separator, or the document's close after the last user).
// A text inside an object holds no line break of its own, so nothing else can look like it.
std::size_t userObjectEnd(std::string_view text, std::size_t from, bool last) {
    const std::string_view follows = last ? kDocumentClose : kUserSeparator;
    for (std::size_t at = text.find(kUserClose, from); at != std::string_view::npos;
         at = text.find(kUserClose, at + 1)) {
        if (text.substr(at + kUserClose.size()).starts_with(follows)) return at + kUserClose.size();
    }
    return std::string_view::npos;
}

}  // namespace

std::optional<ReplacedUsers> replacedUsersIn(std::string_view before, const UserPlaces& places, std::string_view now,
                                             std::size_t mostReplaced) {
    const std::size_t count = places.start.size();
    if (count == 0 || places.end.size() != count || !now.starts_with(kDocumentOpen) ||
        places.start.front() != kDocumentOpen.size()) {
        return std::nullopt;
    }
    ReplacedUsers found;
    found.places.start.resize(count);
    found.places.end.resize(count);
    std::size_t at = kDocumentOpen.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            if (now.substr(at, kUserSeparator.size()) != kUserSeparator) return std::nullopt;
            at += kUserSeparator.size();
        }
        const std::string_view was = before.substr(places.start[i], places.end[i] - places.start[i]);
        found.places.start[i] = at;
        // The same bytes from the same start are the same object: an object's text tells where
        // it ends.
        if (now.substr(at, was.size()) == was) {
            at += was.size();
        } else {
            if (found.users.size() == mostReplaced || now.substr(at, kUserOpen.size()) != kUserOpen) return std::nullopt;
            const std::size_t end = userObjectEnd(now, at + kUserOpen.size(), i + 1 == count);
            if (end == std::string_view::npos) return std::nullopt;
            found.users.push_back(i);
            at = end;
        }
        found.places.end[i] = at;
    }
    if (now.substr(at) != kDocumentClose) return std::nullopt;
    return found;
}

}  // namespace model
