#pragma once

// A fresh directory of its own for one test, removed with everything in it. Made with mkdtemp,
// so two tests never share one, whatever runs beside them.

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

class TempDir {
public:
    // `tag` names the directory for a person looking at /tmp: "lendrobe-TAG-XXXXXX".
    explicit TempDir(std::string_view tag);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Writes `content` to the file `name` inside the directory and returns its path.
    std::filesystem::path write(const std::string& name, std::string_view content) const;

private:
    std::filesystem::path path_;
};

// A fresh directory like TempDir's, kept until the test program exits: for fixtures that hand
// out plain paths.
std::filesystem::path tempDirUntilExit(std::string_view tag);

}  // namespace testsupport
