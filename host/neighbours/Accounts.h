#pragma once

// The neighbours' accounts: who may log in, by name or e-mail, with which password. A file of
// its own beside the document (kAccountsFileName, hidden, so no resource lookup finds it),
// never the document itself, mode 0600, replaced atomically on every change.
//
// Decisions:
// - Each account is a user_ID of the document, the name and e-mail given at sign-up, and the
//   password's Argon2id hash (PasswordHash.h). Nothing here ever holds a password.
// - Log-in takes a name or an e-mail. An e-mail names one account; a name may be shared, so
//   the password is tried against each account of that name, and the first it opens counts.
// - A file that cannot be read refuses the start, saying why: starting with no accounts would
//   lock every neighbour out, and the next sign-up would write over them.
// - A removed account leaves its user_ID behind in the file's "removed" list: their record
//   stays in the document with the items they had lent out, and when one of those comes back
//   it must leave the catalogue as their other items did, after any restart too.
// - Any thread: a mutex guards the list; hashing runs outside it.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/neighbours/PasswordHash.h"

namespace host::neighbours {

inline constexpr const char* kAccountsFileName = ".lendrobe-accounts.json";

struct Account {
    std::int64_t userId = 0;
    std::string name;
    std::string email;
    std::string passwordHash;
};

class Accounts {
public:
    // Reads `file` when it is there. Nothing, with the reason, when it is there but unreadable.
    static std::optional<Accounts> open(std::filesystem::path file, PasswordCost cost, std::string& error);

    Accounts(Accounts&& other) noexcept;

    // True when an account has this e-mail (compared without case).
    bool hasEmail(const std::string& email) const;
    // Hashes the password (slow; call outside any lock of your own).
    std::optional<std::string> hash(const std::string& password) const;
    // Adds the account and writes the file. False, with the list unchanged, when the e-mail is
    // taken meanwhile or the file cannot be written (`refusal` says which, in plain words).
    bool add(Account account, std::string& refusal);
    // The user_ID whose password this is, for a name or an e-mail; nothing otherwise.
    std::optional<std::int64_t> logIn(const std::string& who, const std::string& password) const;
    enum class PasswordChange { changed, wrongPassword, noAccount, notSaved };
    // The account's password becomes `next` when `current` is its password now: the new hash
    // replaces the old in the file, written as every change is. Both checks and the hash run
    // outside the lock; a change made meanwhile by another phone of the person wins, and this
    // one is taken as a wrong current password.
    PasswordChange changePassword(std::int64_t userId, const std::string& current, const std::string& next);
    // The account of this user_ID, when there is one.
    std::optional<Account> find(std::int64_t userId) const;
    // Removes the account and writes the file; false when there is none or the write failed.
    bool remove(std::int64_t userId, std::string& refusal);
    std::vector<Account> list() const;
    // Whether this user_ID has an account now; whether it had one that was removed.
    bool has(std::int64_t userId) const;
    bool wasRemoved(std::int64_t userId) const;

private:
    Accounts(std::filesystem::path file, PasswordCost cost) : file_(std::move(file)), cost_(cost) {}
    bool write(const std::vector<Account>& accounts, const std::vector<std::int64_t>& removed,
               std::string& refusal) const;

    std::filesystem::path file_;
    PasswordCost cost_;
    // Checked against when nobody has the name, at the same cost as a real account.
    std::string decoyHash_;
    mutable std::mutex mutex_;
    std::vector<Account> accounts_;
    std::vector<std::int64_t> removed_;
};

}  // namespace host::neighbours
