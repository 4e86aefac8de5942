// The signed-in person's name and picture, changed from the settings screen: every entry of
// theirs in users() and currentUser() changes and the document is written; a refusal or a
// failed save changes nothing in memory, in the document or among the photos.

#include <limits>

#include "AppTestFixture.h"
#include "model/store/DocumentStore.h"
#include "model/ImageRetriever.h"
#include "model/UserCodec.h"
#include "platform/graphics/PixelImage.h"
#include "platform/graphics/UIImage.h"
#include "shell/ProfileChanges.h"

namespace {

namespace fs = std::filesystem;
using apptest::makeItem;
using apptest::makeUser;
using shell::ProfileOutcome;

// The pixel buffer must hold width times height times four bytes, here 16, for the picture to be
// stored and drawn again.
platform::UIImagePtr photo() {
    auto pixels = std::make_shared<platform::PixelImage>();
    pixels->width = 2;
    pixels->height = 2;
    pixels->rgba.assign(2 * 2 * 4, 120);
    return std::make_shared<platform::UIImage>(pixels);
}

// Counts the folder's direct entries; the directory has to exist, or the iterator throws.
std::size_t filesIn(const fs::path& directory) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

class ProfileChanges : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        startWith({makeUser(7, "Orla", {makeItem(1, 7, "Dress")}), makeUser(123, "Wren A.", {makeItem(2, 123, "Coat")})});
        // Writes the encoded list out so that document and memory agree at the start; a later
        // difference then comes from the change under test.
        writeFile(searchDocument(), model::encodeUsers(model::users()).value());
    }

    // Bundles everything a profile change may touch, so that one comparison proves nothing moved.
    // Photos are held as a count: an extra or missing file shows up, but altered content in an
    // existing one does not.
    struct Everything {
        std::vector<model::a_User> users;
        model::a_User currentUser;
        std::string document;
        std::size_t photos;
        std::int64_t counter;
        bool operator==(const Everything&) const = default;
    };
    Everything everything() {
        return {model::users(), model::currentUser(), readFile(searchDocument()), filesIn(documents()),
                model::imageCounter()};
    }
    // Reads the document back through the real loader, which works on the shared users() list. The
    // list in memory is therefore set aside first and put back afterwards, and the loaded one is
    // copied out before that. Tests can then compare the result with users() directly.
    std::vector<model::a_User> reloaded() {
        const auto inMemory = model::users();
        model::loadUserDocument();
        auto read = model::users();
        model::users() = inMemory;
        return read;
    }
};

// Blanks at both ends go, while the one inside the name stays. The name is held twice, in users()
// and in currentUser(), and both must match or screens reading different copies would disagree.
TEST_F(ProfileChanges, ANewNameIsTrimmedAndWrittenForTheSignedInUserOnly) {
    ASSERT_EQ(shell::changeDisplayName("  Wren Aster "), ProfileOutcome::Saved);
    EXPECT_EQ(model::users()[1].owner, "Wren Aster");
    EXPECT_EQ(model::users()[0].owner, "Orla");
    EXPECT_EQ(model::currentUser(), model::users()[1]);
    EXPECT_EQ(reloaded(), model::users());
}

TEST_F(ProfileChanges, APickedPhotoBecomesThePictureAndIsKeptAsAFile) {
    // A counter other than zero shows that the stored name really follows it: 4 gives SavedImage4
    // and leaves 5 for the next photo.
    model::imageCounter() = 4;
    ASSERT_EQ(shell::changeProfilePicture(photo()), ProfileOutcome::Saved);
    const std::string picture = model::users()[1].profPic;
    EXPECT_TRUE(model::ImageRetriever::hasFilePrefix(picture)) << picture;
    EXPECT_NE(picture.find("SavedImage4"), std::string::npos) << picture;
    EXPECT_EQ(model::currentUser().profPic, picture);
    EXPECT_NE(model::imageForReference(picture), nullptr) << "the picture can be drawn";
    EXPECT_EQ(model::imageCounter(), 5);
    EXPECT_EQ(reloaded(), model::users());
}

// Each row breaks something, tries a change and names the expected outcome. The name of spaces is
// empty once trimmed and so reports NameEmpty, whereas 61 letters or a line break make a name that
// is there but unusable. The photo rows with a broken document matter most, since a stored file
// and an advanced counter must be undone too.
TEST_F(ProfileChanges, RefusalsAndFailedSavesChangeNothing) {
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        std::function<ProfileOutcome()> change;
        ProfileOutcome outcome;
    } cases[] = {
        {"a name of spaces", [] {}, [] { return shell::changeDisplayName("   "); }, ProfileOutcome::NameEmpty},
        {"a name too long", [] {}, [] { return shell::changeDisplayName(std::string(61, 'a')); },
         ProfileOutcome::NameUnusable},
        {"a name with a new line", [] {}, [] { return shell::changeDisplayName("Wren\nA."); },
         ProfileOutcome::NameUnusable},
        {"a photo without pixels", [] {},
         [] { return shell::changeProfilePicture(std::make_shared<platform::UIImage>()); },
         ProfileOutcome::PhotoUnusable},
        {"a name, the document gone", [this] { fs::remove(searchDocument()); },
         [] { return shell::changeDisplayName("Wren B."); }, ProfileOutcome::SaveFailed},
        {"a photo, the document gone", [this] { fs::remove(searchDocument()); },
         [] { return shell::changeProfilePicture(photo()); }, ProfileOutcome::SaveFailed},
        {"a photo, the document cannot be encoded",
         [] { model::users()[0].closet[0].price = std::numeric_limits<double>::infinity(); },
         [] { return shell::changeProfilePicture(photo()); }, ProfileOutcome::SaveFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.breakIt();
        // Taken after breakIt, so a removed document or an infinite price is part of the expected
        // state and not mistaken for a change.
        const Everything before = everything();
        EXPECT_EQ(c.change(), c.outcome);
        EXPECT_EQ(everything(), before);
        EXPECT_FALSE(shell::profileMessage(c.outcome).empty());
        writeFile(searchDocument(), "[]");
        // The infinite price has to go before the list is encoded again, because encoding fails
        // while it is there and value() would have nothing to give. The next row then starts from
        // a whole document.
        model::users()[0].closet[0].price = 5;
        writeFile(searchDocument(), model::encodeUsers(model::users()).value());
    }
}

}  // namespace
