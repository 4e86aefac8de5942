// The crash drill's saver: loads "search.json" from the bundle through the document store,
// then saves version after version (a photo through the image store, then the document
// through the document store) until it is killed. It announces each step on standard output
// before and after it, unbuffered, so the drill knows what may be half done at a kill.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CrashVersions.h"
#include "model/AppState.h"
#include "model/DocumentStore.h"
#include "model/ImageRetriever.h"
#include "platform/Console.h"
#include "platform/NSBundle.h"
#include "platform/NSFileManager.h"
#include "platform/UIImage.h"

namespace {

void announce(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(STDOUT_FILENO, text.data(), text.size()) < 0) std::_Exit(3);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: crash_saver BUNDLE_DIRECTORY DOCUMENTS_DIRECTORY\n");
        return 64;
    }
    platform::NSBundle::setMainBundleDirectory(argv[1]);
    platform::NSFileManager::defaultManager().setDocumentsDirectory(argv[2]);
    bool failed = false;
    platform::setConsoleSink([&failed](std::string_view line) {
        if (line == "oh no" || line == "array didn't work") failed = true;
        else if (line != "DONE ENCODING" && line != "continuing" && line != "tried to write") {
            std::fprintf(stderr, "crash_saver: %.*s\n", int(line.size()), line.data());
            failed = true;
        }
    });

    model::loadUserDocument();
    auto start = crash::versionOf(model::users());
    if (failed || !start) {
        std::fprintf(stderr, "crash_saver: the document does not read as a drill document\n");
        return 2;
    }
    announce("loaded " + std::to_string(*start));
    for (std::int64_t version = *start + 1;; ++version) {
        announce("saving " + std::to_string(version));
        model::imageCounter() = crash::photoSlotOf(version);
        auto photo = std::make_shared<platform::UIImage>(crash::photoPixels(crash::photoShadeOf(version)));
        if (!model::ImageRetriever().saveImage(photo)) return 2;
        crash::applyVersion(model::users(), version);
        if (!model::saveUserDocument("search", false) || failed) return 2;
        announce("saved " + std::to_string(version));
    }
}
