// The program's entry logic: it starts the app on the storyboard's start screen, and a bundle
// it cannot start from is reported, never taken for a running app.

#include "ShellAppFixture.h"

#include "platform/graphics/AssetCatalog.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/ui/UIApplication.h"
#include "shell/AppDelegate.h"
#include "shell/AppMain.h"

namespace shelltest {
namespace {

// Runs the app's entry function directly on a temporary bundle, without the fixture's driver, so
// `app()` and the helpers built on it have nothing to work with here. The tests read the outcome
// from the return code, the shared application object and the captured console lines. That object
// outlives a run, so it is reset after each test, before the base class removes the directories.
class ShellAppMainTest : public ShellAppTest {
protected:
    void TearDown() override {
        platform::UIApplication::sharedApplication().reset();
        ShellAppTest::TearDown();
    }

    // Sets up the bundle, documents directory and asset catalogue by hand, since no driver does
    // it, and all of it before the launch. Console lines are captured only until this returns, and
    // they add up over several runs.
    int runMain() {
        platform::NSBundle::setMainBundleDirectory(bundle());
        platform::NSFileManager::defaultManager().setDocumentsDirectory(documents());
        platform::AssetCatalog::shared().load(bundle() / "Assets");
        platform::ScopedConsoleSink quiet([this](std::string_view line) { lines.emplace_back(line); });
        char name[] = "lendrobe";
        char* argv[] = {name, nullptr};
        return shell::appMain(1, argv);
    }

    std::vector<std::string> lines;
};

TEST_F(ShellAppMainTest, StartsTheAppWithTheDelegateOnTheStartScreen) {
    EXPECT_EQ(runMain(), 0);
    platform::UIApplication& application = platform::UIApplication::sharedApplication();
    ASSERT_NE(dynamic_cast<shell::AppDelegate*>(application.delegate()), nullptr);
    ASSERT_NE(application.keyWindow(), nullptr);
    // The delegate and the application must hold the very same window, not two alike.
    EXPECT_EQ(application.delegate()->window().get(), application.keyWindow());
    ASSERT_NE(application.keyWindow()->rootViewController(), nullptr);
    EXPECT_EQ(application.keyWindow()->rootViewController()->runtimeClassName(), "StartViewController");
    EXPECT_TRUE(application.keyWindow()->rootViewController()->isAppeared());
}

TEST_F(ShellAppMainTest, ABundleItCannotStartFromGivesAFailureAndALine) {
    struct Case {
        const char* name;
        void (*spoil)(const fs::path& bundle);
    };
    const Case cases[] = {
        {"no storyboard", [](const fs::path& b) { fs::remove(b / "Main.storyboard.json"); }},
        {"malformed storyboard", [](const fs::path& b) { writeText(b / "Main.storyboard.json", "{\"scenes\": ["); }},
        {"an unknown scene class",
         [](const fs::path& b) {
             std::string text = readText(b / "Main.storyboard.json");
             const std::string from = "\"class\": \"StartViewController\"";
             // If the text is not found, `replace` throws on `npos`, so this case cannot pass with
             // an unspoiled storyboard.
             text.replace(text.find(from), from.size(), "\"class\": \"StartScreenController\"");
             writeText(b / "Main.storyboard.json", text);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back what the previous case spoiled: the third edits a whole storyboard, not the
        // second's cut-off one.
        copyShippedBundle(bundle());
        c.spoil(bundle());
        lines.clear();
        EXPECT_NE(runMain(), 0);
        EXPECT_FALSE(lines.empty());
        platform::UIApplication::sharedApplication().reset();
    }
}

}  // namespace
}  // namespace shelltest
