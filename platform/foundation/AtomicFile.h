#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Replaces a file's content so that, whatever happens (crash, power loss, full disk), the file
// holds either its old content or the new one, never a mix: a temporary file in the same
// directory is written in full and flushed, renamed over the target, and the directory is
// flushed. On failure the temporary file is removed and the target keeps its old content.
// It refuses what a plain write would refuse (a file it may not write, something that is not
// a regular file), and writes through a symbolic link: the file the link leads to is replaced
// in its own folder, the link stays. An existing target keeps its permission bits; a new one
// is 0600 whatever the umask (the app's files are its owner's alone).
// Temporary files of the same target left by a writer that was killed (its process is gone)
// are removed first.
// Returns false with a one-line reason in `error` (when given) when the target keeps its old
// content. Once the new content is in place it returns true; if the directory cannot be
// flushed after that, `notFlushed` (when given) receives the reason: the new content is what
// the file holds, but it may not survive a power cut.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error = nullptr, std::string* notFlushed = nullptr);

// The same for a large file that is replaced again and again (the app's documents): the new
// content is written over a spare beside the target, which holds an older content whose pages
// the page cache still has, and the two are exchanged in one step, so the old content becomes
// the spare. A fresh temporary file costs a page fault for every 4 KiB of it; this costs a copy.
// A folder keeps two spares at most, shared by the files in it that are rewritten so (the
// first rewrites make them, ".<name>.spare-0" or "-1"): a spare is scratch, whichever file it
// was made for. A spare that another writer or a reader holds (holdForReading) is never
// written; with both held, a temporary file is used as writeFileAtomically does. What the
// target holds, and when, is as with writeFileAtomically; only the spares are left beside it,
// holding older contents, until removeSpares.
bool rewriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                           std::string* error = nullptr, std::string* notFlushed = nullptr);

// The same, but a folder that refuses new names (its permissions, an immutable folder) while
// the target itself may be written gets the content written over the target in place, flushed
// before this returns, and `wroteInPlace` says so: a crash during such a write would leave the
// file part old, part new. A full disk still refuses the write before any byte changes.
bool rewriteFileAtomicallyOrInPlace(const std::filesystem::path& target, std::string_view bytes,
                                    bool& wroteInPlace, std::string* error = nullptr,
                                    std::string* notFlushed = nullptr);

// Removes the spares in `directory` that no writer holds (a reader that holds one keeps its open
// file readable; only the name goes): what a program does when it stops, so that no scratch copy
// outlives it. Spares left by a program that was killed are taken by the next rewrite instead.
void removeSpares(const std::filesystem::path& directory);

// Makes a spare beside `target` ahead of its next rewrite, on a background thread at the lowest
// priority: a copy of the target's bytes, so that the rewrite writes over pages already in memory
// instead of fresh ones. Nothing when the folder has its two spares already, or one is being
// made. A rewrite that comes meanwhile stops it and takes the spare as far as it got.
void prepareSpareAhead(const std::filesystem::path& target);
// Stops the spare being made, if any, and waits for it.
void stopPreparingSpares();

// A reader that keeps a file open and reads it again later, while it may be replaced, holds it
// through its descriptor (a shared lock, let go of when the descriptor closes), so that
// rewriteFileAtomically never writes over the bytes it reads. False when a writer holds the
// file at that moment: it is being exchanged into place. (Where files cannot be locked, no
// writer takes a spare: true.)
bool holdForReading(int descriptor);

// Opens `path` (with `flags` besides O_RDONLY | O_CLOEXEC) and holds it for reading, so the
// bytes read from the descriptor are one whole version for as long as it stays open. A file
// opened by name may be exchanged out of that name and taken as a spare before it is held; the
// name is then opened again. A file still under its name that a writer holds is being exchanged
// into place or written in place, and is waited for. -1 with errno when it cannot be opened.
int openHeldForReading(const std::filesystem::path& path, int flags = 0);

// Like writeFileAtomically, but only where nothing exists yet: the file appears whole or not
// at all, and an existing file (or link, or anything else) of that name is never replaced.
enum class AtomicCreateResult { created, taken, failed };
AtomicCreateResult createFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                        std::string* error = nullptr);

// The steps of an atomic replace, in order.
// (For a new file made by createFileAtomically, `rename` is the step that puts it in place; for
// a rewrite over a spare, `createTemporary` is taking the spare and `rename` the exchange.)
enum class AtomicWriteStep { createTemporary, write, syncFile, rename, syncDirectory };

// For tests: called before each step; returning false makes that step fail as a real I/O error
// would. An empty hook (the default) lets every step run. Returns the hook it replaces.
using AtomicWriteFaultHook = std::function<bool(AtomicWriteStep)>;
AtomicWriteFaultHook setAtomicWriteFaultHook(AtomicWriteFaultHook hook);

}  // namespace platform
