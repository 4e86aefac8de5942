// Fuzzes the storyboard loader: the text is parsed, then every scene is made with the real
// registered classes (the app's and the test fixtures') and its view tree built, as loading
// a storyboard does. Any fault must surface as a StoryboardError (one line naming the place),
// never a crash or another exception.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/storyboard/ClassRegistry.h"
#include "platform/foundation/Console.h"
#include "platform/storyboard/StoryboardBuilder.h"
#include "platform/storyboard/StoryboardContext.h"
#include "platform/storyboard/StoryboardDocument.h"
#include "platform/ui/UINavigationController.h"
#include "platform/storyboard/UIStoryboard.h"
#include "shell/AppClasses.h"
#include "tests/platform/StoryboardFixtureClasses.h"

namespace {

[[noreturn]] void fail(const char* what, const std::exception& error) {
    std::fprintf(stderr, "storyboard loader: %s: %s: %s\n", what, typeid(error).name(), error.what());
    std::abort();
}

void buildEveryScene(const std::shared_ptr<const platform::StoryboardDocument>& document) {
    auto storyboard = std::make_shared<platform::UIStoryboard>(document);
    for (const auto& scene : document->scenes) {
        auto controller = storyboard->instantiateScene(scene.id);
        if (!controller || dynamic_cast<platform::UINavigationController*>(controller.get())) continue;
        try {
            platform::buildSceneView(document, scene, *controller, {}, true);
        } catch (const platform::StoryboardError&) {
        } catch (const std::exception& error) {
            fail("building a scene threw something other than a storyboard error", error);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::registerPlatformClasses();
    shell::registerAppClasses();
    storyboard_test::registerFixtureClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static platform::ScopedConsoleSink quiet([](std::string_view) {});
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<platform::StoryboardDocument> document;
    try {
        document = platform::parseStoryboard(text, "Fuzz", "Fuzz.storyboard.json");
    } catch (const platform::StoryboardError&) {
        return 0;
    } catch (const std::exception& error) {
        fail("parsing threw something other than a storyboard error", error);
    }
    buildEveryScene(document);
    return 0;
}
