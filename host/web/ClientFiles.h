#pragma once

// Everything the page loads besides the app's screen, read once at start into memory under
// fixed route names: the client's files (every .html, .mjs, .css, .js and .webmanifest file
// directly in the web directory, the .woff2 fonts of its fonts folder as "/fonts/<file name>"
// and the .png pictures of its icons folder as "/icons/<file name>"; index.html is also "/"), the fonts that the bundle's fonts/fonts.json names ("/fonts/<font name>.ttf",
// the system font as "/fonts/system.ttf"), and the sample photos of the bundle's
// SamplePhotos folder ("/sample-photos/<file name>"). A request only ever looks a route up in
// this table; no request text becomes a file path.
//
// The client's files are also served under "/c/<version>/...", where the version is a hash
// of all of them: an address that names its content, which a browser may keep for good.
// The pages (every .html file) name the client's files by those addresses, so a page always
// loads the files of its own version; the page itself is asked for anew each time. The
// service worker ("/service-worker.js") stays where it is and is told its version and the
// addresses it keeps (__LENDROBE_CLIENT_VERSION__, __LENDROBE_SHELL__ in its text).

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::web {

struct StaticFile {
    std::string contentType;
    std::shared_ptr<const std::string> bytes;
    std::string etag;  // a validator of the bytes (entityTag), so a reload can answer 304
    // The same bytes gzipped, when they are text that compresses; else null.
    std::shared_ptr<const std::string> gzipped;
    // Its address carries its content's hash: the browser may keep it without asking again.
    bool immutable = false;
};

// A quoted validator of `bytes`: equal bytes, equal tag.
std::string entityTag(std::string_view bytes);

class ClientFiles {
public:
    // Fails (with a message naming the file) when the web directory has no index.html.
    static std::optional<ClientFiles> load(const std::filesystem::path& webDirectory,
                                           const std::filesystem::path& bundleDirectory, std::string& error);

    const StaticFile* find(std::string_view route) const;
    // Sample photo file names, sorted.
    const std::vector<std::string>& samplePhotoNames() const { return samplePhotoNames_; }
    const StaticFile* samplePhoto(std::string_view name) const;
    // The hash that the client's kept addresses carry ("/c/<version>/app.mjs").
    const std::string& version() const { return version_; }

    static constexpr std::uintmax_t kMaxFileBytes = 32 * 1024 * 1024;

private:
    std::map<std::string, StaticFile, std::less<>> routes_;
    std::map<std::string, StaticFile, std::less<>> samplePhotos_;
    std::vector<std::string> samplePhotoNames_;
    std::string version_;
};

}  // namespace host::web
