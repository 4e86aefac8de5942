/*
 * Makes scratch directories under the system's temporary folder and deletes a directory with its
 * content when its owner is destroyed, a moment that tempDirUntilExit() delays with a static list.
 */
#include "tests/support/TempDir.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/Files.h"

namespace testsupport {

TempDir::TempDir(std::string_view tag) {
    std::string safeTag(tag);
    // A slash would split the name into a parent that mkdtemp does not create: "a/b" becomes
    // "a_b".
    for (char& c : safeTag) {
        if (c == '/') c = '_';
    }
    std::string pattern = (std::filesystem::temp_directory_path() / ("lendrobe-" + safeTag + "-XXXXXX")).string();
    // mkdtemp writes the final name into `pattern` itself.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::string& name, std::string_view content) const {
    std::filesystem::path file = path_ / name;
    writeText(file, content);
    return file;
}

std::filesystem::path tempDirUntilExit(std::string_view tag) {
    static std::vector<std::unique_ptr<TempDir>> kept;
    kept.push_back(std::make_unique<TempDir>(tag));
    return kept.back()->path();
}

}  // namespace testsupport
