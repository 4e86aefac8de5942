// The spares kept beside the documents for fast saves go when the app stops, a linked
// document's included; the documents stay.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "model/AppState.h"
#include "model/store/DocumentStore.h"
#include "model/UserCodec.h"
#include "platform/foundation/NSBundle.h"

namespace {

namespace fs = std::filesystem;
using model_test::makeItem;
using model_test::makeUser;

// Matches ".spare-" anywhere in a file name and returns the names in whatever order the folder
// iterator gives, so the result suits a check for emptiness and not an ordered comparison.
std::vector<std::string> sparesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".spare-") != std::string::npos) names.push_back(name);
    }
    return names;
}

class DocumentSpares : public model_test::BundleTest {};

TEST_F(DocumentSpares, AStoppingAppLeavesNoSpare) {
    model_test::TempDir elsewhere("spares-elsewhere");
    model_test::writeText(elsewhere / "copy.json", "old copy");
    // The link goes in before the saves: a save of test2 is written through it, so its spare lands
    // beside copy.json and not in the bundle.
    fs::create_symlink(elsewhere / "copy.json", bundle / "test2.json");
    model::users() = {makeUser(123, "Me", {makeItem(1, 123)})};
    model_test::writeText(bundle / "search.json", *model::encodeUsers(model::users()));
    // The owner changes on each pass, so three different texts are written to each document.
    for (int save = 0; save < 3; ++save) {
        model::users()[0].owner = "Me " + std::to_string(save);
        model_test::ConsoleCapture quiet;
        ASSERT_TRUE(model::saveUserDocument("search", false));
        ASSERT_TRUE(model::saveUserDocument("test2", false));
    }
    // Without spares at this point the checks after the removal would pass even if it did nothing.
    ASSERT_FALSE(sparesIn(bundle.path()).empty());
    ASSERT_FALSE(sparesIn(elsewhere.path()).empty());
    const std::string document = model_test::readText(bundle / "search.json");

    model::removeDocumentSpares();
    EXPECT_EQ(sparesIn(bundle.path()), std::vector<std::string>{});
    EXPECT_EQ(sparesIn(elsewhere.path()), std::vector<std::string>{}) << "beside the file the link leads to";
    EXPECT_EQ(model_test::readText(bundle / "search.json"), document);
    // Both documents were last saved from the same users, so one text serves for both.
    EXPECT_EQ(model_test::readText(elsewhere / "copy.json"), document);
}

}  // namespace
