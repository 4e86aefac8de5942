// A catalogue prepared from a document's text keeps its users and items as their places in the
// document file: whatever the users hold, it must describe and list exactly what preparing the
// parsed text does, and read back from the file the very values the tree holds.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "browse/CatalogueFile.h"
#include "browse/PreparedCatalogue.h"
#include "model/store/DocumentCache.h"
#include "model/store/FileIdentity.h"
#include "model/SyntheticDocument.h"
#include "model/UserCodec.h"
#include "platform/system/InParts.h"
#include "platform/json/JsonValue.h"
#include "tests/support/SettledFiles.h"
#include "tests/support/TempDir.h"

namespace {

using browse::FilePlace;
using browse::PreparedCatalogue;
using browse::SharedValues;
using platform::JsonValue;

// A document text listing users, and where each user's object lies in it.
struct Text {
    std::string bytes;
    std::vector<std::size_t> start;
    std::vector<std::size_t> end;
};

Text listOf(const std::vector<std::string>& users) {
    Text text;
    text.bytes = "[";
    for (const std::string& user : users) {
        if (text.start.size() > 0) text.bytes += ",";
        text.start.push_back(text.bytes.size());
        text.bytes += user;
        text.end.push_back(text.bytes.size());
    }
    text.bytes += "]";
    return text;
}

std::vector<JsonValue> valuesOf(const SharedValues& values) {
    std::vector<JsonValue> out;
    for (std::size_t i = 0; i < values.size(); ++i) out.push_back(values[i]);
    return out;
}

std::size_t placedCount(const SharedValues& values) {
    std::size_t placed = 0;
    for (std::size_t i = 0; i < values.size(); ++i) placed += std::holds_alternative<FilePlace>(values.entry(i));
    return placed;
}

// NaN (an item without a distance) equals NaN here.
std::vector<std::string> keysOf(const std::vector<double>& keys) {
    std::vector<std::string> out;
    for (double key : keys) out.push_back(std::isnan(key) ? "none" : std::to_string(key));
    return out;
}

void expectSameCatalogue(const PreparedCatalogue& fromText, const PreparedCatalogue& fromTree) {
    EXPECT_EQ(valuesOf(fromText.users), valuesOf(fromTree.users));
    EXPECT_EQ(fromText.userID, fromTree.userID);
    EXPECT_EQ(fromText.userHasID, fromTree.userHasID);
    EXPECT_EQ(valuesOf(fromText.items), valuesOf(fromTree.items));
    EXPECT_EQ(fromText.itemUser, fromTree.itemUser);
    EXPECT_EQ(keysOf(fromText.price), keysOf(fromTree.price));
    EXPECT_EQ(fromText.hasPrice, fromTree.hasPrice);
    EXPECT_EQ(keysOf(fromText.distance), keysOf(fromTree.distance));
    EXPECT_EQ(fromText.category, fromTree.category);
    EXPECT_EQ(fromText.size, fromTree.size);
    EXPECT_EQ(fromText.itemIdHash, fromTree.itemIdHash);
    EXPECT_EQ(fromText.nameWordStart, fromTree.nameWordStart);
    EXPECT_EQ(fromText.nameWords, fromTree.nameWords);
}

class CatalogueFromText : public ::testing::Test {
protected:
    // Prepares `text` both ways, from a file holding it.
    void prepareBothWays(const Text& text) {
        const std::filesystem::path path = folder.write("search.json", text.bytes);
        std::string padded = text.bytes;
        padded.reserve(padded.size() + 64);
        std::shared_ptr<const browse::CatalogueFile> file = browse::CatalogueFile::open(path, *model::identityOf(path));
        ASSERT_TRUE(file);
        std::optional<PreparedCatalogue> prepared = browse::prepareCatalogueFromText(padded, text.start, text.end, file);
        ASSERT_TRUE(prepared);
        fromText = std::move(*prepared);
        const platform::JsonParseResult tree = JsonValue::parse(text.bytes);
        ASSERT_TRUE(tree.value) << tree.error;
        fromTree = browse::prepareCatalogue(*tree.value);
    }

