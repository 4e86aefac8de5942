#pragma once

// The lock every app process on one document takes around each change of it, so that a change
// is always made on what the file holds then and no process writes over another's change.
//
// It is an exclusive `flock` on a small file beside the document (".search.json.lock" beside
// the file a link leads to), which also counts the changes made under it: a process that saw
// count N and finds N again knows nobody else has written since. A folder that lets no new file
// be made has its document written in place, so its inode stays: there the lock is an
// open-file-description lock on a byte of the document far past its end, which no reader's
// shared `flock` meets. It is never the bundle's lock (host/web/BundleLock), which a
// neighbours' host holds for its whole run.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace model {

class DocumentLock {
public:
    enum class Outcome {
        held,        // this process holds the lock
        busy,        // another holder kept it for the whole wait
        impossible,  // neither the lock file nor the document can be opened for writing: no save
                     // can be made there either, so the change goes ahead and its save says so
    };

    // Takes the lock of the document at `document`, trying again until `wait` has passed. Takers
    // are served in the order they came; `whenNext` (when given) runs once the taker is next in
    // line, while the one before it still holds the lock: work done there (reading what the
    // others have changed so far) is work the lock's holder need not do.
    static Outcome take(const std::filesystem::path& document, std::chrono::milliseconds wait,
                        std::optional<DocumentLock>& lock, const std::function<void()>& whenNext = {});

    DocumentLock(DocumentLock&& other) noexcept;
    DocumentLock& operator=(DocumentLock&&) = delete;
    DocumentLock(const DocumentLock&) = delete;
    ~DocumentLock();

    // The changes counted under this lock so far (0 for a fresh lock file, and where the lock is
    // kept on the document itself, which counts nothing).
    std::uint64_t changesCounted() const;
    // One more change is in the document.
    void countChange();

private:
    DocumentLock(int descriptor, bool countsChanges) : descriptor_(descriptor), countsChanges_(countsChanges) {}

    int descriptor_ = -1;
    bool countsChanges_ = false;
};

// The lock file of the document at `document`.
std::filesystem::path documentLockFile(const std::filesystem::path& document);

// The changes counted beside the document, read without the lock (nothing when there is no lock
// file yet). Read before the document itself, it never names a change newer than what a read of
// the document that follows gets: each change is written into the document before it is counted.
std::optional<std::uint64_t> documentChangesCounted(const std::filesystem::path& document);

}  // namespace model
