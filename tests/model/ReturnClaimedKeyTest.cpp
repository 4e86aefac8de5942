// The optional "return_claimed" of an item: the borrower's word that a lent item is back, read
// when it is true or false on an item that is out, written last and only when present; any
// other kind, and a claim on an item at home, reads as absent with the item kept, and the check
// names where it was.

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "model/OptionalKeyWarnings.h"
#include "model/SyntheticDocument.h"
#include "model/UserCodec.h"
#include "platform/json/JsonValue.h"

namespace {

// One user (7) whose closet holds one item, lent out or not, with this text spliced in after
// "distance"; the item's id written as `id`.
std::string documentWithItemTail(const std::string& tail, bool lent, const std::string& id = "1") {
    return R"([{"user_ID": 7, "profPic": "p", "owner": "Orla", "distance": "1 mi", "borrowed": [], "closet": [)"
           R"({"item_id": )" + id + R"(, "name": "Coat", "owner": 7, "borrowed": )" + (lent ? "true" : "false") +
           R"(, "borrowed_by": )" + (lent ? "9" : "0") + R"(, "image": "c",)"
           R"( "color": "", "size": "M", "price": 5, "category": "coat", "distance": "1 mi")" +
           tail + "}]}]";
}

TEST(ReturnClaimedKey, AClaimIsKeptAndWrittenBackLastAndOnlyWhenPresent) {
    auto users = std::vector{model_test::makeUser(7, "Orla", {model_test::makeItem(1, 7), model_test::makeItem(2, 7)})};
    users[0].closet[0].borrowed = true;
    users[0].closet[0].borrowed_by = 9;
    users[0].closet[0].photos = std::vector<std::string>{"c2"};
    users[0].closet[0].return_claimed = true;
    const std::string text = *model::encodeUsers(users);

    const model::DecodedUsers read = model::decodeUsers(text);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.users, users);
    EXPECT_EQ(*model::encodeUsers(read.users), text);
    EXPECT_NE(text.find("\"photos\": [\"c2\"],\n        \"return_claimed\": true\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("return_claimed", text.find("\"item_id\": 2")), std::string::npos)
        << "an item nobody claimed back gets no key";

    // A document without claims is written back exactly as the encoder wrote it before.
    const std::string synthetic = *model::encodeUsers(model::makeSyntheticUsers({.items = 60, .users = 6, .seed = 5}));
    ASSERT_EQ(synthetic.find("return_claimed"), std::string::npos);
    EXPECT_EQ(*model::encodeUsers(model::decodeUsers(synthetic).users), synthetic);
}

TEST(ReturnClaimedKey, AnyOtherKindOrAClaimOnAnItemAtHomeReadsAsAbsentAndIsNamedByTheCheck) {
    struct Case {
        const char* tail;
        bool lent;
        std::optional<bool> claimed;
        const char* warning;  // nullptr: none
        const char* id = "1";
    } cases[] = {
        {R"(, "return_claimed": true)", true, true, nullptr},
        {R"(, "return_claimed": false)", true, false, nullptr},
        {R"(, "return_claimed": null)", true, std::nullopt, nullptr},
        {"", true, std::nullopt, nullptr},
        {R"(, "return_claimed": "yes")", true, std::nullopt,
         R"(user 1, closet item 1, "return_claimed": expected true or false, found a string; read as absent)"},
        {R"(, "return_claimed": 1)", true, std::nullopt,
         R"(user 1, closet item 1, "return_claimed": expected true or false, found a number; read as absent)"},
        {R"(, "return_claimed": [true])", true, std::nullopt,
         R"(user 1, closet item 1, "return_claimed": expected true or false, found an array; read as absent)"},
        {R"(, "return_claimed": true)", false, std::nullopt,
         R"(user 1, closet item 1, "return_claimed": the item is not lent out; read as absent)"},
        // Read where the fast path cannot take the item (a whole number written 1.0 as id).
        {R"(, "return_claimed": true)", false, std::nullopt,
         R"(user 1, closet item 1, "return_claimed": the item is not lent out; read as absent)", "1.0"},
        {R"(, "return_claimed": true)", true, true, nullptr, "1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tail) + (c.lent ? " (lent)" : " (at home)") + " id " + c.id);
        const std::string document = documentWithItemTail(c.tail, c.lent, c.id);
        const model::DecodedUsers read = model::decodeUsers(document);
        ASSERT_TRUE(read.ok()) << read.error;
        ASSERT_EQ(read.users.size(), 1u);
        ASSERT_EQ(read.users[0].closet.size(), 1u) << "the item is kept";
        EXPECT_EQ(read.users[0].closet[0].name, "Coat");
        EXPECT_EQ(read.users[0].closet[0].return_claimed, c.claimed);

        auto tree = platform::JsonValue::parse(document);
        ASSERT_TRUE(tree.value.has_value()) << tree.error;
        const auto warnings = model::optionalKeyWarnings(*tree.value);
        if (c.warning) {
            EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
        } else {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        }
    }
}

}  // namespace
