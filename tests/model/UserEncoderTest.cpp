/*
 * Checks that users survive a trip to JSON text and back unchanged, and that encoding yields no
 * text when a value could not be read back. Whole records are compared after passing through
 * encodeUsers and then decodeUsers. An encoder and decoder sharing one mistake would still agree
 * with each other, so a literal expected text and a second JSON parser pin the format separately.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <limits>

#include "ModelTestSupport.h"
#include "model/SyntheticDocument.h"
#include "model/UserCodec.h"

namespace {

using model_test::makeItem;
using model_test::makeUser;

// A failed step is recorded without stopping the caller. When there is no text the result is an
// empty list, so callers must assert its size before indexing into it.
std::vector<model::a_User> roundTrip(const std::vector<model::a_User>& users) {
    auto text = model::encodeUsers(users);
    EXPECT_TRUE(text.has_value());
    if (!text) return {};
    auto decoded = model::decodeUsers(*text);
    EXPECT_TRUE(decoded.ok()) << decoded.error;
    return decoded.users;
}

TEST(EncodeUsers, WritesPrettyPrintedKeysInRecordOrder) {
    model::a_User user = makeUser(7, "Ann", {makeItem(1, 7, 12.0)});
    const std::string expected = R"([
  {
    "user_ID": 7,
    "profPic": "profile1",
    "owner": "Ann",
    "distance": "0.5 mi",
    "borrowed": [],
    "closet": [
      {
        "item_id": 1,
        "name": "Item 1",
        "owner": 7,
        "borrowed": false,
        "borrowed_by": 0,
        "image": "shirt1",
        "color": "blue",
        "size": "M",
        "price": 12.0,
        "category": "shirt",
        "distance": "0.8 mi"
      }
    ]
  }
])";
    EXPECT_EQ(model::encodeUsers({user}), expected);
    EXPECT_EQ(model::encodeUsers({}), "[]");
}

TEST(EncodeUsers, ReadsBackEqualInOrder) {
    auto users = model::makeSyntheticUsers({.items = 300, .users = 9, .seed = 4});
    EXPECT_EQ(roundTrip(users), users);

    // Another reader agrees on the shape.
    auto parsed = nlohmann::json::parse(*model::encodeUsers(users));
    ASSERT_EQ(parsed.size(), users.size());
    EXPECT_EQ(parsed[1]["closet"][0]["item_id"].get<std::int64_t>(), users[1].closet[0].item_id);
}

TEST(EncodeUsers, KeepsTextsNumbersAndIntegersExactly) {
    // The explicit length of 10 keeps the bytes after the NUL; a plain literal would be cut to
    // "nul".
    const std::string awkward[] = {
        std::string("nul\0inside", 10), "quote \" and backslash \\", "\x01\x1f tab\t line\n cr\r",
        "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x91\x97", "del \x7f slash / html </script>", ""};
    // These break careless number printing: 1.0 / 3.0 is lost at six digits, and 5e-324 is the
    // smallest positive double.
    const double prices[] = {0.1, 1.0 / 3.0, 1e300, 5e-324, -0.0, 12.0, 1e16, 123456789.125, -2.5e-7};
    std::vector<model::Item> items;
    for (std::size_t i = 0; i < std::size(prices); ++i) items.push_back(makeItem(int64_t(i), 1, prices[i]));
    // There are six texts and nine prices, so the index stays inside items. Keep at least as many
    // prices as texts.
    for (std::size_t i = 0; i < std::size(awkward); ++i) items[i].name = awkward[i];
    // Both 64-bit extremes are used because a codec passing integers through a double keeps only
    // 53 bits exactly.
    items[0].item_id = std::numeric_limits<std::int64_t>::min();
    items[1].owner = std::numeric_limits<std::int64_t>::max();
    items[2].borrowed = true;
    items[2].borrowed_by = -1;

    auto back = roundTrip({makeUser(1, "\"\\", items)});
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(back[0].closet.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(back[0].closet[i], items[i]) << "item " << i;
        // For doubles -0.0 == 0.0 holds, so a lost sign has to be looked for separately.
        EXPECT_EQ(std::signbit(back[0].closet[i].price), std::signbit(prices[i])) << "item " << i;
    }
    const std::string text = *model::encodeUsers({makeUser(1, "x", items)});
    EXPECT_NE(text.find(R"(\u0001\u001f tab\t line\n cr\r)"), std::string::npos);
    EXPECT_NE(text.find("\xc3\xa9t\xc3\xa9"), std::string::npos) << "valid UTF-8 passes through";
}

TEST(EncodeUsers, FailsOnWhatCannotBeReadBack) {
    const double nonFinite[] = {std::nan(""), INFINITY, -INFINITY};
    for (double price : nonFinite) {
        auto user = makeUser(1, "A", {makeItem(1, 1)});
        // The bad price sits in the second user's borrowed list, behind a valid user and a valid
        // closet, so checking only the first user or only closets would miss it.
        user.borrowed.push_back(makeItem(2, 2, price));
        EXPECT_FALSE(model::encodeUsers({makeUser(9, "B"), user}).has_value()) << price;
    }
    auto badText = makeUser(1, "A", {makeItem(1, 1)});
    // The byte 0xff never occurs in valid UTF-8.
    badText.closet[0].color = "bl\xffue";
    EXPECT_FALSE(model::encodeUsers({badText}).has_value());
}

TEST(EncodeUsers, RoundTripsTheShippedDocument) {
    const std::filesystem::path sample = LENDROBE_RESOURCES_DIR "/search.json";
    if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no " << sample;
    auto decoded = model::decodeUsers(model_test::readText(sample));
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    // Without this an empty list would pass the round trip below trivially.
    EXPECT_FALSE(decoded.users.empty());
    EXPECT_EQ(roundTrip(decoded.users), decoded.users);
}

}  // namespace
