/*
 * Checks the rules for the name, e-mail and password typed at sign-up with tables of inputs, each
 * row giving the text and whether it is accepted. The rules report a refusal through a string
 * passed by reference, which the tests compare with the outcome. Names and passwords must be valid
 * UTF-8, and their limits in characters are counted apart from their bytes.
 */
#include "host/neighbours/SignUpRules.h"

#include <gtest/gtest.h>

namespace host::neighbours {
namespace {

TEST(SignUpRules, NamesAreTrimmedBoundedAndPlainText) {
    std::string accents;
    for (int i = 0; i < 64; ++i) accents += "\xc3\xa9";
    struct Row {
        std::string name;
        std::optional<std::string> kept;
        const char* refusalPart;
    } rows[] = {
        {"Sam", "Sam", ""},
        {"  Sam Lee \t", "Sam Lee", ""},
        {std::string(64, 'a'), std::string(64, 'a'), ""},
        // 64 characters of two bytes each are 64 characters, not 128.
        {accents, accents, ""},
        {std::string(65, 'a'), std::nullopt, "at most 64"},
        {std::string(10000, 'a'), std::nullopt, "at most 64"},
        {"", std::nullopt, "enter your name"},
        {"     ", std::nullopt, "enter your name"},
        {"Sam\nLee", std::nullopt, "control characters"},
        {"Sam\x7f", std::nullopt, "control characters"},
        {"Sam\xc2\x85", std::nullopt, "control characters"},
        {"\xff\xfe", std::nullopt, "not text"},
        {"\xc0\xaf", std::nullopt, "not text"},
    };
    for (const auto& row : rows) {
        // Cut to 80 bytes because one row is 10000 long.
        SCOPED_TRACE(row.name.substr(0, 80));
        std::string refusal;
        EXPECT_EQ(acceptedName(row.name, refusal), row.kept);
        // Accepted rows have an empty refusalPart, which find() meets at position 0, so this check
        // only bites for refused ones.
        EXPECT_NE(refusal.find(row.refusalPart), std::string::npos) << refusal;
        if (!row.kept) {
            EXPECT_FALSE(refusal.empty());
        }
    }
}

TEST(SignUpRules, EmailsNeedOneAtWithSomethingOnEachSide) {
    struct Row {
        const char* email;
        bool accepted;
    } rows[] = {
        {"sam@example.org", true}, {" sam@example.org ", true}, {"s@x", true},
        {"sam.example.org", false}, {"@example.org", false}, {"sam@", false},
        {"sam@@example.org", false}, {"sam lee@example.org", false}, {"sam\t@x.org", false}, {"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.email);
        std::string refusal;
        EXPECT_EQ(acceptedEmail(row.email, refusal).has_value(), row.accepted);
        // The refusal is empty exactly when the address is accepted.
        EXPECT_EQ(refusal.empty(), row.accepted) << refusal;
    }
    std::string refusal;
    // Well formed but 250 + 6 = 256 characters long, so only its length can refuse it.
    EXPECT_FALSE(acceptedEmail(std::string(250, 'a') + "@x.org", refusal));
    EXPECT_EQ(emailKey("Sam@Example.ORG"), "sam@example.org");
}

TEST(SignUpRules, PasswordsHaveEightCharactersAtLeast) {
    struct Row {
        std::string password;
        bool accepted;
    } rows[] = {
        {"x", false}, {"1234567", false}, {"12345678", true}, {"        ", true},
        // Eight characters, more bytes: characters count, not bytes.
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", false}, {std::string(kMaxPasswordBytes, 'p'), true},
        {std::string(kMaxPasswordBytes + 1, 'p'), false}, {"\xff\xff\xff\xff\xff\xff\xff\xff", false},
    };
    // Spaces are not trimmed, so eight of them pass. Four two-byte letters fill eight bytes but
    // are four characters, and are refused. The upper limit is in bytes: kMaxPasswordBytes passes
    // and one more does not.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.password.size());
        std::string refusal;
        EXPECT_EQ(acceptedPassword(row.password, refusal), row.accepted) << refusal;
    }
    std::string refusal;
    acceptedPassword("x", refusal);
    EXPECT_EQ(refusal, "The password needs at least 8 characters.");
}

}  // namespace
}  // namespace host::neighbours
