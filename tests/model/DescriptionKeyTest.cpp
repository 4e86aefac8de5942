// The optional "description" of an item: read when it is a text, written last and only when
// present, so a document without it comes back byte for byte; any other kind reads as absent
// with the item kept, and the check names where it was.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "ModelTestSupport.h"
#include "model/OptionalKeyWarnings.h"
#include "model/SyntheticDocument.h"
#include "model/UserCodec.h"
#include "platform/json/JsonValue.h"

namespace {

// One user (7) whose closet holds one item with this text spliced in after "distance"; the
// item's id written as `id`.
std::string documentWithItemTail(const std::string& tail, const std::string& id = "1") {
    return R"([{"user_ID": 7, "profPic": "p", "owner": "Orla", "distance": "1 mi", "borrowed": [], "closet": [)"
           R"({"item_id": )" + id + R"(, "name": "Coat", "owner": 7, "borrowed": false, "borrowed_by": 0, "image": "c",)"
           R"( "color": "", "size": "M", "price": 5, "category": "coat", "distance": "1 mi")" +
           tail + "}]}]";
}

TEST(DescriptionKey, ATextIsKeptAndWrittenBackLastAndOnlyWhenPresent) {
    auto users = std::vector{model_test::makeUser(7, "Orla", {model_test::makeItem(1, 7), model_test::makeItem(2, 7)})};
    // The line feed, the quotes and the non-ASCII letter each have to survive the encoder's
    // escaping and the decoder's reading of it.
    users[0].closet[0].description = "Wool, runs small.\nDry clean only. \"Vintage\" \u00e9";
    const std::string text = *model::encodeUsers(users);

    const model::DecodedUsers read = model::decodeUsers(text);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.users, users);
    EXPECT_EQ(*model::encodeUsers(read.users), text);
    // Pins the place and the spelling: the key follows "distance" on a line of its own, and the
    // line feed in the text is written as a backslash and an n.
    EXPECT_NE(text.find("\"distance\": \"0.8 mi\",\n        \"description\": \"Wool, runs small.\\nDry clean only."),
              std::string::npos)
        << text;
    // The search starts at the second item's id, past the first item's description, so a hit could
    // only belong to the item that has none.
    EXPECT_EQ(text.find("description", text.find("\"item_id\": 2")), std::string::npos)
        << "an item without a description gets no key";

    // With the optional empty again, encoding, decoding and encoding once more must give the same
    // text, so no trace of the key may come back.
    users[0].closet[0].description.reset();
    EXPECT_EQ(*model::encodeUsers(users), *model::encodeUsers(model::decodeUsers(*model::encodeUsers(users)).users));
}

// A document with no descriptions is written back exactly as the encoder wrote it before.
TEST(DescriptionKey, ADocumentWithoutDescriptionsComesBackByteForByte) {
    const std::string text = *model::encodeUsers(model::makeSyntheticUsers({.items = 60, .users = 6, .seed = 3}));
    // Checked first, because the round trip below would say nothing about absent descriptions if
    // the generated items had some.
    ASSERT_EQ(text.find("description"), std::string::npos);
    const model::DecodedUsers read = model::decodeUsers(text);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(*model::encodeUsers(read.users), text);
}

TEST(DescriptionKey, AnyOtherKindReadsAsAbsentAndIsNamedByTheCheck) {
    // A row gives the text spliced into the item, what the decoder must make of it and what the
    // check must say. An empty text stays an empty text, while null and a missing key both read as
    // absent without a warning. The "user 1" in the warnings is a position counted from one, not
    // an id: the user's user_ID is 7.
    struct Case {
        const char* tail;
        std::optional<std::string> description;
        const char* warning;  // nullptr: none
        // Last and with a default, so that only the row with the id 1.0 has to spell it out. It
        // goes into the document unquoted and so stays a number.
        const char* id = "1";
    } cases[] = {
        {R"(, "description": "Soft")", "Soft", nullptr},
        {R"(, "description": "")", "", nullptr},
        {R"(, "description": null)", std::nullopt, nullptr},
        {"", std::nullopt, nullptr},
        {R"(, "description": 12)", std::nullopt,
         R"(user 1, closet item 1, "description": expected a string, found a number; read as absent)"},
        {R"(, "description": ["a"])", std::nullopt,
         R"(user 1, closet item 1, "description": expected a string, found an array; read as absent)"},
        {R"(, "description": {"text": "a"})", std::nullopt,
         R"(user 1, closet item 1, "description": expected a string, found an object; read as absent)"},
        {R"(, "description": true)", std::nullopt,
         R"(user 1, closet item 1, "description": expected a string, found a boolean; read as absent)"},
        // Read where the fast path cannot take the item (a whole number written 1.0 as id).
        {R"(, "description": 3)", std::nullopt,
         R"(user 1, closet item 1, "description": expected a string, found a number; read as absent)", "1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        const std::string document = documentWithItemTail(c.tail, c.id);
        const model::DecodedUsers read = model::decodeUsers(document);
        ASSERT_TRUE(read.ok()) << read.error;
        ASSERT_EQ(read.users.size(), 1u);
        // Stops the test here if the item was dropped, since the lines below index into the
        // closet.
        ASSERT_EQ(read.users[0].closet.size(), 1u) << "the item is kept";
        EXPECT_EQ(read.users[0].closet[0].name, "Coat");
        // Compares optionals, so an empty text and an absent one count as different.
        EXPECT_EQ(read.users[0].closet[0].description, c.description);

        // The warnings do not come from decodeUsers: they are found in a separately parsed tree of
        // the same document, so both readings are checked against the same row.
        auto tree = platform::JsonValue::parse(document);
        ASSERT_TRUE(tree.value.has_value()) << tree.error;
        const auto warnings = model::optionalKeyWarnings(*tree.value);
        if (c.warning) {
            // Equality with a list of one also rules out a second warning for the same key.
            EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
        } else {
            EXPECT_TRUE(warnings.empty());
        }
    }
}

TEST(DescriptionKey, TheCheckWarnsAndStillSummarises) {
    if (!std::filesystem::exists(LENDROBE_BINARY_DIR "/lendrobe")) GTEST_SKIP() << "lendrobe not built";
    model_test::TempDir dir("check-description");
    model_test::writeText(dir / "odd.json", documentWithItemTail(R"(, "description": 12)"));
    // The binary directory is joined as adjacent string literals, so the macro has to expand to
    // one. Error output is sent into the same pipe, so the warning is found whichever stream it is
    // printed on.
    const std::string command = "'" LENDROBE_BINARY_DIR "/lendrobe' check '" + (dir / "odd.json").string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    const int status = ::pclose(pipe);
    // A wrong kind of description is only a warning, so the exit code stays 0. A run that did not
    // exit normally becomes -1 and fails here.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << output;
    EXPECT_NE(output.find(R"(warning: user 1, closet item 1, "description": expected a string, found a number)"),
              std::string::npos)
        << output;
    // The item with the odd description still counts, hence 1 item. This is a search rather than a
    // comparison of the whole output, because the warning is printed as well.
    EXPECT_NE(output.find("1 user, 1 item, 0 borrowed entries\n"), std::string::npos) << output;
}

}  // namespace
