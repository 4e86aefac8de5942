// A loan's length and cost: the total's text for every kind of price, the length read back
// from a loan's dates, and the "from" key through the codec.

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "AppTestFixture.h"
#include "model/LoanCost.h"
#include "model/LoanDue.h"
#include "model/UserCodec.h"

namespace {

using apptest::makeItem;
using apptest::makeUser;

TEST(LoanCost, TheTotalIsWrittenAsThePricesAreOrSaysWhyNot) {
    const double huge = std::numeric_limits<double>::max();
    struct Case {
        int days;
        std::optional<double> price;
        const char* text;
    } cases[] = {
        {3, 5, "3 days × $5/day = $15"},
        {1, 5, "1 day × $5/day = $5"},
        {30, 12, "30 days × $12/day = $360"},
        {3, 7.5, "3 days × $7.5/day = $22.5"},
        {3, 0.1, "3 days × $0.1/day = $0.3"},  // rounded to the cent, not 0.30000000000000004
        {7, 0.333, "7 days × $0.333/day = $2.33"},
        {10, 0, "10 days × $0/day = $0"},
        {2, -3, "2 days × $-3/day = $-6"},
        {30, std::nullopt, model::kNoPriceCostText},
        {30, std::numeric_limits<double>::quiet_NaN(), model::kNoPriceCostText},
        {30, huge, model::kTooLargeCostText},
        {2, 1e300, "2 days × $1e+300/day = $2e+300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.days) + " days at " + (c.price ? std::to_string(*c.price) : "no price"));
        EXPECT_EQ(model::loanCostText(c.days, c.price), c.text);
    }
}

TEST(LoanDays, AreReadFromTheLoansDatesOnlyWhenTheyMakeALengthABorrowCouldChoose) {
    struct Case {
        std::optional<std::string> from, due;
        std::optional<int> days;
    } cases[] = {
        {"2026-12-16", "2026-12-19", 3},
        {"2026-12-30", "2027-01-29", 30},
        {"2026-12-16", "2026-12-17", 1},
        {"2026-12-16", "2026-12-16", std::nullopt},  // no days at all
        {"2026-12-19", "2026-12-16", std::nullopt},  // due before it began
        {"2026-12-16", "2027-01-16", std::nullopt},  // 31 days
        {std::nullopt, "2026-12-26", std::nullopt},  // a loan from before lengths were kept
        {"soon", "2026-12-26", std::nullopt},
        {"2026-12-16", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        auto item = makeItem(1, 7, "Dress");
        item.borrowed = true;
        item.from = c.from;
        item.due = c.due;
        EXPECT_EQ(model::loanDaysOf(item), c.days) << c.from.value_or("-") << " to " << c.due.value_or("-");
    }
    EXPECT_EQ(model::dueDateForLoanMadeOn(*model::parseIsoDate("2026-12-30"), 3), "2027-01-02");
    EXPECT_EQ(model::readableDateText(*model::parseIsoDate("2027-01-02")), "2 Jan 2027");
}

// "from" is written after "due" only when present and read back as it was; a "from" that is
// not a text reads as absent, and the rest of the document is kept.
TEST(FromKey, TheCodecKeepsItWhenPresentAndDropsAWrongKind) {
    auto lent = makeItem(1, 7, "Red Dress");
    lent.borrowed = true;
    lent.borrowed_by = 123;
    lent.due = "2026-12-19";
    const std::vector<model::a_User> without = {makeUser(7, "Orla", {lent}), makeUser(123, "Wren", {}, {lent})};
    const std::string plain = model::encodeUsers(without).value();
    EXPECT_EQ(plain.find("\"from\""), std::string::npos);

    auto dated = without;
    dated[0].closet[0].from = "2026-12-16";
    dated[1].borrowed[0].from = "2026-12-16";
    const std::string text = model::encodeUsers(dated).value();
    EXPECT_NE(text.find("\"due\": \"2026-12-19\",\n        \"from\": \"2026-12-16\""), std::string::npos);
    const auto read = model::decodeUsers(text);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.users, dated);

    for (const char* value : {"null", "20261216", "false", "{}"}) {
        SCOPED_TRACE(value);
        std::string odd = plain;
        const std::string dueText = "\"due\": \"2026-12-19\"";
        odd.replace(odd.find(dueText), dueText.size(), dueText + ", \"from\": " + value);
        const auto oddRead = model::decodeUsers(odd);
        ASSERT_TRUE(oddRead.ok()) << oddRead.error;
        EXPECT_FALSE(oddRead.users[0].closet[0].from.has_value());
        EXPECT_EQ(oddRead.users[0].closet[0].due, "2026-12-19");
        EXPECT_EQ(model::encodeUsers(oddRead.users).value(), plain);
    }
}

}  // namespace
