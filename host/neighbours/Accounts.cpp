/*
 * Keeps the accounts in memory and in one JSON file, and answers log-ins, password changes and
 * removals from them. open() fills the object before another thread can reach it; from then on,
 * methods that touch the two lists take mutex_. Changes share one order: build the new lists as
 * copies, write() them, and only then move them into the members, so a failed write leaves memory
 * as it was. Hashing and password checks are slow and run without the lock, on copies of accounts.
 */
#include "host/neighbours/Accounts.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "host/JsonWriter.h"
#include "host/neighbours/SignUpRules.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/json/JsonValue.h"

namespace host::neighbours {
namespace fs = std::filesystem;

namespace {

constexpr char kSaveFailed[] = "Your account could not be saved on this computer. Please try again.";

struct AccountsFile {
    std::vector<Account> accounts;
    std::vector<std::int64_t> removed;
};

// Takes the file as a whole or not at all: the first bad entry ends the reading with nullopt and a
// reason in `error`. An empty list of accounts is accepted.
std::optional<AccountsFile> readAccounts(const fs::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the accounts file " + file.string();
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const auto parsed = platform::JsonValue::parse(bytes.str());
    if (!parsed.value) {
        error = "the accounts file " + file.string() + " is not JSON: " + parsed.error;
        return std::nullopt;
    }
    AccountsFile read;
    std::vector<Account>& accounts = read.accounts;
    int index = 0;
    for (const auto& entry : (*parsed.value)["accounts"].members()) {
        ++index;
        Account account;
        const auto id = entry["user_ID"].integerValue();
        const auto name = entry["name"].textValue();
        const auto email = entry["email"].textValue();
        const auto hash = entry["hash"].textValue();
        if (!id || !name || !email || !hash) {
            error = "the accounts file " + file.string() + ", account " + std::to_string(index) +
                    ": needs user_ID, name, email and hash";
            return std::nullopt;
        }
        accounts.push_back({*id, std::string(*name), std::string(*email), std::string(*hash)});
    }
    if ((*parsed.value)["accounts"].kind() != platform::JsonValue::Kind::List) {
        error = "the accounts file " + file.string() + " has no list of accounts";
        return std::nullopt;
    }
    // Files from before removals were kept have no such list.
    const platform::JsonValue removed = (*parsed.value)["removed"];
    if (!removed.isNull() && removed.kind() != platform::JsonValue::Kind::List) {
        error = "the accounts file " + file.string() + ": \"removed\" is not a list of user_IDs";
        return std::nullopt;
    }
    for (const auto& entry : removed.members()) {
        const auto id = entry.integerValue();
        if (!id) {
            error = "the accounts file " + file.string() + ": \"removed\" is not a list of user_IDs";
            return std::nullopt;
        }
        read.removed.push_back(*id);
    }
    return read;
}

}  // namespace

// Without a file the object starts with no accounts, and the first change that is saved makes one.
// The decoy hash is made once here, so that logIn() has it at hand.
std::optional<Accounts> Accounts::open(fs::path file, PasswordCost cost, std::string& error) {
    Accounts accounts(std::move(file), cost);
    accounts.decoyHash_ = hashPassword("not anybody's password", cost).value_or("");
    std::error_code missing;
    if (!fs::exists(accounts.file_, missing)) return accounts;
    auto read = readAccounts(accounts.file_, error);
    if (!read) return std::nullopt;
    accounts.accounts_ = std::move(read->accounts);
    accounts.removed_ = std::move(read->removed);
    // Hashes are nobody else's business, whatever mode the file was given since.
    ::chmod(accounts.file_.c_str(), 0600);
    return accounts;
}

// Written by hand because a std::mutex cannot be moved: the new object gets one of its own.
// Nothing locks `other`, so move only while no other thread uses it, as in open().
Accounts::Accounts(Accounts&& other) noexcept
    : file_(std::move(other.file_)),
      cost_(other.cost_),
      decoyHash_(std::move(other.decoyHash_)),
      accounts_(std::move(other.accounts_)),
      removed_(std::move(other.removed_)) {}

// The answer can be out of date once the lock is released. add() therefore looks again under the
// lock it writes with, and that check decides.
bool Accounts::hasEmail(const std::string& email) const {
    const std::string key = emailKey(email);
    std::lock_guard lock(mutex_);
    for (const auto& account : accounts_) {
        if (emailKey(account.email) == key) return true;
    }
    return false;
}

std::optional<std::string> Accounts::hash(const std::string& password) const { return hashPassword(password, cost_); }

// Writes the lists it is given, not the members, so a caller can save the next state before taking
// it over. Callers hold mutex_ from their copy to the end; otherwise a write built from an older
// copy could drop another thread's change.
bool Accounts::write(const std::vector<Account>& accounts, const std::vector<std::int64_t>& removed,
                     std::string& refusal) const {
    std::string out;
    {
        JsonObjectWriter document(out);
        std::string& list = document.key("accounts");
        list += '[';
        for (std::size_t i = 0; i < accounts.size(); ++i) {
            if (i) list += ',';
            list += "\n  ";
            JsonObjectWriter entry(list);
            entry.whole("user_ID", static_cast<std::uint64_t>(accounts[i].userId));
            entry.text("name", accounts[i].name);
            entry.text("email", accounts[i].email);
            entry.text("hash", accounts[i].passwordHash);
        }
        list += "\n]";
        if (!removed.empty()) {
            std::string& ids = document.key("removed");
            ids += '[';
            for (std::size_t i = 0; i < removed.size(); ++i) {
                if (i) ids += ',';
                ids += std::to_string(removed[i]);
            }
            ids += ']';
        }
    }
    out += '\n';
    std::string error;
    if (!platform::writeFileAtomically(file_, out, &error)) {
        refusal = kSaveFailed;
        return false;
    }
    ::chmod(file_.c_str(), 0600);
    return true;
}

// Check, write and take-over happen under one lock: of two sign-ups with the same e-mail at once,
// the second finds the first's account and is refused.
bool Accounts::add(Account account, std::string& refusal) {
    std::lock_guard lock(mutex_);
    const std::string key = emailKey(account.email);
    for (const auto& existing : accounts_) {
        if (emailKey(existing.email) == key) {
            refusal = "This e-mail address already has an account: log in instead.";
            return false;
        }
    }
    std::vector<Account> next = accounts_;
    next.push_back(std::move(account));
    if (!write(next, removed_, refusal)) return false;
    accounts_ = std::move(next);
    return true;
}

// An '@' in `who` decides the look-up: with one, e-mail keys are compared; without one, the name
// must be equal. The name is used as acceptedName() returns it, or as typed when that gives
// nothing.
std::optional<std::int64_t> Accounts::logIn(const std::string& who, const std::string& password) const {
    std::vector<Account> candidates;
    {
        const bool byEmail = who.find('@') != std::string::npos;
        std::string ignored;
        const std::string name = acceptedName(who, ignored).value_or(who);
        const std::string key = emailKey(name);
        std::lock_guard lock(mutex_);
        for (const auto& account : accounts_) {
            if (byEmail ? emailKey(account.email) == key : account.name == name) candidates.push_back(account);
        }
    }
    // With two accounts of one name, a password that fits only the second fails on the first and
    // returns the second's user_ID.
    for (const auto& account : candidates) {
        if (passwordMatches(password, account.passwordHash)) return account.userId;
    }
    // Nobody of that name: a hash all the same, so a guesser cannot tell names from how fast
    // the refusal comes.
    if (candidates.empty()) {
        passwordMatches(password, decoyHash_);
    }
    return std::nullopt;
}

std::optional<Account> Accounts::find(std::int64_t userId) const {
    std::lock_guard lock(mutex_);
    for (const auto& account : accounts_) {
        if (account.userId == userId) return account;
    }
    return std::nullopt;
}

Accounts::PasswordChange Accounts::changePassword(std::int64_t userId, const std::string& current,
                                                  const std::string& next) {
    // find() takes mutex_ itself, and a std::mutex cannot be locked twice by one thread, so this
    // comes before the lock below. It returns a copy, which stays valid during the hashing.
    const auto account = find(userId);
    if (!account) return PasswordChange::noAccount;
    if (!passwordMatches(current, account->passwordHash)) return PasswordChange::wrongPassword;
    const auto hashed = hash(next);
    if (!hashed) return PasswordChange::notSaved;
    std::lock_guard lock(mutex_);
    std::vector<Account> changed = accounts_;
    const auto it = std::find_if(changed.begin(), changed.end(), [&](const Account& a) { return a.userId == userId; });
    if (it == changed.end()) return PasswordChange::noAccount;
    // A stored hash other than the one checked above means the password changed in between:
    // `current` was proved against an old hash and must not count.
    if (it->passwordHash != account->passwordHash) return PasswordChange::wrongPassword;
    it->passwordHash = *hashed;
    std::string ignored;
    if (!write(changed, removed_, ignored)) return PasswordChange::notSaved;
    accounts_ = std::move(changed);
    return PasswordChange::changed;
}

bool Accounts::remove(std::int64_t userId, std::string& refusal) {
    std::lock_guard lock(mutex_);
    std::vector<Account> next;
    for (const auto& account : accounts_) {
        if (account.userId != userId) next.push_back(account);
    }
    // Equal sizes mean nothing was left out. With accounts 3, 5 and 8, removing 5 leaves 2 of 3
    // and goes on; removing 9 leaves 3 of 3 and is refused.
    if (next.size() == accounts_.size()) {
        refusal = "Nobody with this number has joined.";
        return false;
    }
    std::vector<std::int64_t> removed = removed_;
    if (std::find(removed.begin(), removed.end(), userId) == removed.end()) removed.push_back(userId);
    if (!write(next, removed, refusal)) return false;
    // Both lists change under the same lock, so no other thread can find the id gone from
    // accounts_ but not yet in removed_.
    accounts_ = std::move(next);
    removed_ = std::move(removed);
    return true;
}

std::vector<Account> Accounts::list() const {
    std::lock_guard lock(mutex_);
    return accounts_;
}

bool Accounts::has(std::int64_t userId) const {
    std::lock_guard lock(mutex_);
    return std::any_of(accounts_.begin(), accounts_.end(), [&](const Account& a) { return a.userId == userId; });
}

// add() takes nothing off this list, so an id that was removed and added again gives true here and
// in has().
bool Accounts::wasRemoved(std::int64_t userId) const {
    std::lock_guard lock(mutex_);
    return std::find(removed_.begin(), removed_.end(), userId) != removed_.end();
}

}  // namespace host::neighbours
