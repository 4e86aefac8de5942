// The optional "history" of a user: the loans that ended, written after "saved" only when
// present and read back as written; an entry that is not a whole loan record (a member
// missing or of another kind, a role other than lent or borrowed, a day that is none, an end
// before its start) is left out with the rest kept, and the check says which and why.

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "model/LoanHistory.h"
#include "model/OptionalKeyWarnings.h"
#include "model/UserCodec.h"
#include "platform/json/JsonValue.h"

namespace {

// Fixes the item at 1, "Coat", and the other person at 9, so the tests vary just the members that
// matter to them.
model::LoanRecord loan(const char* role, const char* from, const char* to, double price) {
    return {1, "Coat", role, 9, from, to, price};
}

// Splices raw JSON in as the "history" value of a single user. The raw text allows entries the
// encoder would not write, and the single user is why the warnings below begin with "user 1".
std::string documentWithHistory(const std::string& history) {
    return R"([{"user_ID": 7, "profPic": "p", "owner": "Orla", "borrowed": [], "closet": [], "history": )" + history +
           "}]";
}

TEST(HistoryKey, IsWrittenOnlyWhenPresentAndReadBackAsWritten) {
    auto users = std::vector{model_test::makeUser(7, "Orla", {}), model_test::makeUser(9, "Bea", {})};
    const std::string plain = *model::encodeUsers(users);
    EXPECT_EQ(plain.find("history"), std::string::npos);
    // The second loan ends on the day it began. That is a whole record, since only an end before
    // the start is refused.
    users[0].history = std::vector{loan("lent", "2026-12-16", "2026-12-19", 7), loan("borrowed", "2026-12-01", "2026-12-01", 2.5)};
    // Quotes and a backslash in the name have to be escaped on writing and restored on reading, or
    // the text would not parse back to the same record.
    users[0].history->push_back({2, "Quote \"and\" \\ slash", "lent", 9, "2026-01-01", "2026-02-01", 0});
    // An empty history is present, not absent. It must come back as an empty list, and the
    // comparison of the users below would fail if it were dropped.
    users[1].history = std::vector<model::LoanRecord>{};
    const std::string text = *model::encodeUsers(users);
    const model::DecodedUsers read = model::decodeUsers(text);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.users, users);
    EXPECT_EQ(*model::encodeUsers(read.users), text);
    // The warnings are worked out from the parsed JSON tree and not from the decoded users, so the
    // text is parsed a second time here.
    const auto tree = platform::JsonValue::parse(text);
    ASSERT_TRUE(tree.value.has_value()) << tree.error << "\n" << text;
    EXPECT_TRUE(model::optionalKeyWarnings(*tree.value).empty());
}

