/*
 * Resolves font names to files through a JSON index and makes font objects that hold the resolved
 * path. Lookups load the main bundle's index on first use, unless load() has already run, and then
 * read the shared state under its mutex. Fonts do no measuring of their own: they pass their file
 * and size to FontMeasurer, which copes with an empty or unreadable file by estimating.
 */
#include "platform/graphics/UIFont.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/foundation/Console.h"
#include "platform/graphics/FontMeasurer.h"
#include "platform/foundation/NSBundle.h"

namespace platform {

// Everything below the mutex is read and written with it held. The transparent std::less<> lets
// the map be searched with a string_view without building a string.
struct FontCatalog::State {
    std::mutex mutex;
    bool loaded = false;
    std::filesystem::path directory;
    std::map<std::string, std::string, std::less<>> files;
    std::string systemFile;
};

FontCatalog& FontCatalog::shared() {
    static FontCatalog catalog;
    return catalog;
}

FontCatalog::State& FontCatalog::state() {
    static State instance;
    return instance;
}

bool FontCatalog::load(const std::filesystem::path& fontsDirectory) {
    // Parsing fills local variables, so no lock is held during file access and other threads never
    // see a half-read index.
    std::map<std::string, std::string, std::less<>> files;
    std::string systemFile;
    bool ok = false;
    std::string problem;
    std::ifstream in(fontsDirectory / "fonts.json", std::ios::binary);
    if (!in) {
        problem = "no font index";
    } else {
        try {
            auto index = nlohmann::json::parse(in);
            // at() and get_ref() throw on a missing key or a value that is not a string, so a
            // malformed index ends in the catch below, like a refused file name.
            for (auto& [name, file] : index.at("fonts").items()) {
                const auto& fileName = file.get_ref<const std::string&>();
                if (!isPlainFileName(fileName)) throw std::runtime_error("font file '" + fileName + "' is not a plain name");
                files[name] = fileName;
            }
            systemFile = index.at("system").get<std::string>();
            if (!isPlainFileName(systemFile)) throw std::runtime_error("system font file is not a plain name");
            ok = true;
        } catch (const std::exception& error) {
            problem = error.what();
            // Entries read before the error are dropped as well; one bad file name empties the
            // whole index.
            files.clear();
            systemFile.clear();
        }
    }
    if (!ok) print("Fonts: cannot read " + (fontsDirectory / "fonts.json").string() + ": " + problem);
    std::lock_guard lock(state().mutex);
    // Set after a failure too, otherwise each lookup would read the file and print the message
    // again.
    state().loaded = true;
    state().directory = fontsDirectory;
    state().files = std::move(files);
    state().systemFile = std::move(systemFile);
    return ok;
}

void FontCatalog::loadFromMainBundleIfNeeded() {
    {
        // Released before load(), which locks the same mutex and would otherwise deadlock.
        std::lock_guard lock(state().mutex);
        if (state().loaded) return;
    }
    load(NSBundle::mainBundle().bundlePath() / "fonts");
}

std::optional<std::filesystem::path> FontCatalog::fileForName(std::string_view name) {
    loadFromMainBundleIfNeeded();
    std::lock_guard lock(state().mutex);
    auto found = state().files.find(name);
    if (found == state().files.end()) return std::nullopt;
    return state().directory / found->second;
}

std::filesystem::path FontCatalog::systemFontFile() {
    loadFromMainBundleIfNeeded();
    std::lock_guard lock(state().mutex);
    // Without this test, joining an empty name would return the fonts directory itself instead of
    // an empty path.
    if (state().systemFile.empty()) return {};
    return state().directory / state().systemFile;
}

UIFontPtr UIFont::fontWithName(std::string_view name, CGFloat size) {
    // The negated test also catches NaN.
    if (!(size > 0)) return nullptr;
    auto file = FontCatalog::shared().fileForName(name);
    if (!file) return nullptr;
    return std::make_shared<UIFont>(std::string(name), *file, size);
}

UIFontPtr UIFont::systemFontOfSize(CGFloat size) {
    // Zero, negative and NaN sizes become 17 here, where fontWithName returns null, because this
    // call must always yield a font.
    if (!(size > 0)) size = 17;
    return std::make_shared<UIFont>(std::string(kSystemFontName), FontCatalog::shared().systemFontFile(), size);
}

UIFontPtr UIFont::fontWithSize(CGFloat size) const {
    // Reuses the file already resolved, with no new index lookup; an unusable size keeps the
    // current one.
    return std::make_shared<UIFont>(fontName_, file_, size > 0 ? size : pointSize_);
}

CGFloat UIFont::widthOfText(std::string_view text) const {
    return FontMeasurer::shared().width(file_, pointSize_, text);
}

CGFloat UIFont::lineHeight() const { return FontMeasurer::shared().lineHeight(file_, pointSize_); }

}  // namespace platform
