#pragma once

// Pictures for the page, by the content ids of the render tree:
// - "asset:<name>": a picture of the image catalogue, found through the catalogue's index
//   (a name is never a path); its file's bytes are sent as they are.
// - "px:<hash>": decoded pixels (saved or picked photos). Only ids of the current or the
//   previous render are served; the pixels are encoded as PNG or JPEG on request and kept
//   in a small cache.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "host/web/ImageWorkBudget.h"
#include "platform/graphics/UIImage.h"

namespace host::web {

struct Picture {
    std::string contentType;
    std::shared_ptr<const std::string> bytes;
};

struct PictureRefusal {
    int status = 404;
    std::string message;
};

class PictureServer {
public:
    enum class Format { png, jpeg };

    // Encoding a picture takes a ticket of `budget`, shared with the photo uploads.
    explicit PictureServer(ImageWorkBudget& budget) : budget_(budget) {}

    // Main thread, after each render: the pixel pictures on screen now.
    void rememberOnScreen(const std::map<std::string, platform::UIImagePtr>& pixelImages);

    // Any thread.
    std::variant<Picture, PictureRefusal> picture(std::string_view id, Format format);

    static constexpr std::size_t kEncodedCacheEntries = 64;

private:
    std::variant<Picture, PictureRefusal> catalogueImage(std::string_view name);
    std::variant<Picture, PictureRefusal> pixelImage(const std::string& id, Format format);

    ImageWorkBudget& budget_;
    std::mutex mutex_;
    std::map<std::string, platform::UIImagePtr> onScreen_;
    std::map<std::string, platform::UIImagePtr> previousScreen_;
    std::unordered_map<std::string, Picture> catalogue_;
    // Encoded pixel pictures, most recently used first.
    std::list<std::pair<std::string, Picture>> encoded_;
};

}  // namespace host::web
