#pragma once

// A small app the device tests boot: a grid of tiles in a navigation controller (scenes in
// fixtures/Main.storyboard.json), with a drop-down list, an alert, a one-second timer and the
// photo picker.

#include <filesystem>
#include <string>
#include <vector>

namespace testapp {

inline constexpr int kTileCount = 60;
inline const std::vector<std::string> kSizes = {"S", "M", "L"};

// The delegate class the test app registers; not "AppDelegate", so a Device that started a
// delegate by a name of its own would not find it.
inline constexpr char kDelegateClassName[] = "TileAppDelegate";

// The test app's entry for a Device: registers its classes and calls UIApplicationMain.
int appMain();

// A bundle in a fresh temporary directory of its own (removed when the program exits): the
// fixture storyboard and a catalogue picture "dot"; `withStoryboard` false leaves the
// storyboard out.
std::filesystem::path makeBundle(const std::string& name, bool withStoryboard = true);

// JPEG bytes of a small picture.
std::string jpegBytes(int width, int height);

}  // namespace testapp
