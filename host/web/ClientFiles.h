#pragma once

// Everything the page loads besides the app's screen, read once at start into memory under
// fixed route names: the client's files (every .html, .mjs and .css file directly in the web
// directory; index.html is also "/"), the fonts that the bundle's fonts/fonts.json names
// ("/fonts/<font name>.ttf", the system font as "/fonts/system.ttf"), and the sample photos
// of the bundle's SamplePhotos folder ("/sample-photos/<file name>"). A request only ever
// looks a route up in this table; no request text becomes a file path.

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

    static constexpr std::uintmax_t kMaxFileBytes = 32 * 1024 * 1024;

private:
    std::map<std::string, StaticFile, std::less<>> routes_;
    std::map<std::string, StaticFile, std::less<>> samplePhotos_;
    std::vector<std::string> samplePhotoNames_;
};

}  // namespace host::web
