#include "host/web/ClientFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "host/web/ContentEncoding.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSBundle.h"

namespace host::web {
namespace {

namespace fs = std::filesystem;

// Gives nothing for a missing path, a folder, a file over the limit or one that will not open, so
// callers skip all these with one test. The size is checked before reading, to keep a huge file
// out of memory; exactly 32 MiB (33554432 bytes) still passes.
std::optional<std::string> readSmallFile(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return std::nullopt;
    const auto size = fs::file_size(file, error);
    if (error || size > ClientFiles::kMaxFileBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    // An empty file sets the stream's fail bit here, yet str() then gives an empty string, so the
    // file is kept as empty rather than skipped.
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

std::string lowercaseExtension(const fs::path& file) {
    std::string extension = file.extension().string();
    // tolower() is undefined for negative values, which a plain char can hold for non-ASCII bytes;
    // hence the cast.
    for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

std::string clientContentType(const fs::path& file) {
    const std::string extension = lowercaseExtension(file);
    if (extension == ".html") return "text/html; charset=utf-8";
    if (extension == ".mjs") return "text/javascript; charset=utf-8";
    if (extension == ".css") return "text/css; charset=utf-8";
    if (extension == ".js") return "text/javascript; charset=utf-8";
    if (extension == ".webmanifest") return "application/manifest+json; charset=utf-8";
    return {};
}

// The client's folders of binary files: each holds files of one type.
struct ClientFolder {
    const char* name;
    const char* extension;
    const char* contentType;
};
constexpr ClientFolder kClientFolders[] = {
    {"fonts", ".woff2", "font/woff2"},
    {"icons", ".png", "image/png"},
};

// The service worker must stay at the top (its place is the part of the site it serves) and
// is never kept for good: the browser compares it with the host's to learn of a new client.
constexpr std::string_view kServiceWorker = "/service-worker.js";

bool isPage(std::string_view route) { return route.size() > 5 && route.substr(route.size() - 5) == ".html"; }

// The files an installed client keeps before it is first needed: everything kept for good
// but the fonts' rarer characters (fetched, and then kept, only by a screen that shows one).
bool isShell(std::string_view route) {
    return route != kServiceWorker && route != "/index.html" && route.find("-more.") == std::string_view::npos;
}

// A JSON list of quoted addresses; routes are plain names (no quote or backslash).
std::string addressList(const std::vector<std::string>& addresses) {
    std::string list = "[";
    for (const auto& address : addresses) list += (list.size() > 1 ? ", \"" : "\"") + address + "\"";
    return list + "]";
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Font names become route names: keep them to letters, digits, '-' and '_'.
bool isRouteName(std::string_view name) {
    if (name.empty() || name.size() > 100) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

StaticFile makeFile(std::string contentType, std::string bytes) {
    StaticFile file;
    file.etag = entityTag(bytes);
    if (isCompressibleType(contentType)) {
        if (auto gzipped = gzipOnce(bytes)) file.gzipped = std::make_shared<const std::string>(std::move(*gzipped));
    }
    file.contentType = std::move(contentType);
    file.bytes = std::make_shared<const std::string>(std::move(bytes));
    return file;
}

// FNV-1a over every route and its bytes, in route order: the same files, the same version in
// every build and on every machine.
std::string clientVersion(const std::map<std::string, StaticFile, std::less<>>& routes) {
    std::uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](std::string_view bytes) {
        for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
        hash = (hash ^ 0xff) * 1099511628211ull;  // ends each part, so "ab"+"c" is not "a"+"bc"
    };
    for (const auto& [route, file] : routes) {
        if (route == "/index.html") continue;
        mix(route);
        mix(*file.bytes);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The page with each quoted address of a client file ("/app.mjs") replaced by its kept
// address ("/c/<version>/app.mjs"); other addresses (the app's, the pictures') stay.
std::string pageWithKeptAddresses(std::string page, const std::map<std::string, StaticFile, std::less<>>& routes,
                                  const std::string& version) {
    for (const auto& [route, file] : routes) {
        if (route == "/index.html") continue;
        const std::string plain = "\"" + route + "\"";
        const std::string kept = "\"/c/" + version + route + "\"";
        for (auto at = page.find(plain); at != std::string::npos; at = page.find(plain, at + kept.size())) {
            page.replace(at, plain.size(), kept);
        }
    }
    return page;
}

}  // namespace

std::string entityTag(std::string_view bytes) {
    // The size and a hash: a validator, not a secret; the launch's own host name keeps one
    // launch's browser cache apart from another's.
    char text[48];
    // With 64-bit sizes the longest result is 16 + 16 hex digits, a dash, two quotes and the
    // terminator: 36 characters, within the 48. A 4096-byte file's tag starts with "1000-" inside
    // the quotes. std::hash need only be stable within one run, so a tag may differ at the next
    // launch.
    std::snprintf(text, sizeof text, "\"%zx-%zx\"", bytes.size(), std::hash<std::string_view>{}(bytes));
    return text;
}

std::optional<ClientFiles> ClientFiles::load(const fs::path& webDirectory, const fs::path& bundleDirectory,
                                             std::string& error) {
    ClientFiles files;
    std::error_code listError;
    for (const auto& entry : fs::directory_iterator(webDirectory, listError)) {
        const std::string type = clientContentType(entry.path());
        if (type.empty()) continue;
        if (auto bytes = readSmallFile(entry.path())) {
            files.routes_.emplace("/" + entry.path().filename().string(), makeFile(type, std::move(*bytes)));
        }
    }
    for (const auto& folder : kClientFolders) {
        for (const auto& entry : fs::directory_iterator(webDirectory / folder.name, listError)) {
            if (lowercaseExtension(entry.path()) != folder.extension || !isRouteName(entry.path().stem().string())) continue;
            if (auto bytes = readSmallFile(entry.path())) {
                files.routes_.emplace("/" + std::string(folder.name) + "/" + entry.path().filename().string(),
                                      makeFile(folder.contentType, std::move(*bytes)));
            }
        }
    }
    auto index = files.routes_.find("/index.html");
    if (index == files.routes_.end()) {
        error = "The web client is missing: no index.html in " + webDirectory.string();
        return std::nullopt;
    }
    files.version_ = clientVersion(files.routes_);
    for (auto& [route, file] : files.routes_) {
        if (isPage(route)) file = makeFile(file.contentType, pageWithKeptAddresses(*file.bytes, files.routes_, files.version_));
    }
    const std::string keptPrefix = "/c/" + files.version_;
    std::vector<std::pair<std::string, StaticFile>> kept;
    std::vector<std::string> shell;
    for (const auto& [route, file] : files.routes_) {
        if (route == "/index.html" || route == kServiceWorker) continue;
        StaticFile copy = file;
        copy.immutable = true;
        kept.emplace_back(keptPrefix + route, std::move(copy));
        if (isShell(route)) shell.push_back(keptPrefix + route);
    }
    for (auto& [route, file] : kept) files.routes_.emplace(std::move(route), std::move(file));
    if (auto worker = files.routes_.find(kServiceWorker); worker != files.routes_.end()) {
        std::string text = *worker->second.bytes;
        replaceAll(text, "__LENDROBE_CLIENT_VERSION__", files.version_);
        replaceAll(text, "__LENDROBE_SHELL__", addressList(shell));
        worker->second = makeFile(worker->second.contentType, std::move(text));
    }
    index = files.routes_.find("/index.html");
    files.routes_.emplace("/", index->second);

    // Fonts, as the font index names them: a missing or odd index only costs the page its fonts.
    const fs::path fontsDirectory = bundleDirectory / "fonts";
    auto addFont = [&](std::string_view routeName, const std::string& fileName) {
        if (!isRouteName(routeName) || !platform::isPlainFileName(fileName)) return;
        if (lowercaseExtension(fs::path(fileName)) != ".ttf") return;
        if (auto bytes = readSmallFile(fontsDirectory / fileName)) {
            files.routes_.emplace("/fonts/" + std::string(routeName) + ".ttf", makeFile("font/ttf", std::move(*bytes)));
        }
    };
    if (auto manifest = readSmallFile(fontsDirectory / "fonts.json")) {
        const auto index = nlohmann::json::parse(*manifest, nullptr, /*allow_exceptions=*/false);
        if (index.is_object()) {
            if (auto system = index.find("system"); system != index.end() && system->is_string()) {
                addFont("system", system->get<std::string>());
            }
            if (auto fonts = index.find("fonts"); fonts != index.end() && fonts->is_object()) {
                for (const auto& [name, file] : fonts->items()) {
                    if (file.is_string()) addFont(name, file.get<std::string>());
                }
            }
        }
    }

    const fs::path samples = bundleDirectory / "SamplePhotos";
    for (const auto& entry : fs::directory_iterator(samples, listError)) {
        const std::string extension = lowercaseExtension(entry.path());
        const std::string type = extension == ".png" ? "image/png"
                                 : (extension == ".jpg" || extension == ".jpeg") ? "image/jpeg" : "";
        const std::string name = entry.path().filename().string();
        if (type.empty() || !isRouteName(entry.path().stem().string())) continue;
        if (auto bytes = readSmallFile(entry.path())) {
            files.samplePhotos_.emplace(name, makeFile(type, std::move(*bytes)));
            files.samplePhotoNames_.push_back(name);
        }
    }
    std::sort(files.samplePhotoNames_.begin(), files.samplePhotoNames_.end());
    return files;
}

const StaticFile* ClientFiles::find(std::string_view route) const {
    auto found = routes_.find(route);
    return found == routes_.end() ? nullptr : &found->second;
}

// Takes the bare file name with its extension, without the "/sample-photos/" prefix; null when
// there is no such photo.
const StaticFile* ClientFiles::samplePhoto(std::string_view name) const {
    auto found = samplePhotos_.find(name);
    return found == samplePhotos_.end() ? nullptr : &found->second;
}

}  // namespace host::web
