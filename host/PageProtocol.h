#pragma once

// What the browser page receives from the host, written in this one place: the screen (the
// render tree with what goes with it), the answer to an event, an error, the sample photos,
// and the limits both sides keep. docs/web-protocol.md describes every member.
//
// Decisions:
// - Every node says what kind of view it is ("label", "button", "collectionView", ...), so the
//   page never guesses from class names; the class name still travels, for tests and tools.
// - Enumerations travel as words ("actionSheet", "cancel", "photoLibrary"), geometry as named
//   members ({"x":..,"y":..,"width":..,"height":..}), never as positions in an array.
// - Pictures travel as a ready URL: the page never takes a picture id apart.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct RenderTree;

namespace page {

// Text a field holds, counted as the page's fields count it (UTF-16 code units, what
// `maxlength` counts): so any 1,000 characters of any script fit, an emoji counting two.
inline constexpr std::size_t kTextLengthLimit = 2000;
// The largest photo a person may send.
inline constexpr std::size_t kPhotoByteLimit = 25 * 1024 * 1024;
// An event carrying the longest text with every unit escaped (\uXXXX), and room for the rest.
inline constexpr std::size_t kEventByteLimit = kTextLengthLimit * 6 + 1024;

// The UTF-16 length of UTF-8 text (a malformed byte counts one).
std::size_t textLength(std::string_view utf8);

// {"screen":..,"stack":..,"window":..,"alert":..,"dropDown":..,"picker":..}
std::string treeJson(const RenderTree& tree);
// {"version":N,"limits":{..},"tree":<treeJson>}: what /api/render and the stream carry.
std::string snapshotJson(std::uint64_t version, std::string_view treeJson);
// {"ok":true|false,"sequence":N,"error":"..","render":<snapshot>}
std::string eventAnswerJson(bool ok, std::uint64_t sequence, std::string_view error, std::string_view snapshot);
// {"ok":false,"error":"..","reason":".."}: `reason` (left out when empty) is a word the page
// turns into its own words; `error` is precise, for tests and logs.
std::string errorJson(std::string_view message, std::string_view reason = {});
// {"photos":["name",...]}
std::string samplePhotosJson(const std::vector<std::string>& names);
// Where the page fetches a picture by its content id.
std::string pictureUrl(std::string_view imageId);

}  // namespace page
}  // namespace host
