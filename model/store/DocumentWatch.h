#pragma once

// Tells when the user document's file has been changed by someone other than this app: another
// person's app on the same document, or a hand edit. It only looks at the file's identity
// (device, inode, size and times: one stat), so asking costs the same at ten items as at a
// million, and the document is never read to find out. A change the store made itself (a save,
// or a load that has already read the new file) is the store's, and is not reported.

#include <filesystem>
#include <optional>

#include "model/store/FileIdentity.h"

namespace model {

class DocumentWatch {
public:
    // Watches the file at `path`, as it is now.
    explicit DocumentWatch(std::filesystem::path path);

    // True once for each change of the file since the last call that the store neither made
    // nor has read since. A file that has gone (or cannot be examined) and comes back counts as
    // a change.
    bool changedFromOutside();

private:
    std::filesystem::path path_;
    std::optional<FileIdentity> seen_;
};

}  // namespace model
