#pragma once

#include <filesystem>

namespace platform {

// The user's file system as the app sees it: only the documents directory is used.
class NSFileManager {
public:
    static NSFileManager& defaultManager();

    // Chosen once by the host (or a test) before the app runs.
    void setDocumentsDirectory(std::filesystem::path directory);

    // The first (and only) documents directory of the user domain.
    std::filesystem::path documentsDirectory() const;

private:
    std::filesystem::path documents_;
};

}  // namespace platform