// Each case places one broken entry behind a good one. Decoding must still succeed and keep the
// good entry, while the check names the broken one with its reason.
TEST(HistoryKey, AnEntryThatIsNoWholeLoanIsLeftOutAndNamed) {
    const std::string good = R"({"item_id": 1, "name": "Coat", "role": "lent", "other": 9, "from": "2026-12-16", "to": "2026-12-19", "price": 7})";
    struct Case {
        const char* entry;
        const char* warning;  // after `user 1, "history" entry 2: `
    } cases[] = {
        {R"({"item_id": 1, "name": "Coat", "role": "lent", "other": 9, "from": "2026-12-16", "price": 7})",
         R"("to" is missing)"},
        {R"({"item_id": 1, "name": "Coat", "role": "lent", "other": 9, "from": "2026-12-19", "to": "2026-12-16", "price": 7})",
         R"("to" is before "from")"},
        {R"({"item_id": 1, "name": "Coat", "role": "given", "other": 9, "from": "2026-12-16", "to": "2026-12-19", "price": 7})",
         R"("role": expected "lent" or "borrowed", found "given")"},
        {R"({"item_id": "1", "name": "Coat", "role": "lent", "other": 9, "from": "2026-12-16", "to": "2026-12-19", "price": 7})",
         R"("item_id": expected a whole number, found a string)"},
        {R"({"item_id": 1, "name": "Coat", "role": "lent", "other": 9.5, "from": "2026-12-16", "to": "2026-12-19", "price": 7})",
         R"("other": expected a whole number, found a fraction)"},
        {R"({"item_id": 1, "name": "Coat", "role": "lent", "other": 9, "from": "16/12/2026", "to": "2026-12-19", "price": 7})",
         R"("from": expected a date written YYYY-MM-DD)"},
        {R"({"item_id": 1, "name": "Coat", "role": "lent", "other": 9, "from": "2026-12-16", "to": "2026-12-19", "price": "7"})",
         R"("price": expected a number, found a string)"},
        {R"("a loan")", "expected an object, found a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The good entry comes first, so the broken one is entry 2 in the warning; entries are
        // counted from one, like users.
        const std::string document = documentWithHistory("[" + good + ", " + c.entry + "]");
        const model::DecodedUsers read = model::decodeUsers(document);
        ASSERT_TRUE(read.ok()) << read.error;
        ASSERT_TRUE(read.users[0].history.has_value());
        EXPECT_EQ(*read.users[0].history, std::vector{loan("lent", "2026-12-16", "2026-12-19", 7)});
        const auto tree = platform::JsonValue::parse(document);
        ASSERT_TRUE(tree.value.has_value());
        // The whole list is compared, so the good entry must raise no warning and the broken one
        // exactly one.
        EXPECT_EQ(model::optionalKeyWarnings(*tree.value),
                  std::vector<std::string>{std::string(R"(user 1, "history" entry 2: )") + c.warning +
                                           "; left out, and gone at the next save"});
    }
    const std::string notAList = documentWithHistory(R"({"loans": []})");
    const model::DecodedUsers read = model::decodeUsers(notAList);
    ASSERT_TRUE(read.ok()) << read.error;
    // A value that is not an array makes the key count as absent, not as an empty history, and the
    // next encoding would then leave it out.
    EXPECT_FALSE(read.users[0].history.has_value());
    EXPECT_EQ(model::optionalKeyWarnings(*platform::JsonValue::parse(notAList).value),
              std::vector<std::string>{R"(user 1, "history": expected an array of loans, found an object; read as absent)"});
}

TEST(HistoryTotals, CountAndAddUpEachSide) {
    const std::vector<model::LoanRecord> history = {
        loan("lent", "2026-12-16", "2026-12-19", 7),        // 3 days: $21
        loan("lent", "2026-12-01", "2026-12-01", 4.5),      // returned the same day: 1 day, $4.5
        loan("borrowed", "2026-11-20", "2026-11-30", 2.5),  // 10 days: $25
    };
    const model::HistoryTotals totals = model::totalsOf(history);
    // The lent side adds 3 x 7 = 21 and 1 x 4.5 = 4.5 to 25.5 over two loans; the borrowed side is
    // 10 x 2.5 = 25 over one. The last day is not counted, except that a loan returned the same
    // day costs one day.
    EXPECT_EQ(totals, (model::HistoryTotals{2, 25.5, 1, 25}));
    EXPECT_EQ(model::lentTotalText(totals), "Lent 2 times, earned $25.5");
    EXPECT_EQ(model::borrowedTotalText(totals), "Borrowed once, spent $25");
    EXPECT_EQ(model::lentTotalText({}), "Lent nothing yet");
    EXPECT_EQ(model::loanRecordLine(history[0], "Bea"), "Lent to Bea, 16 Dec 2026 to 19 Dec 2026");
}

// The start of an ended loan is looked for in order: the item's own first day, then ten days
// before its due date, then today. The steps below take these away one at a time.
TEST(HistoryRecord, BeginsOnTheLoansFirstDayOrTenDaysBeforeItsDueDate) {
    const model::Date today = *model::parseIsoDate("2026-12-20");
    auto item = model_test::makeItem(1, 7);
    item.from = "2026-12-16";
    item.due = "2026-12-19";
    EXPECT_EQ(model::endedLoanRecord(item, model::kLentRole, 9, today).from, "2026-12-16");
    item.from.reset();
    // Ten days before the due date of 19 December is 9 December.
    EXPECT_EQ(model::endedLoanRecord(item, model::kLentRole, 9, today).from, "2026-12-09");
    item.due.reset();
    // With neither a first day nor a due date the loan begins and ends today, 20 December.
    EXPECT_EQ(model::endedLoanRecord(item, model::kBorrowedRole, 7, today).from, "2026-12-20");
    item.from = "2027-01-01";  // after the day it ends
    const model::LoanRecord late = model::endedLoanRecord(item, model::kBorrowedRole, 7, today);
    // A first day after the end is pulled back to the end day. Kept as it was, the record would
    // have its end before its start, and the decoder would leave it out at the next load.
    EXPECT_EQ(late.from, "2026-12-20");
    EXPECT_EQ(late.to, "2026-12-20");
    EXPECT_EQ(late.role, "borrowed");
    EXPECT_EQ(late.other, 7);
}

}  // namespace
