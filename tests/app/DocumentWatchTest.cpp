// Telling another program's change of the document from the app's own: saves and loads of the
// store are its own; a file put in the document's place or written over by someone else is not,
// until the store has read it.

#include "AppTestFixture.h"

#include "model/store/DocumentStore.h"
#include "model/store/DocumentWatch.h"
#include "model/UserCodec.h"

namespace apptest {
namespace {

class DocumentWatchTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        model::users() = {makeUser(7, "Orla", {makeItem(1, 7, "Coat")}), makeUser(123, "Wren")};
        ASSERT_TRUE(model::saveUserDocument("search", false));
    }
    // Another program's save: a new file renamed over the document.
    void replaceFromOutside(const std::vector<model::a_User>& users) {
        const fs::path fresh = searchDocument().string() + ".other";
        writeFile(fresh, *model::encodeUsers(users));
        fs::rename(fresh, searchDocument());
    }
};

TEST_F(DocumentWatchTest, OnlyChangesTheStoreDidNotMakeOrReadAreFromOutside) {
    model::DocumentWatch watch(searchDocument());
    EXPECT_FALSE(watch.changedFromOutside()) << "as it was when watching began";

    model::users()[0].closet[0].name = "Wool coat";
    ASSERT_TRUE(model::saveUserDocument("search", false));
    EXPECT_FALSE(watch.changedFromOutside()) << "the app's own save";

    auto others = model::users();
    others[0].closet[0].borrowed = true;
    others[0].closet[0].borrowed_by = 123;
    replaceFromOutside(others);
    EXPECT_TRUE(watch.changedFromOutside());
    EXPECT_FALSE(watch.changedFromOutside()) << "told once";

    // Changed again, then read by the store before the watch looked: the app has it already.
    others[0].closet[0].name = "Long coat";
    replaceFromOutside(others);
    model::loadUserDocument();
    ASSERT_EQ(model::users(), others);
    EXPECT_FALSE(watch.changedFromOutside());

    // Written over in place (an editor), one byte longer.
    std::string text = readFile(searchDocument());
    writeFile(searchDocument(), text + "\n");
    EXPECT_TRUE(watch.changedFromOutside());

    // Gone, then back.
    fs::remove(searchDocument());
    EXPECT_FALSE(watch.changedFromOutside()) << "nothing to show while it is gone";
    writeFile(searchDocument(), text);
    EXPECT_TRUE(watch.changedFromOutside());
}

}  // namespace
}  // namespace apptest
