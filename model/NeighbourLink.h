#pragma once

// In neighbours mode one computer serves a household: every person has an app process of their
// own, and the host in front of them keeps the accounts and invitations. A person's app asks
// that host through this link; in the single-person app there is no link at all, and every
// screen behaves as it always has.
//
// Decisions:
// - The screens know only this interface; the host's side (host/web/PersonChannel.h) speaks the
//   wire format. Requests are made on the main thread and every reply runs on the main thread,
//   later: nothing waits for the host, so the screen keeps drawing while a log-in is delayed.
// - A password passes through once, into the request, and is not kept here afterwards.
// - A guest (someone who opened an invitation or the address, not yet signed in) has no user:
//   currentUserID() is kNobody until signInAs.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/UIImage.h"

namespace model {

// The current user id of a guest: no document entry has it.
inline constexpr std::int64_t kNobody = std::numeric_limits<std::int64_t>::min();

// A person who has joined, as the host lists them for the person who started it.
struct Neighbour {
    std::int64_t user_ID = 0;
    std::string name;
    std::string email;
};

struct NeighbourAnswer {
    // loanEnded: the item said to be back has an owner nobody can confirm it for, so the claim
    // ended the loan; waiting: its owner is yet to confirm it.
    enum class Kind { signedIn, invitation, people, removed, loanEnded, waiting, loggedOut, passwordChanged, refused };
    Kind kind = Kind::refused;
    std::int64_t userID = 0;        // signedIn, removed
    std::int64_t itemID = 0;        // loanEnded
    std::string link;               // invitation
    platform::UIImagePtr code;      // invitation: the link's QR code, made by the link's end
    std::vector<Neighbour> people;  // people
    std::string sentence;           // refused: one plain sentence to show
};

class NeighbourLink {
public:
    using Reply = std::function<void(const NeighbourAnswer&)>;

    virtual ~NeighbourLink() = default;
    virtual void signUp(std::string_view name, std::string_view email, std::string_view password, Reply reply) = 0;
    // `who`: a name or an e-mail address.
    virtual void logIn(std::string_view who, std::string_view password, Reply reply) = 0;
    virtual void invite(Reply reply) = 0;
    virtual void people(Reply reply) = 0;
    virtual void remove(std::int64_t userID, Reply reply) = 0;
    // Tells the host that this person has just said the item is back (the claim is written).
    virtual void claimed(std::int64_t itemID, Reply reply) = 0;
    // Ends this person's sessions; the host stops this app once it has answered.
    virtual void logOut(Reply reply) = 0;
    // The signed-in person's password becomes `next` when `current` is the one they have.
    virtual void changePassword(std::string_view current, std::string_view next, Reply reply) = 0;
};

// What this app is in neighbours mode; nothing in the single-person app.
struct NeighboursMode {
    std::shared_ptr<NeighbourLink> link;
    bool guest = false;      // not signed in yet
    bool maySignUp = false;  // a guest who came with a valid invitation
};
std::optional<NeighboursMode>& neighboursMode();

// True in neighbours mode while nobody is signed in to this app.
bool isGuest();

// The user who started the host, who alone may see and remove the others.
inline constexpr std::int64_t kStarterUserID = 123;

// Makes this app user `userID`: the current user id, the names of the photos it saves, and the
// records read afresh from the document with that user selected (the initial record, with this
// id, when the document has no such user yet).
void signInAs(std::int64_t userID);

// Neighbours mode for a guest: nobody is signed in until signInAs.
void startAsGuest(std::shared_ptr<NeighbourLink> link, bool maySignUp);

}  // namespace model
