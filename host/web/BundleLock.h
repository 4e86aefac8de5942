#pragma once

// One app per bundle. Two apps on the same bundle would each save their own copy of the
// document over the other's changes, so the app holds an exclusive advisory lock on the bundle
// folder for as long as it runs, and a second launch on that folder stops before it touches
// anything, telling where the first one is.
//
// Decisions:
// - The lock is on the folder itself (flock on its descriptor): taking it creates nothing, so it
//   works in a folder that refuses new files, and a refused launch leaves every file as it was.
// - The holder records its address in a note inside the folder (kRunningNote, hidden, so that no
//   resource lookup ever finds it), written once the address is known and removed when the app
//   stops; the note is for the person who launches again, never a lock itself.
// - The lock goes with the process: an app that is killed leaves no lock behind (a note left
//   behind is overwritten by the next holder).

#include <filesystem>
#include <optional>
#include <string>

namespace host::web {

inline constexpr const char* kRunningNote = ".lendrobe-running";

class BundleLock {
public:
    enum class Outcome { taken, heldByAnother, failed };

    // Locks the folder `bundle` for this process. When another process holds it, `detail`
    // receives the address that process recorded (empty when it has recorded none yet); when the
    // folder cannot be opened or locked, a reason.
    static Outcome take(const std::filesystem::path& bundle, std::optional<BundleLock>& lock, std::string& detail);

    BundleLock(BundleLock&& other) noexcept;
    BundleLock& operator=(BundleLock&& other) noexcept;
    BundleLock(const BundleLock&) = delete;
    BundleLock& operator=(const BundleLock&) = delete;
    // Removes the note and lets go of the lock.
    ~BundleLock();

    // Records `address` in the note, for a second launch to tell. A folder that refuses the note
    // only means the second launch cannot tell the address.
    void recordAddress(const std::string& address);

private:
    explicit BundleLock(int folder) : folder_(folder) {}
    void release();

    int folder_ = -1;
    bool noted_ = false;
};

// The line a second launch prints: who holds `bundle`, and at which address.
std::string alreadyRunningLine(const std::filesystem::path& bundle, const std::string& address);

}  // namespace host::web
