// The client's files as the host holds them: hashed addresses, the pages that name them, and
// the service worker that is told which version and which files it keeps.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "host/web/ClientFiles.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using host::web::ClientFiles;

// Each test gets its own client folder and an empty bundle folder. Beside the files to be served
// lie some that must not be: a text file, a font of another kind and a picture with a space in its
// name.
class ClientFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(web.path() / "fonts");
        fs::create_directories(web.path() / "icons");
        // The stylesheet and the script are files and get hashed addresses; /image?id=x is a
        // request to the host and must come through unchanged.
        web.write("index.html", R"(<link rel="stylesheet" href="/style.css"><script src="/app.mjs"></script><img src="/image?id=x">)");
        web.write("offline.html", R"(<link rel="stylesheet" href="/offline.css"><img src="/icons/icon-192.png">)");
        web.write("offline.css", "body { margin: 0; }");
        web.write("style.css", "html { color: black; }");
        web.write("app.mjs", "import './api.mjs';");
        web.write("api.mjs", "export const x = 1;");
        // The version placeholder stands inside quotes, but the shell placeholder stands bare, so
        // what replaces it must be a JavaScript value by itself.
        web.write("service-worker.js", "const VERSION = '__LENDROBE_CLIENT_VERSION__';\nconst SHELL = __LENDROBE_SHELL__;\n");
        web.write("manifest.webmanifest", R"({"name": "Lendrobe"})");
        web.write("notes.txt", "not the client's");
        web.write("fonts/system-latin.woff2", "wOF2 latin");
        web.write("fonts/system-more.woff2", "wOF2 more");
        web.write("fonts/stray.ttf", "a font of the wrong kind");
        web.write("icons/icon-192.png", "\x89PNG icon");
        web.write("icons/odd name.png", "\x89PNG");
    }

    // ASSERT cannot be used in a function that returns a value, so a failed load is recorded with
    // its reason and an empty ClientFiles lets the test go on to its own checks.
    ClientFiles load() {
        std::string error;
        auto files = ClientFiles::load(web.path(), bundle.path(), error);
        EXPECT_TRUE(files) << error;
        return files ? std::move(*files) : ClientFiles{};
    }

    testsupport::TempDir web{"client-files-web"};
    testsupport::TempDir bundle{"client-files-bundle"};
};

TEST_F(ClientFilesTest, PagesNameTheirFilesByHashedAddressesThatAreKeptForGood) {
    const ClientFiles files = load();
    const std::string kept = "/c/" + files.version() + "/";
    // The version is checked first because each hashed address below is built from it.
    ASSERT_TRUE(std::regex_match(files.version(), std::regex("[0-9a-f]{16}")));

    const auto* page = files.find("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(*page->bytes, "<link rel=\"stylesheet\" href=\"" + kept + "style.css\"><script src=\"" + kept +
                                "app.mjs\"></script><img src=\"/image?id=x\">");
    // "/" is the same address for every version, so a browser must not keep the page for good;
    // only through a new page does it learn the new addresses.
    EXPECT_FALSE(page->immutable);
    const auto* offline = files.find(kept + "offline.html");
    ASSERT_TRUE(offline);
    EXPECT_EQ(*offline->bytes, "<link rel=\"stylesheet\" href=\"" + kept + "offline.css\"><img src=\"" + kept +
                                   "icons/icon-192.png\">");

    // `type` counts only where `found` is true; refused routes leave it empty.
    struct Case {
        std::string route;
        bool found;
        const char* type;
    };
    // A font also answers at its plain address. The main page and the worker have no hashed
    // address, and a path with a version other than the current one finds nothing.
    const Case cases[] = {
        {kept + "style.css", true, "text/css; charset=utf-8"},
        {kept + "api.mjs", true, "text/javascript; charset=utf-8"},
        {kept + "manifest.webmanifest", true, "application/manifest+json; charset=utf-8"},
        {kept + "fonts/system-latin.woff2", true, "font/woff2"},
        {kept + "icons/icon-192.png", true, "image/png"},
        {"/fonts/system-more.woff2", true, "font/woff2"},
        {kept + "index.html", false, ""},
        {kept + "service-worker.js", false, ""},
        {"/notes.txt", false, ""},
        {"/fonts/stray.ttf", false, ""},
        {"/icons/odd name.png", false, ""},
        {"/c/0000000000000000/style.css", false, ""},
    };
    for (const auto& c : cases) {
        const auto* file = files.find(c.route);
        EXPECT_EQ(file != nullptr, c.found) << c.route;
        if (!file || !c.found) continue;
        EXPECT_EQ(file->contentType, c.type) << c.route;
        // rfind from position 0 can match only at the start, so this is a prefix test:
        // "/fonts/system-more.woff2" must not be immutable, while the addresses under /c/ must be.
        EXPECT_EQ(file->immutable, c.route.rfind("/c/", 0) == 0) << c.route;
    }
    // Text is gzipped once; fonts and pictures are compressed already.
    EXPECT_FALSE(files.find(kept + "fonts/system-latin.woff2")->gzipped);
}

TEST_F(ClientFilesTest, TheServiceWorkerIsToldItsVersionAndItsShellAndAnyChangeMakesANewOne) {
    const ClientFiles files = load();
    const std::string kept = "/c/" + files.version() + "/";
    const auto* worker = files.find("/service-worker.js");
    ASSERT_TRUE(worker);
    EXPECT_FALSE(worker->immutable) << "the browser must be able to learn of a new worker";
    const std::string& text = *worker->bytes;
    EXPECT_NE(text.find("const VERSION = '" + files.version() + "';"), std::string::npos) << text;
    // Both placeholders begin with this text, so one search shows that neither is left.
    EXPECT_EQ(text.find("__LENDROBE_"), std::string::npos) << text;
    for (const char* shell : {"style.css", "app.mjs", "api.mjs", "offline.html", "offline.css", "manifest.webmanifest",
                              "fonts/system-latin.woff2", "icons/icon-192.png"}) {
        // The quotes on both sides make this match a whole address and not a part of a longer one.
        EXPECT_NE(text.find("\"" + kept + shell + "\""), std::string::npos) << shell;
    }
    // Not the rarer characters (kept once a screen needs them), not the page, not the worker.
    for (const char* notShell : {"system-more.woff2", "index.html", "service-worker.js"}) {
        // Only the bare name is searched for, so a plain address would be caught as well as a
        // hashed one.
        EXPECT_EQ(text.find(notShell), std::string::npos) << notShell;
    }

    // One changed file anywhere: a new version, a new worker, new addresses.
    web.write("api.mjs", "export const x = 2;");
    // `files` keeps what it loaded before the write, so its version and `text` are still the old
    // ones to compare with.
    const ClientFiles changed = load();
    EXPECT_NE(changed.version(), files.version());
    EXPECT_NE(*changed.find("/service-worker.js")->bytes, text);
    // style.css did not change, yet its old address is gone: the version covers all the files
    // together, not each by itself.
    EXPECT_EQ(changed.find(kept + "style.css"), nullptr);
}

}  // namespace
