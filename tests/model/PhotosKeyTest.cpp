// The optional "photos" of an item (its further photos after "image"): read when it is a list of
// texts, written last and only when present, so a document without it comes back byte for byte;
// any other value reads as absent with the item kept, and the check names where it was.

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "model/OptionalKeyWarnings.h"
#include "model/SyntheticDocument.h"
#include "model/UserCodec.h"
#include "platform/json/JsonValue.h"

namespace {

// Builds a one-user, one-item document as raw text, so a test can hold values the encoder would
// not write. The tail lands right after the item's last key and must bring its own leading comma;
// an empty tail leaves the document valid. The id is pasted in unquoted, so "1.0" arrives as a
// number with a fraction part.
std::string documentWithItemTail(const std::string& tail, const std::string& id = "1") {
    return R"([{"user_ID": 7, "profPic": "p", "owner": "Orla", "distance": "1 mi", "borrowed": [], "closet": [)"
           R"({"item_id": )" + id + R"(, "name": "Coat", "owner": 7, "borrowed": false, "borrowed_by": 0, "image": "c",)"
           R"( "color": "", "size": "M", "price": 5, "category": "coat", "distance": "1 mi")" +
           tail + "}]}]";
}

TEST(PhotosKey, AListIsKeptInOrderAndWrittenBackOnlyWhenPresent) {
    // The second item never gets photos, so one document shows both the key written and the key
    // left out.
    auto users = std::vector{model_test::makeUser(7, "Orla", {model_test::makeItem(1, 7), model_test::makeItem(2, 7)})};
    users[0].closet[0].description = "Wool";
    // The third name holds quotation marks, so the round trip also covers escaping: each is
    // written as \" and read back as a plain quote.
    users[0].closet[0].photos = std::vector<std::string>{"file:///d/b.jpg", "coat_back", "file:///d/\"q\".png"};
    const std::string text = *model::encodeUsers(users);

    const model::DecodedUsers read = model::decodeUsers(text);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.users, users);
    EXPECT_EQ(*model::encodeUsers(read.users), text);
    // Pins the exact layout: the key follows "description" on a line of its own, with the whole
    // list on that one line.
    EXPECT_NE(text.find("\"description\": \"Wool\",\n        \"photos\": [\"file:///d/b.jpg\", \"coat_back\", "
                        "\"file:///d/\\\"q\\\".png\"]"),
              std::string::npos)
        << text;
    // The search starts at item 2's id, past the first item's list, so a hit could only be a key
    // written for the second item.
    EXPECT_EQ(text.find("photos", text.find("\"item_id\": 2")), std::string::npos) << "one photo, no key";

    // An empty list stays a list, so it too is written back as it came.
    users[0].closet[0].photos = std::vector<std::string>{};
    const std::string empty = *model::encodeUsers(users);
    EXPECT_NE(empty.find("\"photos\": []"), std::string::npos);
    EXPECT_EQ(*model::encodeUsers(model::decodeUsers(empty).users), empty);
}

TEST(PhotosKey, ADocumentWithoutPhotosComesBackByteForByte) {
    const std::string text = *model::encodeUsers(model::makeSyntheticUsers({.items = 60, .users = 6, .seed = 5}));
    // Guards the premise: were the generator to give items photos, the rest would no longer test a
    // document without the key.
    ASSERT_EQ(text.find("photos"), std::string::npos);
    const model::DecodedUsers read = model::decodeUsers(text);
    ASSERT_TRUE(read.ok()) << read.error;
    for (const auto& user : read.users) {
        // Absent must stay distinct from an empty list, which would be written back as "photos":
        // [] and change the bytes.
        for (const auto& item : user.closet) EXPECT_FALSE(item.photos.has_value());
    }
    EXPECT_EQ(*model::encodeUsers(read.users), text);
}

TEST(PhotosKey, AnyOtherValueReadsAsAbsentAndIsNamedByTheCheck) {
    using Photos = std::optional<std::vector<std::string>>;
    // One spliced tail with what decoding must give and what the check must say; rows that leave
    // out the id use a plain 1.
    struct Case {
        const char* tail;
        Photos photos;
        const char* warning;  // nullptr: none
        const char* id = "1";
    } cases[] = {
        {R"(, "photos": ["a", "b"])", std::vector<std::string>{"a", "b"}, nullptr},
        {R"(, "photos": [])", std::vector<std::string>{}, nullptr},
        {R"(, "photos": null)", std::nullopt, nullptr},
        {"", std::nullopt, nullptr},
        {R"(, "photos": "a")", std::nullopt,
         R"(user 1, closet item 1, "photos": expected an array of image references, found a string; read as absent)"},
        {R"(, "photos": ["a", 2])", std::nullopt,
         R"(user 1, closet item 1, "photos": expected an array of image references, found an array holding a number; read as absent)"},
        {R"(, "photos": {"a": "b"})", std::nullopt,
         R"(user 1, closet item 1, "photos": expected an array of image references, found an object; read as absent)"},
        // Read where the fast path cannot take the item (a whole number written 1.0 as id).
        {R"(, "photos": [null])", std::nullopt,
         R"(user 1, closet item 1, "photos": expected an array of image references, found an array holding null; read as absent)",
         "1.0"},
        {R"(, "photos": ["x"])", std::vector<std::string>{"x"}, nullptr, "1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tail) + " id " + c.id);
        const std::string document = documentWithItemTail(c.tail, c.id);
        const model::DecodedUsers read = model::decodeUsers(document);
        ASSERT_TRUE(read.ok()) << read.error;
        ASSERT_EQ(read.users.size(), 1u);
        // Stops this test here on failure, because the lines below index the first item.
        ASSERT_EQ(read.users[0].closet.size(), 1u) << "the item is kept";
        EXPECT_EQ(read.users[0].closet[0].name, "Coat");
        // Compares optionals, so an absent value and an empty list do not pass for each other.
        EXPECT_EQ(read.users[0].closet[0].photos, c.photos);

        // Decoding succeeds even when it drops a bad value, so the warnings come from a separate
        // pass over the parsed tree of the same text.
        auto tree = platform::JsonValue::parse(document);
        ASSERT_TRUE(tree.value.has_value()) << tree.error;
        const auto warnings = model::optionalKeyWarnings(*tree.value);
        if (c.warning) {
            // Comparing whole lists demands exactly this one warning, not merely that it is among
            // them.
            EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
        } else {
            // The message is built only when the expectation fails, so front() is not reached on
            // an empty list.
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        }
    }
}

}  // namespace
