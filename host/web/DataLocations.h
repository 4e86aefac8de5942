#pragma once

// Where the app keeps its data, and getting it ready before launch.
//
// The shipped bundle (resources/) is never written. The app runs on a per-user copy:
// $XDG_DATA_HOME/lendrobe/Bundle (else ~/.local/share/lendrobe/Bundle), made on first run;
// documents (saved photos) live in .../lendrobe/Documents. Copies are made in a temporary
// sibling directory and renamed into place, so an interrupted copy never leaves half a bundle.

#include <filesystem>
#include <optional>
#include <string>

namespace host::web {

// $XDG_DATA_HOME/lendrobe when XDG_DATA_HOME is an absolute path, else $HOME/.local/share/lendrobe;
// nothing (with a reason) when neither is set.
std::optional<std::filesystem::path> defaultDataDirectory(std::string& error);

enum class BundlePreparation { used, copied, restored };

// Makes `bundle` ready: copies `shipped` into it when it does not exist; with `reset`, replaces
// its content with a fresh copy. Refuses (false, with a reason) to use the shipped directory
// itself, a directory inside it or around it, and to reset a directory that holds something
// other than a bundle.
bool prepareBundle(const std::filesystem::path& shipped, const std::filesystem::path& bundle, bool reset,
                   BundlePreparation& what, std::string& error);

// Creates the documents directory when missing.
bool prepareDocuments(const std::filesystem::path& documents, std::string& error);

}  // namespace host::web
