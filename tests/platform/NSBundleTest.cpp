/*
 * Builds a throwaway folder with a plain file, a nested file and a hidden one, then checks that a
 * lookup joins name and extension and accepts only the plain one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/NSBundle.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(NSBundle, FindsResourcesByNameAndExtensionOnly) {
    testsupport::TempDir tempDir("bundle");
    const fs::path dir = tempDir.path();
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "search.json") << "[]";
    std::ofstream(dir / "sub" / "inner.json") << "[]";
    std::ofstream(dir / ".hidden.json") << "[]";
    platform::NSBundle bundle(dir);

    // The files behind "sub/inner" and ".hidden" do exist, so those rows show the name being
    // refused, not a file being absent; "sub" without an extension names a real directory.
    struct Case {
        const char* name;
        const char* extension;
        bool found;
    } cases[] = {
        {"search", "json", true},   {"test2", "json", false},     {"search", "txt", false},
        {"sub/inner", "json", false}, {"../search", "json", false}, {".hidden", "json", false},
        {"", "json", false},          {"sub", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bundle.URLForResource(c.name, c.extension).has_value(), c.found)
            << c.name << "." << c.extension;
    }
    EXPECT_EQ(*bundle.URLForResource("search", "json"), dir / "search.json");
}

}  // namespace
