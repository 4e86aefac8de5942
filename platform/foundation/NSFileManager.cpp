/*
 * Holds the process's documents directory in one shared instance; the path is empty until
 * setDocumentsDirectory is called.
 */
#include "platform/foundation/NSFileManager.h"

namespace platform {

NSFileManager& NSFileManager::defaultManager() {
    static NSFileManager instance;
    return instance;
}

void NSFileManager::setDocumentsDirectory(std::filesystem::path directory) {
    documents_ = std::move(directory);
}

std::filesystem::path NSFileManager::documentsDirectory() const { return documents_; }

}  // namespace platform