    testsupport::TempDir folder{"catalogue-text"};
    PreparedCatalogue fromText;
    PreparedCatalogue fromTree;
};

TEST_F(CatalogueFromText, DescribesAndListsWhatTheParsedTextGives) {
    struct Case {
        const char* what;
        std::vector<std::string> users;
        std::size_t itemsInTheFile;  // items kept as places: the others keep their parsed values
    } cases[] = {
        {"minified",
         {R"({"user_ID":1,"closet":[{"item_id":1,"name":"Blue Linen shirt","price":2,"size":"M","category":"shirt","distance":"1 mi"},{"item_id":2}]})"},
         2},
        {"white space everywhere",
         {"\n  {\n \"user_ID\" : 2 ,\r\n\t\"closet\" : [ {\"item_id\": 1, \"name\": \"A\"} ,\n {\"item_id\":2}\t]\n}\n"},
         2},
        {"no closet, a closet that is no list, an empty one",
         {R"({"user_ID":3})", R"({"user_ID":4,"closet":{"a":{"item_id":9}}})", R"({"user_ID":5,"closet":[]})"},
         0},
        {"closet twice: the first counts",
         {R"({"user_ID":6,"closet":[{"item_id":5,"name":"first"}],"closet":[{"item_id":6}]})"},
         1},
        {"a key with an escape that spells closet",
         {R"({"user_ID":7,"clos\u0065t":[{"item_id":7,"name":"escaped"}],"closet":[{"item_id":8}]})"},
         0},
        {"elements that are not objects, brackets inside texts",
         {R"({"user_ID":8,"closet":[1,"two ]}",[3,[4]],null,true,-2.5e3,{"a":{"b":[1,{"c":"}]\"{["}]}}]})"},
         7},
        {"an integer beyond 64 bits (read the careful way)",
         {R"({"user_ID":9,"closet":[{"item_id":123456789012345678901234567890}]})"},
         0},
        {"texts with escapes and other scripts",
         {R"({"user_ID":10,"borrowed":[{"item_id":1,"name":"x \"}\\"}],"closet":[{"item_id":11,"name":"Caf\u00e9 \"r\u00f6d\" \\ dress","size":"M\u0301"}]})"},
         1},
        {"users that are not objects", {"5", R"("x")", "[]", "null"}, 0},
        {"no users", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prepareBothWays(listOf(c.users));
        expectSameCatalogue(fromText, fromTree);
        EXPECT_EQ(placedCount(fromText.items), c.itemsInTheFile);
        EXPECT_EQ(placedCount(fromText.users), c.users.size());
    }
}

// The encoder's own text, as the store holds it: every user and item is left in the file.
TEST_F(CatalogueFromText, LeavesEveryValueOfTheEncodersTextInTheFile) {
    const auto users = model::makeSyntheticUsers({.items = 300, .users = 7, .seed = 9});
    const std::optional<model::UsersText> encoded = model::encodeUsersWithPlaces(users);
    ASSERT_TRUE(encoded);
    prepareBothWays({*encoded->text, encoded->places.start, encoded->places.end});
    expectSameCatalogue(fromText, fromTree);
    EXPECT_EQ(placedCount(fromText.items), 300u);
    EXPECT_EQ(placedCount(fromText.users), 7u);
}

// Many users are prepared in parts, each numbering its texts on its own: put together, every
// category, size and word has the number one pass over the users gives it, whichever part saw
// it first, and a user kept parsed (in the last part) stays so.
TEST_F(CatalogueFromText, PreparedInPartsIsWhatOnePassMakes) {
    const auto users = model::makeSyntheticUsers({.items = 3000, .users = 400, .seed = 11});
    const std::optional<model::UsersText> encoded = model::encodeUsersWithPlaces(users);
    ASSERT_TRUE(encoded);
    std::vector<std::string> objects;
    for (std::size_t u = 0; u < users.size(); ++u) {
        objects.push_back(encoded->text->substr(encoded->places.start[u], encoded->places.end[u] - encoded->places.start[u]));
    }
    objects.push_back(R"({"user_ID":9,"closet":[{"item_id":123456789012345678901234567890,"name":"Unheard Of"}]})");
    for (std::size_t parts : {2u, 3u, 8u}) {
        SCOPED_TRACE(std::to_string(parts) + " parts");
        platform::setPartsForTests(parts);
        prepareBothWays(listOf(objects));
        expectSameCatalogue(fromText, fromTree);
        EXPECT_EQ(fromText.words.size(), fromTree.words.size());
        EXPECT_EQ(placedCount(fromText.items), 3000u);
        EXPECT_EQ(placedCount(fromText.users), objects.size());
    }
    platform::setPartsForTests(0);
}

// The app replaces its documents by renaming a new file over the old one: the values stay
// readable from the file as it was. A file changed in place no longer holds them: nothing is
// read from it then, rather than another document's bytes.
TEST(CatalogueFile, ReadsTheFileAsOpenedAfterAReplacementAndNothingAfterAChangeInPlace) {
    testsupport::TempDir folder("catalogue-file");
    const std::string first = R"([{"item_id": 1, "name": "Coat"}])";
    const std::filesystem::path path = folder.write("search.json", first);
    const FilePlace item{1, first.size() - 2};
    std::shared_ptr<const browse::CatalogueFile> file = browse::CatalogueFile::open(path, *model::identityOf(path));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->read(item), *JsonValue::parse(R"({"item_id": 1, "name": "Coat"})").value);

    const std::filesystem::path next = folder.write("next.json", R"([{"item_id": 2, "name": "Hats"}])");
    std::filesystem::rename(next, path);
    EXPECT_EQ(file->read(item)["name"].textValue(), "Coat");

    testsupport::waitUntilSettled({path});
    file = browse::CatalogueFile::open(path, *model::identityOf(path));
    ASSERT_TRUE(file);
    {
        std::FILE* inPlace = std::fopen(path.c_str(), "r+");
        ASSERT_NE(inPlace, nullptr);
        std::fputs(R"([{"item_id": 3, "name": "Ties"}])", inPlace);
        std::fclose(inPlace);
    }
    EXPECT_TRUE(file->read(item).isNull());
    EXPECT_TRUE(file->read({0, 1000}).isNull()) << "a place past the end";
    EXPECT_FALSE(browse::CatalogueFile::open(path, model::FileIdentity{})) << "another identity";
}

}  // namespace
