#pragma once

// Where the app keeps its data, and getting it ready before launch.
//
// The shipped bundle (resources/) is never written. The app runs on a per-user copy:
// $XDG_DATA_HOME/lendrobe/Bundle (else ~/.local/share/lendrobe/Bundle), made on first run;
// documents (saved photos) live in .../lendrobe/Documents. Copies are made in a temporary
// sibling directory and renamed into place, so an interrupted copy never leaves half a bundle.
//
// Decisions:
// - Every bundle this makes carries a stamp file (kBundleStamp). --reset replaces only a
//   stamped folder, and never deletes it: the old one is renamed aside with the date and time,
//   so whatever a person put there is still there.
// - The data is one person's: folders made here are 0700 and the copied files 0600, whatever
//   the shipped files' modes (the launcher also narrows the process's umask for what the app
//   writes later).

#include <filesystem>
#include <optional>
#include <string>

namespace host::web {

// $XDG_DATA_HOME/lendrobe when XDG_DATA_HOME is an absolute path, else $HOME/.local/share/lendrobe;
// nothing (with a reason) when neither is set.
std::optional<std::filesystem::path> defaultDataDirectory(std::string& error);

inline constexpr const char* kBundleStamp = ".lendrobe-bundle";

enum class BundlePreparation { used, copied, restored };

struct BundleOutcome {
    BundlePreparation what = BundlePreparation::used;
    std::filesystem::path movedAside;  // restored: where the old bundle went
};

// Makes `bundle` ready: copies `shipped` into it when it does not exist; with `reset`, moves it
// aside and puts a fresh copy in its place. Refuses (false, with a reason) to use the shipped
// directory itself, a directory inside it or around it, and to reset a directory without the
// stamp (an empty one is simply filled).
bool prepareBundle(const std::filesystem::path& shipped, const std::filesystem::path& bundle, bool reset,
                   BundleOutcome& outcome, std::string& error);

// Creates the documents directory (0700) when missing.
bool prepareDocuments(const std::filesystem::path& documents, std::string& error);

}  // namespace host::web
