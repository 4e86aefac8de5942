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

// Registers the app's classes (the Device's registerClasses hook).
void registerClasses();

// A bundle in a fresh temporary directory: the fixture storyboard and a catalogue picture
// "dot"; `withStoryboard` false leaves the storyboard out.
std::filesystem::path makeBundle(const std::string& name, bool withStoryboard = true);

// JPEG bytes of a small picture.
std::string jpegBytes(int width, int height);

}  // namespace testapp
