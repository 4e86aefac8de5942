// The crash drill's saver: starts the app's state from "search.json" of the bundle as the app
// does (document, signed-in user, photo counter), then takes step after step (a borrow, an
// added item with its photo, ...) through the app's own operations until it is killed. It
// announces each step on standard output before and after it, unbuffered, so the drill knows
// what may be half done at a kill.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "DrillSteps.h"
#include "model/AppState.h"
#include "model/store/DocumentStore.h"
#include "model/ImageRetriever.h"
#include "platform/foundation/BackgroundThreads.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"

namespace {

void announce(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(STDOUT_FILENO, text.data(), text.size()) < 0) std::_Exit(3);
}

bool isFailureLine(std::string_view line) {
    return line == "oh no" || line == "array didn't work" || line.starts_with("The borrow was not saved") ||
           line.starts_with("The new item was not saved") || line.starts_with("No closet for the current user");
}

}  // namespace

int main(int argc, char** argv) {
    // Joins every thread the app started before main returns.
    platform::BackgroundThreadsStopper stopThreads;
    if (argc != 3) {
        std::fprintf(stderr, "usage: crash_saver BUNDLE_DIRECTORY DOCUMENTS_DIRECTORY\n");
        return 64;
    }
    platform::NSBundle::setMainBundleDirectory(argv[1]);
    platform::NSFileManager::defaultManager().setDocumentsDirectory(argv[2]);
    bool failed = false;
    platform::setConsoleSink([&failed](std::string_view line) {
        if (isFailureLine(line)) {
            std::fprintf(stderr, "crash_saver: %.*s\n", int(line.size()), line.data());
            failed = true;
        }
    });

    model::loadUserDocument();
    model::selectCurrentUser();
    model::restoreImageCounter();
    std::int64_t steps = crash::stepsIn(model::users(), model::currentUser().user_ID);
    if (failed || steps < 0) {
        std::fprintf(stderr, "crash_saver: the document does not read as a drill document\n");
        return 2;
    }
    announce("loaded " + std::to_string(steps));
    for (;;) {
        announce("saving " + std::to_string(steps + 1));
        if (!crash::performNextStep() || failed) return 2;
        ++steps;
        announce("saved " + std::to_string(steps));
    }
}
