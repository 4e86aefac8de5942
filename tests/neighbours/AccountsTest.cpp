/*
 * Runs Accounts against a real file in a temporary folder: accounts are added, logged into, given
 * new passwords and removed, and broken files are refused. Hashes come from an open Accounts
 * object, so a store has to be opened before an Account can be built for add. Where persistence
 * matters, a second Accounts is opened on the same path while the first still exists, so its
 * answers must come from the file and not from the first object's memory. Raw bytes and the file
 * mode are checked beside the API, because a login alone would not show what was written.
 */
#include "host/neighbours/Accounts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "tests/support/TempDir.h"

namespace host::neighbours {
namespace {

// A file that can't be opened gives an empty string, not a failure, so a check that some text is
// absent also needs proof that something was read.
std::string contentOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Accounts takes a ready hash, so the plain password stops here. value() throws when hashing gave
// no result, which fails the test instead of storing an account without a hash.
Account account(Accounts& accounts, std::int64_t id, std::string name, std::string email, const std::string& password) {
    return Account{id, std::move(name), std::move(email), accounts.hash(password).value()};
}

TEST(Accounts, KeepsOnlyHashesInAFileOfItsOwnThatOnlyItsOwnerReads) {
    testsupport::TempDir folder("accounts");
    const auto file = folder / kAccountsFileName;
    std::string error;
    auto accounts = Accounts::open(file, PasswordCost::smallest(), error);
    ASSERT_TRUE(accounts) << error;
    std::string refusal;
    ASSERT_TRUE(accounts->add(account(*accounts, 124, "Sam", "Sam@Example.org", "correct horse"), refusal)) << refusal;
    ASSERT_TRUE(accounts->add(account(*accounts, 125, "Sam", "sam2@example.org", "battery staple"), refusal));

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions: 0600 is read and
    // write for the owner, nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string bytes = contentOf(file);
    EXPECT_EQ(bytes.find("correct horse"), std::string::npos);
    EXPECT_EQ(bytes.find("battery staple"), std::string::npos);
    // Also proves the file was read: on empty bytes the two absence checks above would pass for
    // nothing.
    EXPECT_NE(bytes.find("$argon2id$"), std::string::npos);

    // Read back as a restarted gateway would.
    auto again = Accounts::open(file, PasswordCost::smallest(), error);
    ASSERT_TRUE(again) << error;
    // userId is the account the login must open, nullopt a refusal. E-mails match in any case, but
    // names are case-sensitive once outer spaces are dropped: "  Sam " opens 124 while "sam" with
    // the same password opens nothing.
    struct Row {
        const char* who;
        const char* password;
        std::optional<std::int64_t> userId;
    } rows[] = {
        {"sam@example.org", "correct horse", 124},
        {"SAM@EXAMPLE.ORG", "correct horse", 124},
        {"  Sam ", "correct horse", 124},
        // Two people share the name: each password opens its own account.
        {"Sam", "battery staple", 125},
        {"Sam", "wrong password", std::nullopt},
        {"sam@example.org", "battery staple", std::nullopt},
        {"sam", "correct horse", std::nullopt},
        {"nobody@example.org", "correct horse", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.who) + " / " + row.password);
        EXPECT_EQ(again->logIn(row.who, row.password), row.userId);
    }
}

// Only the right current password changes it; the file then holds the new hash alone, still
// readable by its owner only, and a restarted gateway opens the account with the new one.
TEST(Accounts, APasswordChangesOnlyWithTheCurrentOneAndOnlyItsHashIsKept) {
    testsupport::TempDir folder("accounts");
    const auto file = folder / kAccountsFileName;
    std::string error;
    auto accounts = Accounts::open(file, PasswordCost::smallest(), error);
    ASSERT_TRUE(accounts) << error;
    std::string refusal;
    ASSERT_TRUE(accounts->add(account(*accounts, 124, "Sam", "sam@example.org", "correct horse"), refusal));
    // Ada gets Sam's password on purpose, so the last login below shows that a change follows the
    // id and not the password.
    ASSERT_TRUE(accounts->add(account(*accounts, 125, "Ada", "ada@example.org", "correct horse"), refusal));
    ::chmod(file.c_str(), 0644);
    // Taken after the mode was loosened to 0644, so the 0600 expected later has to come from the
    // write in changePassword, not from an earlier add.
    const std::string before = contentOf(file);
    // Copied before the change; read afterwards it would be the new hash.
    const std::string oldHash = accounts->find(124)->passwordHash;

    using Change = Accounts::PasswordChange;
    EXPECT_EQ(accounts->changePassword(124, "wrong horse", "battery staple"), Change::wrongPassword);
    EXPECT_EQ(accounts->changePassword(999, "correct horse", "battery staple"), Change::noAccount);
    EXPECT_EQ(contentOf(file), before) << "a refused change writes nothing";
    EXPECT_EQ(accounts->changePassword(124, "correct horse", "battery staple"), Change::changed);
    // Asked of the same object without reopening, so the change must reach memory as well as the
    // file.
    EXPECT_EQ(accounts->changePassword(124, "correct horse", "a third one"), Change::wrongPassword)
        << "the old password is gone at once";

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string bytes = contentOf(file);
    for (const char* plain : {"correct horse", "battery staple"}) EXPECT_EQ(bytes.find(plain), std::string::npos) << plain;
    // Ada's hash of the same password is still in the file, so this also relies on two hashes of
    // one password differing.
    EXPECT_EQ(bytes.find(oldHash), std::string::npos) << "the old hash is not kept";

    auto again = Accounts::open(file, PasswordCost::smallest(), error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->logIn("sam@example.org", "battery staple"), 124);
    EXPECT_EQ(again->logIn("Sam", "correct horse"), std::nullopt);
    EXPECT_EQ(again->logIn("ada@example.org", "correct horse"), 125) << "nobody else's changes";
}

TEST(Accounts, AnEmailHasOneAccountWhateverItsCase) {
    testsupport::TempDir folder("accounts");
    std::string error;
    auto accounts = Accounts::open(folder / kAccountsFileName, PasswordCost::smallest(), error);
    ASSERT_TRUE(accounts);
    std::string refusal;
    ASSERT_TRUE(accounts->add(account(*accounts, 124, "Sam", "sam@example.org", "correct horse"), refusal));
    EXPECT_TRUE(accounts->hasEmail("SAM@example.ORG"));
    // Id and name are both new here, so only the e-mail, differing in case alone, can cause the
    // refusal.
    EXPECT_FALSE(accounts->add(account(*accounts, 125, "Other", "Sam@Example.org", "another one"), refusal));
    EXPECT_EQ(refusal, "This e-mail address already has an account: log in instead.");
    EXPECT_EQ(accounts->list().size(), 1u);

    EXPECT_TRUE(accounts->remove(124, refusal));
    EXPECT_FALSE(accounts->logIn("sam@example.org", "correct horse"));
    // The account is already gone, so removing it again reports false.
    EXPECT_FALSE(accounts->remove(124, refusal));
}

// A removed account is remembered as removed, across a restart, and only that one.
TEST(Accounts, ARemovedAccountIsRememberedAsRemoved) {
    testsupport::TempDir folder("accounts");
    std::string error;
    auto accounts = Accounts::open(folder / kAccountsFileName, PasswordCost::smallest(), error);
    ASSERT_TRUE(accounts);
    std::string refusal;
    ASSERT_TRUE(accounts->add(account(*accounts, 124, "Sam", "sam@example.org", "correct horse"), refusal));
    ASSERT_TRUE(accounts->add(account(*accounts, 125, "Ada", "ada@example.org", "battery staple"), refusal));
    EXPECT_FALSE(accounts->wasRemoved(124));
    ASSERT_TRUE(accounts->remove(124, refusal));
    // Adding after the removal makes the store write once more: the record of 124 must survive
    // later writes, not just its own.
    ASSERT_TRUE(accounts->add(account(*accounts, 126, "Bo", "bo@example.org", "a long secret"), refusal));

    auto again = Accounts::open(folder / kAccountsFileName, PasswordCost::smallest(), error);
    ASSERT_TRUE(again) << error;
    EXPECT_TRUE(again->wasRemoved(124));
    EXPECT_FALSE(again->has(124));
    EXPECT_FALSE(again->wasRemoved(125));
    EXPECT_TRUE(again->has(125));
    EXPECT_TRUE(again->has(126));
    // Having no account is not enough to count as removed; 101 was never added, unlike 124.
    EXPECT_FALSE(again->wasRemoved(101)) << "never had an account";
}

TEST(Accounts, AFileThatDoesNotReadRefusesTheStartAndIsLeftAlone) {
    testsupport::TempDir folder("accounts");
    // Each text breaks at a different depth: an entry without the expected fields, no JSON at all,
    // accounts that is not a list, then removed as a number and as a list holding a name. The last
    // two have a valid empty accounts list, so only removed can be the cause.
    const std::string broken[] = {"{\"accounts\":[{\"user_ID\":124}]}", "not json", "{\"accounts\":3}",
                                  "{\"accounts\":[],\"removed\":3}", "{\"accounts\":[],\"removed\":[\"Sam\"]}"};
    for (const auto& bytes : broken) {
        SCOPED_TRACE(bytes);
        const auto file = folder.write(kAccountsFileName, bytes);
        // Fresh for each text, so a message from an earlier round can't satisfy the check on the
        // file name.
        std::string error;
        EXPECT_FALSE(Accounts::open(file, PasswordCost::smallest(), error));
        EXPECT_NE(error.find(kAccountsFileName), std::string::npos) << error;
        // A refused open must not replace the file with an empty store, or the accounts in a
        // damaged file would be lost.
        EXPECT_EQ(contentOf(file), bytes);
    }
}

}  // namespace
}  // namespace host::neighbours
