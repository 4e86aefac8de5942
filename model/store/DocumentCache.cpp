#include "model/store/DocumentCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>

#include "model/AppState.h"
#include "model/store/FileBytes.h"
#include "model/store/ReplacedUsers.h"
#include "model/UserCodec.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/system/HugePages.h"
#include "platform/system/InParts.h"

namespace model {
namespace {

// ---- fingerprints ------------------------------------------------------------------------

std::uint64_t mix(std::uint64_t x) {
    // splitmix64's finaliser: every input bit reaches every output bit.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

std::uint64_t load64(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

std::uint64_t load32(const char* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Both halves of the 128-bit product, folded together: one multiplication mixes two words.
std::uint64_t foldedProduct(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

constexpr std::uint64_t kFirstWordKey = 0x2d358dccaa6c78a5ULL;
constexpr std::uint64_t kLastWordKey = 0x8bb84b93962eacc9ULL;
constexpr std::uint64_t kLengthKey = 0x4b33a62ed433d4a3ULL;

// A hash of a text and its length, inline: the texts of a record are short, and a call per
// text would cost more than the hashing. Up to 16 bytes are read as two words that may
// overlap; (length, first word, last word) names such a text exactly.
std::uint64_t textHash(std::string_view text) {
    const char* bytes = text.data();
    const std::size_t length = text.size();
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::uint64_t seed = kLengthKey ^ length;
    if (length >= 8 && length <= 16) {
        first = load64(bytes);
        last = load64(bytes + length - 8);
    } else if (length >= 4 && length < 8) {
        first = load32(bytes);
        last = load32(bytes + length - 4);
    } else if (length > 0 && length < 4) {
        first = (std::uint64_t{static_cast<unsigned char>(bytes[0])} << 16) |
                (std::uint64_t{static_cast<unsigned char>(bytes[length / 2])} << 8) |
                static_cast<unsigned char>(bytes[length - 1]);
    } else if (length > 16) {
        for (std::size_t at = 0; at + 16 < length; at += 16) {
            seed = foldedProduct(load64(bytes + at) ^ kFirstWordKey, load64(bytes + at + 8) ^ seed);
        }
        first = load64(bytes + length - 16);
        last = load64(bytes + length - 8);
    }
    return foldedProduct(first ^ kFirstWordKey, last ^ seed ^ kLastWordKey);
}

// Each field in its own hash, summed with a distinct odd weight per field: the fields are
// hashed independently of each other (no chain of mixes through the record), and a change of
// any one field always changes the sum (an odd weight is invertible modulo 2^64).
std::uint64_t itemHash(const Item& item) {
    std::uint64_t priceBits;
    std::memcpy(&priceBits, &item.price, sizeof priceBits);
    std::uint64_t sum = static_cast<std::uint64_t>(item.item_id) * 0x9e3779b97f4a7c15ULL;
    sum += textHash(item.name) * 0xc2b2ae3d27d4eb4fULL;
    sum += static_cast<std::uint64_t>(item.owner) * 0x165667b19e3779f9ULL;
    sum += (item.borrowed ? 1u : 2u) * 0xd6e8feb86659fd93ULL;
    sum += static_cast<std::uint64_t>(item.borrowed_by) * 0xa0761d6478bd642fULL;
    sum += textHash(item.image) * 0xe7037ed1a0b428dbULL;
    sum += textHash(item.color) * 0x8ebc6af09c88c6e3ULL;
    sum += textHash(item.size) * 0x589965cc75374cc3ULL;
    sum += priceBits * 0x1d8e4e27c47d124fULL;
    sum += textHash(item.category) * 0xff51afd7ed558ccdULL;
    sum += textHash(item.distance) * 0xc4ceb9fe1a85ec53ULL;
    sum += (item.due ? textHash(*item.due) : 0x5851f42d4c957f2dULL) * 0x94d049bb133111ebULL;
    sum += (item.description ? textHash(*item.description) : 0x2545f4914f6cdd1dULL) * 0xbf58476d1ce4e5b9ULL;
    sum += (item.from ? textHash(*item.from) : 0x8cb92ba72f3d8dd7ULL) * 0xd1342543de82ef95ULL;
    if (item.photos) {
        std::uint64_t photos = 0x9e3779b97f4a7c15ULL + item.photos->size();
        for (const std::string& photo : *item.photos) photos = photos * 0x100000001b3ULL + textHash(photo);
        sum += photos * 0xa0761d6478bd642fULL;
    }
    if (item.return_claimed) sum += (*item.return_claimed ? 3u : 4u) * 0x9fb21c651e98df25ULL;
    return sum;
}

struct Hasher {
    std::uint64_t state = 0x6c656e64726f6265ULL;
    void add(std::uint64_t value) { state = mix(state ^ value); }
    void add(std::string_view text) { add(textHash(text)); }
};

void addItems(Hasher& hasher, const std::vector<Item>& items) {
    hasher.add(items.size());
    for (const Item& item : items) hasher.add(itemHash(item));
}

std::uint64_t userHash(const a_User& user) {
    Hasher hasher;
    hasher.add(static_cast<std::uint64_t>(user.user_ID));
    hasher.add(user.profPic);
    hasher.add(user.owner);
    hasher.add(user.distance);
    addItems(hasher, user.borrowed);
    addItems(hasher, user.closet);
    if (user.saved) {
        hasher.add(user.saved->size() + 1);
        for (std::int64_t id : *user.saved) hasher.add(static_cast<std::uint64_t>(id));
    }
    if (user.history) {
        hasher.add(user.history->size() + 0x9e37u);
        for (const LoanRecord& loan : *user.history) {
            hasher.add(static_cast<std::uint64_t>(loan.item_id));
            hasher.add(loan.name);
            hasher.add(loan.role);
            hasher.add(static_cast<std::uint64_t>(loan.other));
            hasher.add(loan.from);
            hasher.add(loan.to);
            hasher.add(std::bit_cast<std::uint64_t>(loan.price));
        }
    }
    return hasher.state;
}

// ---- state -------------------------------------------------------------------------------

// What the store last read from or wrote to one file.
struct FileRecord {
    FileIdentity identity;
    bool settled = false;
    // The version of the encoded text written there; 0 for a file that was read.
    std::uint64_t textVersion = 0;
    // What decoding the file gives, when known.
    std::optional<UsersFingerprint> users;
    // For a file that was read: the version of the store's text it was found to hold byte for
    // byte (for readers of the text only: the store still writes such a file as before), or to
    // differ from.
    std::uint64_t heldVersion = 0;
    std::uint64_t differsFromVersion = 0;
};

struct StoreEncoding {
    std::shared_ptr<std::string> text;  // null until the first encoding
    std::uint64_t version = 0;          // changes whenever the bytes do
    std::vector<std::uint64_t> userHash;
    UserPlaces places;  // each user's object is text[places.start[i], places.end[i])
    // The recent splices, oldest first: what a reader holding an older version needs to catch
    // up. A fresh encoding clears it (every user may have moved).
    std::vector<SpliceStep> splices;
};

// Enough for a reader that catches up after every few steps; one further behind reads afresh.
constexpr std::size_t kSplicesKept = 64;

// Fewer users than this are hashed, or checked against a text, on the calling thread alone.
constexpr std::size_t kUsersWorthParts = 256;

struct CacheState {
    std::map<std::string, FileRecord> files;
    std::map<std::string, std::uint64_t> changesSeen;
    StoreEncoding encoded;
    std::uint64_t nextVersion = 1;
    int steadyDepth = 0;
    std::optional<UsersFingerprint> steadyFingerprint;
    DocumentWork work;
};

CacheState& state() {
    static CacheState instance;
    return instance;
}

std::string keyOf(const std::filesystem::path& path) { return path.lexically_normal().string(); }

const UsersFingerprint& currentFingerprint() {
    CacheState& s = state();
    if (s.steadyDepth > 0 && s.steadyFingerprint) return *s.steadyFingerprint;
    s.steadyFingerprint = fingerprintOf(users());
    return *s.steadyFingerprint;
}

// Compares the file at `path` (still `identity`) with `text`, as work the store did. Nothing
// when it does not hold the text; otherwise whether its identity, taken before this
// comparison, can be trusted alone from now on (settledAt).
std::optional<bool> compareWithText(const std::filesystem::path& path, const FileIdentity& identity,
                                    const std::string& text, std::size_t trailingSpace = 0) {
    const struct timespec comparedAt = realTimeNow();
    ++state().work.filesCompared;
    if (!fileHolds(path, identity, text, trailingSpace)) return std::nullopt;
    return settledAt(identity, comparedAt);
}

// True when the file at `path` is still what `record` says. A record whose identity is too
// recent to trust alone is checked against the store's text, when that text is what the file
// held (the text written there) or decodes to what the file decoded to (then the same bytes
// decode the same); it is trusted alone from then on once that check started far enough from
// the modification time.
bool stillHolds(const std::filesystem::path& path, FileRecord& record) {
    const std::optional<FileIdentity> now = identityOf(path);
    if (!now || !(*now == record.identity)) return false;
    if (record.settled) return true;
    StoreEncoding& encoded = state().encoded;
    if (!encoded.text) return false;
    const bool writtenText = record.textVersion != 0 && record.textVersion == encoded.version;
    const bool sameUsers = record.users && encoded.userHash == record.users->perUser;
    if (!writtenText && !sameUsers) return false;
    // A file that was read decodes alike with a little white space after the text; one the
    // store wrote must hold its very bytes.
    const std::optional<bool> settledNow =
        compareWithText(path, record.identity, *encoded.text, record.textVersion != 0 ? 0 : kTrailingSpaceAdopted);
    if (!settledNow) return false;
    record.settled = *settledNow;
    return true;
}

FileRecord* recordOf(const std::filesystem::path& path) {
    auto found = state().files.find(keyOf(path));
    return found == state().files.end() ? nullptr : &found->second;
}

void keepReadSlack(std::string& text) {
    if (text.capacity() - text.size() < kReadSlackBytes) text.reserve(text.size() + kReadSlackBytes);
}

// Keeps `made`, the encoding of users whose fingerprint is `fingerprint`, as the store's text.
void keepEncoding(StoreEncoding& encoded, UsersText made, const UsersFingerprint& fingerprint) {
    state().work.usersEncoded += made.places.start.size();
    encoded.text = std::move(made.text);
    encoded.userHash = fingerprint.perUser;
    encoded.places = std::move(made.places);
    encoded.splices.clear();
    encoded.version = state().nextVersion++;
}

// Encodes every user afresh.
bool encodeAll(StoreEncoding& encoded, const std::vector<a_User>& all, const UsersFingerprint& fingerprint) {
    std::optional<UsersText> made = encodeUsersWithPlaces(all);
    if (!made) return false;
    keepEncoding(encoded, std::move(*made), fingerprint);
    return true;
}

// Re-encodes only the users whose hash changed, splicing their text in place. False when a
// changed user cannot be encoded (the text is then untouched).
bool encodeChanged(StoreEncoding& encoded, const std::vector<a_User>& all, const UsersFingerprint& fingerprint,
                   const std::vector<std::size_t>& changed) {
    std::vector<std::string> pieces(changed.size());
    for (std::size_t k = 0; k < changed.size(); ++k) {
        if (!appendEncodedUser(pieces[k], all[changed[k]])) return false;
    }
    state().work.usersEncoded += changed.size();
    // A text still held elsewhere (the console may still be printing it) is never changed under
    // its reader: the new one is put together beside it in one pass, with room to grow as a
    // text read from a file has. (Copying it and then splicing would make the copy twice: a
    // splice that outgrows a string's room moves it into one of twice the size.)
    std::shared_ptr<std::string> fresh;
    if (encoded.text.use_count() > 1) {
        std::size_t size = encoded.text->size();
        for (std::size_t k = 0; k < changed.size(); ++k) {
            size += pieces[k].size();
            size -= encoded.places.end[changed[k]] - encoded.places.start[changed[k]];
        }
        fresh = std::make_shared<std::string>();
        fresh->reserve(size + size / 8 + kReadSlackBytes);
        platform::preferHugePages(fresh->data(), fresh->capacity());
    }
    const std::string& old = *encoded.text;
    std::string& text = fresh ? *fresh : *encoded.text;
    std::size_t copiedTo = 0;  // of old: what fresh holds so far
    std::ptrdiff_t shift = 0;
    std::size_t next = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (next < changed.size() && changed[next] == i) {
            const std::size_t oldStart = encoded.places.start[i];
            const std::size_t oldLength = encoded.places.end[i] - oldStart;
            if (fresh) {
                text.append(old, copiedTo, oldStart - copiedTo);
                text.append(pieces[next]);
                copiedTo = oldStart + oldLength;
            } else {
                text.replace(oldStart + static_cast<std::size_t>(shift), oldLength, pieces[next]);
            }
            encoded.places.start[i] += static_cast<std::size_t>(shift);
            encoded.places.end[i] = encoded.places.start[i] + pieces[next].size();
            shift += static_cast<std::ptrdiff_t>(pieces[next].size()) - static_cast<std::ptrdiff_t>(oldLength);
            ++next;
        } else {
            encoded.places.start[i] += static_cast<std::size_t>(shift);
            encoded.places.end[i] += static_cast<std::size_t>(shift);
        }
    }
    if (fresh) {
        text.append(old, copiedTo, std::string::npos);
        encoded.text = std::move(fresh);
    }
    keepReadSlack(text);
    encoded.userHash = fingerprint.perUser;
    const std::uint64_t from = encoded.version;
    encoded.version = state().nextVersion++;
    if (encoded.splices.size() == kSplicesKept) encoded.splices.erase(encoded.splices.begin());
    encoded.splices.push_back({from, encoded.version, changed});
    return true;
}

// Whether the app may replace the file at `path` (through a link, the file it leads to): the
// file and its folder are writable.
bool writableInPlace(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    if (error) return false;
    return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0 &&
           ::faccessat(AT_FDCWD, target.parent_path().c_str(), W_OK, AT_EACCESS) == 0;
}

// Beyond this many changed users a fresh encoding is as cheap as splicing.
constexpr std::size_t kMostUsersSpliced = 16;

}  // namespace

std::optional<UsersText> encodeUsersWithPlaces(const std::vector<a_User>& all) {
    UsersText made;
    made.text = std::make_shared<std::string>();
    std::string& text = *made.text;
    if (all.empty()) {
        text.assign(kEmptyDocument);
    } else {
        made.places.start.reserve(all.size());
        made.places.end.reserve(all.size());
        std::size_t size = kDocumentFrame + kReadSlackBytes;
        for (const a_User& user : all) size += encodedSizeEstimate(user) + kUserSeparator.size();
        text.reserve(size);
        platform::preferHugePages(text.data(), text.capacity());
        text.append(kDocumentOpen);
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (i > 0) text.append(kUserSeparator);
            made.places.start.push_back(text.size());
            if (!appendEncodedUser(text, all[i])) return std::nullopt;
            made.places.end.push_back(text.size());
        }
        text.append(kDocumentClose);
    }
    keepReadSlack(text);
    return made;
}

UsersFingerprint fingerprintOf(const std::vector<a_User>& all) {
    UsersFingerprint fingerprint;
    fingerprint.perUser.resize(all.size());
    const std::vector<std::size_t> bounds = platform::partBounds(
        all.size(), all.size() >= kUsersWorthParts ? platform::partsForThisMachine() : 1,
        [](std::size_t i) { return i + 1; });
    platform::runInParts(bounds.size() - 1, [&](std::size_t k) {
        for (std::size_t i = bounds[k]; i < bounds[k + 1]; ++i) fingerprint.perUser[i] = userHash(all[i]);
    });
    return fingerprint;
}

std::optional<UsersText> usersTextFoundIn(const std::vector<a_User>& all, std::string& bytes,
                                          const std::vector<std::size_t>& userStart) {
    if (all.empty() || userStart.size() != all.size() || !std::string_view(bytes).starts_with(kDocumentOpen) ||
        userStart.front() != kDocumentOpen.size()) {
        return std::nullopt;
    }
    // After the last user: the document's close, then nothing but a little white space.
    std::vector<std::size_t> userEnd(all.size());
    const std::vector<std::size_t> bounds = platform::partBounds(
        all.size(), all.size() >= kUsersWorthParts ? platform::partsForThisMachine() : 1, [&](std::size_t i) {
            return i + 1 < userStart.size() ? userStart[i + 1] : bytes.size();
        });
    std::vector<std::uint8_t> same(bounds.size() - 1, 0);
    platform::runInParts(bounds.size() - 1, [&](std::size_t k) {
        std::string own;
        const std::string_view text(bytes);
        for (std::size_t i = bounds[k]; i < bounds[k + 1]; ++i) {
            own.clear();
            if (!appendEncodedUser(own, all[i])) return;
            const std::size_t end = userStart[i] + own.size();
            if (end > text.size() || text.compare(userStart[i], own.size(), own) != 0) return;
            // The next user's object follows its separator at once.
            if (i + 1 < all.size() &&
                (end + kUserSeparator.size() != userStart[i + 1] ||
                 text.compare(end, kUserSeparator.size(), kUserSeparator) != 0)) {
                return;
            }
            userEnd[i] = end;
        }
        same[k] = 1;
    });
    if (std::find(same.begin(), same.end(), 0) != same.end()) return std::nullopt;
    const std::size_t textEnd = userEnd.back() + kDocumentClose.size();
    if (textEnd > bytes.size() || bytes.compare(userEnd.back(), kDocumentClose.size(), kDocumentClose) != 0 ||
        bytes.size() - textEnd > kTrailingSpaceAdopted ||
        !std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(textEnd), bytes.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; })) {
        return std::nullopt;
    }
    UsersText found;
    bytes.resize(textEnd);
    keepReadSlack(bytes);
    found.text = std::make_shared<std::string>(std::move(bytes));
    found.places.start = userStart;
    found.places.end = std::move(userEnd);
    return found;
}

SteadyUsers::SteadyUsers() {
    if (state().steadyDepth++ == 0) state().steadyFingerprint.reset();
}

SteadyUsers::~SteadyUsers() {
    if (--state().steadyDepth == 0) state().steadyFingerprint.reset();
}

void forgetSteadyFingerprint() { state().steadyFingerprint.reset(); }

bool usersMatchFile(const std::filesystem::path& path) {
    FileRecord* record = recordOf(path);
    if (!record || !record->users) return false;
    if (!stillHolds(path, *record)) return false;
    return currentFingerprint() == *record->users;
}

namespace {

// users(), whose fingerprint is `fingerprint`, has just been decoded from the file at `path`.
void rememberUsersRead(const std::filesystem::path& path, const FileIdentity& identity,
                       UsersFingerprint fingerprint) {
    CacheState& s = state();
    ++s.work.filesDecoded;
    s.steadyFingerprint = std::move(fingerprint);
    FileRecord record;
    record.identity = identity;
    record.settled = settled(identity);
    record.users = *s.steadyFingerprint;
    s.files[keyOf(path)] = std::move(record);
}

}  // namespace

void noteUsersRead(const std::filesystem::path& path, const FileIdentity& identity) {
    rememberUsersRead(path, identity, fingerprintOf(users()));
}

namespace {

// The user whose object is `object`, exactly as appendEncodedUser writes that user: a user an
// editor wrote otherwise is left to a whole reading, so that the store's text stays what its
// encoder gives.
std::optional<a_User> userEncodedAs(std::string_view object) {
    std::string document;
    document.reserve(kDocumentOpen.size() + object.size() + kDocumentClose.size() + kReadSlackBytes);
    document.append(kDocumentOpen).append(object).append(kDocumentClose);
    DecodedUsers decoded = decodeUsers(document);
    if (!decoded.ok() || decoded.users.size() != 1) return std::nullopt;
    std::string again;
    if (!appendEncodedUser(again, decoded.users.front()) || again != object) return std::nullopt;
    return std::move(decoded.users.front());
}

}  // namespace

std::optional<std::vector<std::size_t>> catchUpWithFile(const std::filesystem::path& path) {
    CacheState& s = state();
    StoreEncoding& encoded = s.encoded;
    std::vector<a_User>& all = users();
    if (!encoded.text || all.empty() || encoded.places.start.size() != all.size()) return std::nullopt;
    const UsersFingerprint fingerprint = currentFingerprint();
    if (fingerprint.perUser != encoded.userHash) return std::nullopt;
    FileBytes file = readWholeFile(path, kMaxDocumentBytes);
    if (!file.ok()) return std::nullopt;
    // Decoding users one at a time costs more for each than a whole reading, which reads them in
    // parts on several threads: beyond a third of them, the whole reading is as quick.
    const std::size_t mostReplaced = std::max(kMostUsersSpliced, all.size() / 3);
    std::optional<ReplacedUsers> replaced = replacedUsersIn(*encoded.text, encoded.places, file.bytes, mostReplaced);
    if (!replaced) return std::nullopt;
    std::vector<a_User> fresh;
    fresh.reserve(replaced->users.size());
    for (std::size_t user : replaced->users) {
        const std::size_t start = replaced->places.start[user];
        std::optional<a_User> decoded =
            userEncodedAs(std::string_view(file.bytes).substr(start, replaced->places.end[user] - start));
        if (!decoded) return std::nullopt;
        fresh.push_back(std::move(*decoded));
    }

    ++s.work.catchUps;
    s.work.usersCaughtUp += fresh.size();
    UsersFingerprint caughtUp = fingerprint;
    for (std::size_t k = 0; k < fresh.size(); ++k) {
        const std::size_t user = replaced->users[k];
        all[user] = std::move(fresh[k]);
        caughtUp.perUser[user] = userHash(all[user]);
    }
    if (!replaced->users.empty()) {
        keepReadSlack(file.bytes);
        encoded.text = std::make_shared<std::string>(std::move(file.bytes));
        encoded.places = std::move(replaced->places);
        encoded.userHash = caughtUp.perUser;
        const std::uint64_t from = encoded.version;
        encoded.version = s.nextVersion++;
        if (encoded.splices.size() == kSplicesKept) encoded.splices.erase(encoded.splices.begin());
        encoded.splices.push_back({from, encoded.version, replaced->users});
    }
    FileRecord record;
    record.identity = file.identity;
    record.settled = settled(file.identity);
    record.textVersion = encoded.version;
    record.users = caughtUp;
    s.files[keyOf(path)] = std::move(record);
    if (s.steadyDepth > 0) s.steadyFingerprint = std::move(caughtUp);
    else s.steadyFingerprint.reset();
    return std::move(replaced->users);
}

bool fileChangedSinceKnown(const std::filesystem::path& path) {
    FileRecord* record = recordOf(path);
    return record && !stillHolds(path, *record);
}

std::optional<UsersFingerprint> usersKnownIn(const std::filesystem::path& path) {
    const FileRecord* record = recordOf(path);
    return record ? record->users : std::nullopt;
}

void noteChangesSeen(const std::filesystem::path& path, std::uint64_t count) { state().changesSeen[keyOf(path)] = count; }

std::optional<std::uint64_t> changesSeen(const std::filesystem::path& path) {
    const auto found = state().changesSeen.find(keyOf(path));
    if (found == state().changesSeen.end()) return std::nullopt;
    return found->second;
}

void noteUsersReadAhead(const std::filesystem::path& path, const FileIdentity& identity,
                        UsersFingerprint fingerprint, std::optional<UsersText> encoded, bool textFoundInFile) {
    ++state().work.readsAhead;
    const bool found = encoded && textFoundInFile;
    if (encoded) keepEncoding(state().encoded, std::move(*encoded), fingerprint);
    rememberUsersRead(path, identity, std::move(fingerprint));
    if (found) state().files[keyOf(path)].heldVersion = state().encoded.version;
}

SharedText encodedUsers() {
    const std::vector<a_User>& all = users();
    const UsersFingerprint& fingerprint = currentFingerprint();
    StoreEncoding& encoded = state().encoded;
    if (encoded.text && encoded.userHash.size() == fingerprint.perUser.size() && !all.empty()) {
        std::vector<std::size_t> changed;
        for (std::size_t i = 0; i < all.size() && changed.size() <= kMostUsersSpliced; ++i) {
            if (encoded.userHash[i] != fingerprint.perUser[i]) changed.push_back(i);
        }
        if (changed.empty()) return encoded.text;
        if (changed.size() <= kMostUsersSpliced) {
            return encodeChanged(encoded, all, fingerprint, changed) ? encoded.text : nullptr;
        }
    }
    if (encoded.text && all.empty() && encoded.userHash.empty()) return encoded.text;
    return encodeAll(encoded, all, fingerprint) ? encoded.text : nullptr;
}

bool fileHoldsText(const std::filesystem::path& path, const SharedText& text) {
    FileRecord* record = recordOf(path);
    const StoreEncoding& encoded = state().encoded;
    if (!record || !text || text != encoded.text || record->textVersion != encoded.version) return false;
    return stillHolds(path, *record);
}

bool fileFoundHoldingText(const std::filesystem::path& path, const SharedText& text) {
    CacheState& s = state();
    if (!text || text != s.encoded.text || recordOf(path)) return false;
    const std::optional<FileIdentity> identity = identityOf(path);
    if (!identity || identity->size != text->size()) return false;
    // A copy the app could not write is left to the write, which says so.
    if (!writableInPlace(path)) return false;
    const std::optional<bool> settledNow = compareWithText(path, *identity, *text);
    if (!settledNow || !flushToDevice(path)) return false;
    FileRecord record;
    record.identity = *identity;
    record.settled = *settledNow;
    record.textVersion = s.encoded.version;
    record.users = currentFingerprint();
    s.files[keyOf(path)] = std::move(record);
    return true;
}

int openFileHoldingText(const std::filesystem::path& path, const SharedText& text) {
    const FileRecord* record = recordOf(path);
    const StoreEncoding& encoded = state().encoded;
    if (!record || !text || text != encoded.text || record->textVersion != encoded.version) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info {};
    if (!platform::holdForReading(fd) || ::fstat(fd, &info) != 0 || !(FileIdentity::of(info) == record->identity) ||
        static_cast<std::uint64_t>(info.st_size) != text->size()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void noteTextWritten(const std::filesystem::path& path, const SharedText& text) {
    CacheState& s = state();
    ++s.work.filesWritten;
    const std::optional<FileIdentity> identity = identityOf(path);
    if (!identity || text != s.encoded.text) {
        s.files.erase(keyOf(path));
        return;
    }
    FileRecord record;
    record.identity = *identity;
    // Just written, so its time is "now": the first use compares the content.
    record.settled = false;
    record.textVersion = s.encoded.version;
    record.users = currentFingerprint();
    s.files[keyOf(path)] = std::move(record);
}

void forgetFile(const std::filesystem::path& path) { state().files.erase(keyOf(path)); }

std::optional<FileIdentity> identityKnownOf(const std::filesystem::path& path) {
    const FileRecord* record = recordOf(path);
    if (!record) return std::nullopt;
    return record->identity;
}

TextInFile textInFileOf(const std::filesystem::path& path) {
    FileRecord* record = recordOf(path);
    const StoreEncoding& encoded = state().encoded;
    if (!record) return {};
    const std::uint64_t held = record->textVersion != 0 ? record->textVersion : record->heldVersion;
    if (held == 0 || held != encoded.version) return {};
    if (!stillHolds(path, *record)) return {};
    return {encoded.text, encoded.version, record->identity};
}

std::optional<UsersChangedSince> usersChangedSince(std::uint64_t version) {
    const StoreEncoding& encoded = state().encoded;
    if (!encoded.text || version == 0) return std::nullopt;
    UsersChangedSince spliced;
    spliced.text = encoded.text;
    spliced.version = encoded.version;
    if (version == encoded.version) return spliced;
    // The splices from `version` to now must follow each other without a gap.
    auto first = std::find_if(encoded.splices.begin(), encoded.splices.end(),
                              [&](const SpliceStep& splice) { return splice.fromVersion == version; });
    if (first == encoded.splices.end()) return std::nullopt;
    std::vector<std::size_t> changed;
    std::uint64_t reached = version;
    for (auto splice = first; splice != encoded.splices.end(); ++splice) {
        if (splice->fromVersion != reached) return std::nullopt;
        changed.insert(changed.end(), splice->users.begin(), splice->users.end());
        reached = splice->toVersion;
    }
    if (reached != encoded.version) return std::nullopt;
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    for (std::size_t user : changed) {
        spliced.users.push_back({user, std::string_view(*encoded.text).substr(
                                           encoded.places.start[user], encoded.places.end[user] - encoded.places.start[user])});
    }
    return spliced;
}

TextInFile adoptTextInFile(const std::filesystem::path& path) {
    if (TextInFile known = textInFileOf(path); known.text) return known;
    FileRecord* record = recordOf(path);
    const StoreEncoding& encoded = state().encoded;
    // Only a file whose users the store's text encodes can hold that text.
    if (!record || record->textVersion != 0 || !encoded.text || !record->users ||
        encoded.userHash != record->users->perUser || record->differsFromVersion == encoded.version) {
        return {};
    }
    const std::optional<FileIdentity> now = identityOf(path);
    if (!now || !(*now == record->identity)) return {};
    // A line feed or so after the text (an editor's, a generator's) changes nothing a reader sees.
    const std::optional<bool> settledNow =
        compareWithText(path, record->identity, *encoded.text, kTrailingSpaceAdopted);
    if (!settledNow) {
        record->differsFromVersion = encoded.version;
        return {};
    }
    record->heldVersion = encoded.version;
    record->settled = record->settled || *settledNow;
    return {encoded.text, encoded.version, record->identity};
}

std::optional<UserPlaces> userPlacesIn(std::uint64_t version) {
    const StoreEncoding& encoded = state().encoded;
    if (!encoded.text || version != encoded.version) return std::nullopt;
    return encoded.places;
}

void forgetDocumentCache() {
    CacheState& s = state();
    s.files.clear();
    s.changesSeen.clear();
    s.encoded = StoreEncoding{};
    s.steadyFingerprint.reset();
    s.work = DocumentWork{};
}

const DocumentWork& documentWork() { return state().work; }

}  // namespace model
