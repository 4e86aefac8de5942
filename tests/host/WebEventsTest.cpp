// Events, pictures, photos and pushed screens through the web host, as the page uses them.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <png.h>

#include "WebHostHarness.h"
#include "host/web/PhotoCheck.h"
#include "platform/graphics/ImageCodec.h"

namespace {

using nlohmann::json;
using webtest::WebHostHarness;

// Depth-first search of the render tree for a node with this outlet.
const json* findOutlet(const json& node, const std::string& outlet) {
    // The node itself is tested before its children. The result points into the caller's JSON, so
    // that document must stay alive while it is used. A missing "outlet" reads as "", and null
    // means nothing was found.
    if (node.value("outlet", "") == outlet) return &node;
    if (!node.contains("children")) return nullptr;
    for (const auto& child : node["children"]) {
        if (const json* found = findOutlet(child, outlet)) return found;
    }
    return nullptr;
}

// The first descendant that carries text.
std::string textOf(const json& node) {
    // A node with its own text ends the search, even if that text is empty. Among the children an
    // empty result is passed over and the next one is tried. The menu test uses this for a button,
    // whose title may sit in a nested label.
    if (node.contains("text")) return node["text"];
    if (!node.contains("children")) return {};
    for (const auto& child : node["children"]) {
        if (auto text = textOf(child); !text.empty()) return text;
    }
    return {};
}

// Every test gets a server of its own, because these tests open alerts and pickers, type and
// scroll, and would otherwise start from the state another one left.
class WebEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<WebHostHarness>(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(server->startError(), "");
    }

    // Fetches the current screen. If the request fails, the failure is recorded and a null value
    // is returned in place of the snapshot.
    json render() {
        auto answer = server->client().Get("/api/render");
        EXPECT_TRUE(answer) << httplib::to_string(answer.error());
        return answer ? json::parse(answer->body) : json();
    }

    // Asks for a new snapshot each time, so the id belongs to the screen as it is now. When used
    // inside a post, this request is finished before the event is sent. A missing outlet gives 0,
    // which the event parser refuses as a view id.
    std::uint64_t idOf(const std::string& outlet) {
        const json snapshot = render();
        const json* node = findOutlet(snapshot["tree"]["window"], outlet);
        EXPECT_NE(node, nullptr) << outlet;
        return node ? (*node)["id"].get<std::uint64_t>() : 0;
    }

    // Posts an event; answers the status and the parsed body.
    std::pair<int, json> post(const json& event) {
        auto answer = server->client().Post("/api/event", event.dump(), "application/json");
        EXPECT_TRUE(answer);
        // Status 0 stands for no answer at all; it matches no HTTP status that the tests expect.
        if (!answer) return {0, json()};
        return {answer->status, json::parse(answer->body)};
    }

    // Declares image/jpeg whatever the bytes are, so the refusals tested below must come from
    // looking at the content and not at the header.
    std::pair<int, json> postPhoto(const std::string& bytes) {
        auto answer = server->client().Post("/api/photo", bytes, "image/jpeg");
        EXPECT_TRUE(answer);
        if (!answer) return {0, json()};
        return {answer->status, json::parse(answer->body)};
    }

    std::unique_ptr<WebHostHarness> server;
};

TEST_F(WebEventsTest, TheScreenComesWithItsScreensStackAndScrolls) {
    const json snapshot = render();
    EXPECT_GE(snapshot["version"].get<int>(), 1);
    EXPECT_EQ(snapshot["tree"]["screen"]["width"], 375);
    // A std::function and not auto, because the lambda calls itself by name for the children.
    std::function<bool(const json&)> showsGridScreen = [&](const json& node) {
        if (node.value("screen", "") == "TileGridViewController") return true;
        for (const auto& child : node.value("children", json::array())) {
            if (showsGridScreen(child)) return true;
        }
        return false;
    };
    EXPECT_TRUE(showsGridScreen(snapshot["tree"]["window"]));
    EXPECT_EQ(snapshot["tree"]["stack"]["presented"], 1);
    EXPECT_EQ(snapshot["tree"]["stack"]["pushed"], 1);
    const json* grid = findOutlet(snapshot["tree"]["window"], "grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ((*grid)["kind"], "collectionView");
    // Thirty rows of two tiles, each 239.85 high at this screen width, come to about 7,200 points.
    EXPECT_GT((*grid)["scroll"]["contentSize"]["height"].get<double>(), 667) << "sixty tiles are taller than the screen";
}

TEST_F(WebEventsTest, AnAlertIsAnsweredAndItsHandlerRunsBeforeTheAnswer) {
    auto [status, answer] = post({{"type", "tap"}, {"view", idOf("alertButton")}});
    ASSERT_EQ(status, 200) << answer.dump();
    // A reference into the answer, which stays in scope until the end of the test.
    const json& alert = answer["render"]["tree"]["alert"];
    EXPECT_EQ(alert["title"], "Borrow?");
    EXPECT_EQ(alert["message"], "Say \"yes\" <now>");
    EXPECT_EQ(alert["actions"][0]["title"], "Yes");

    // While the alert is up, the page cannot tap behind it.
    auto [behind, refusal] = post({{"type", "tap"}, {"view", idOf("menuButton")}});
    // 409 says that the event was understood but does not fit the present state. The lookup of
    // menuButton is a separate request between the two events and takes no sequence number, which
    // is why the refusal comes exactly one after the first tap.
    EXPECT_EQ(behind, 409);
    EXPECT_NE(refusal["error"].get<std::string>().find("alert"), std::string::npos);
    // Answers, refusals too, carry the order the app applied their events in.
    EXPECT_EQ(refusal.value("sequence", 0), answer.value("sequence", 0) + 1) << refusal.dump().substr(0, 80);

    auto [chosen, after] = post({{"type", "alertAction"}, {"index", 0}});
    ASSERT_EQ(chosen, 200) << after.dump();
    // The answer to the choice already shows the alert gone and the title changed, so no second
    // request is needed to see what the handler did.
    EXPECT_FALSE(after["render"]["tree"].contains("alert"));
    const json* title = findOutlet(after["render"]["tree"]["window"], "titleLabel");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ((*title)["text"], "Answered yes");
}

TEST_F(WebEventsTest, DropDownTypingAndScrolling) {
    // The tap runs openMenu, and its answer already holds the open list.
    auto [opened, menu] = post({{"type", "tap"}, {"view", idOf("menuButton")}});
    ASSERT_EQ(opened, 200) << menu.dump();
    EXPECT_EQ(menu["render"]["tree"]["dropDown"]["rows"], json({"S", "M", "L"}));
    // Rows count from 0, so row 2 of S, M, L is "L"; the menu's selection action writes it to the
    // button.
    auto [chosen, after] = post({{"type", "dropDownRow"}, {"row", 2}});
    ASSERT_EQ(chosen, 200) << after.dump();
    EXPECT_FALSE(after["render"]["tree"].contains("dropDown"));
    EXPECT_EQ(textOf(*findOutlet(after["render"]["tree"]["window"], "menuButton")), "L");

    const auto field = idOf("nameField");
    // Markup typed into the field must come back in the render as the same characters, neither
    // stripped nor escaped twice.
    auto [typed, withText] = post({{"type", "typeText"}, {"view", field}, {"text", "<img src=x onerror=alert(1)>"}});
    ASSERT_EQ(typed, 200) << withText.dump();
    EXPECT_EQ((*findOutlet(withText["render"]["tree"]["window"], "nameField"))["text"], "<img src=x onerror=alert(1)>");
    auto [returned, ended] = post({{"type", "return"}, {"view", field}});
    EXPECT_EQ(returned, 200) << ended.dump();

    const auto grid = idOf("grid");
    // 600 lies well within the grid's height of some 7,200 points, so the offset should come back
    // as sent and not be cut at the end.
    auto [scrolled, moved] = post({{"type", "scroll"}, {"view", grid}, {"x", 0}, {"y", 600}});
    ASSERT_EQ(scrolled, 200) << moved.dump();
    EXPECT_EQ((*findOutlet(moved["render"]["tree"]["window"], "grid"))["scroll"]["offset"]["y"], 600);
}

TEST_F(WebEventsTest, TimerChangesReachTheEventStream) {
    // Guards the received text, which the listener thread appends to while this thread searches
    // it. The done flag is atomic and needs no lock.
    std::mutex mutex;
    std::string received;
    std::atomic<bool> done{false};
    std::thread listener([&] {
        auto client = server->client();
        // Puts a bound on how long a silent stream can hold the listener, and with it the join
        // below.
        client.set_read_timeout(6, 0);
        client.Get("/api/stream", [&](const char* data, size_t length) {
            std::lock_guard lock(mutex);
            received.append(data, length);
            // Returning false makes the client drop the stream, which would otherwise stay open.
            // It happens once the text has arrived or this thread has given up.
            return !done.load() && received.find("Timer fired") == std::string::npos;
        });
    });
    auto [status, answer] = post({{"type", "tap"}, {"view", idOf("timerButton")}});
    ASSERT_EQ(status, 200) << answer.dump();
    // The timer fires a second later, with no request to carry the change.
    for (int i = 0; i < 100; ++i) {
        {
            // The inner braces release the lock before the sleep, so the listener can append
            // meanwhile. 100 rounds of 50 ms give the one-second timer about five seconds.
            std::lock_guard lock(mutex);
            if (received.find("Timer fired") != std::string::npos) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Set before the join: if the text did not come, the next piece of data on the stream lets the
    // listener stop.
    done = true;
    listener.join();
    std::lock_guard lock(mutex);
    // The wire form of a server-sent event: its name on one line, then the JSON on a data line.
    EXPECT_NE(received.find("event: render\ndata: {\"version\":"), std::string::npos);
    EXPECT_NE(received.find("Timer fired"), std::string::npos) << received.substr(0, 300);
}

TEST_F(WebEventsTest, PhotoUploadsAreCheckedAndPickedPhotosServedByContentId) {
    // The picture itself is good, so the refusal is about the state: 409 for no open picker,
    // against 422 below for a file that cannot be used.
    auto [noPicker, refused] = postPhoto(testapp::jpegBytes(8, 8));
    EXPECT_EQ(noPicker, 409) << "no picker is open yet";
    EXPECT_EQ(refused["reason"], "noPicker");

    ASSERT_EQ(post({{"type", "tap"}, {"view", idOf("pickButton")}}).first, 200);
    auto [notImage, message] = postPhoto("GIF89a not a photo");
    EXPECT_EQ(notImage, 422);
    EXPECT_EQ(message["error"], "This file is not a JPEG or PNG photo.");
    EXPECT_EQ(message["reason"], "notPhoto");
    // Starts with the marker of a JPEG, so it passes as the right kind of file and then fails to
    // decode. That is why the reason is "damaged" and not "notPhoto".
    auto [damaged, damagedMessage] = postPhoto(std::string("\xFF\xD8\xFF\xE0 broken", 10));
    EXPECT_EQ(damaged, 422);
    EXPECT_EQ(damagedMessage["reason"], "damaged");
    EXPECT_TRUE(render()["tree"].contains("picker")) << "the picker stays open after a refusal";

    const std::string photo = testapp::jpegBytes(64, 48);
    // Works without another tap on the button because the refusals left the picker open.
    auto [picked, after] = postPhoto(photo);
    ASSERT_EQ(picked, 200) << after.dump();
    EXPECT_FALSE(after["render"]["tree"].contains("picker"));
    const std::string id = (*findOutlet(after["render"]["tree"]["window"], "photoView"))["image"]["id"];
    // rfind with position 0 tests whether the id starts with "px:", the form for a picture from
    // the app, unlike "asset:" for one in the bundle.
    ASSERT_EQ(id.rfind("px:", 0), 0u) << id;

    auto client = server->client();
    // The same id must be served in both formats. Comparing decoded sizes and not bytes leaves the
    // encoder free in how it packs the picture.
    for (const char* format : {"png", "jpeg"}) {
        auto picture = client.Get(("/image?id=" + id + "&format=" + format).c_str());
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->status, 200) << format;
        EXPECT_EQ(picture->get_header_value("Content-Type"), std::string("image/") + format);
        const auto decoded = platform::decodeImage(
            {reinterpret_cast<const std::uint8_t*>(picture->body.data()), picture->body.size()});
        ASSERT_TRUE(decoded.image) << decoded.error;
        EXPECT_EQ(decoded.image->width, 64);
        EXPECT_EQ(decoded.image->height, 48);
    }
    auto gif = client.Get(("/image?id=" + id + "&format=gif").c_str());
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->status, 400);
    // A picture from the bundle, named by its file without the extension; makeBundle wrote it as
    // dot.jpg, and with no format asked for it comes as JPEG.
    auto catalogue = client.Get("/image?id=asset:dot");
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->status, 200);
    EXPECT_EQ(catalogue->get_header_value("Content-Type"), "image/jpeg");
}

TEST_F(WebEventsTest, SamplePhotosAreListedServedAndPickable) {
    auto client = server->client();
    auto list = client.Get("/api/sample-photos");
    ASSERT_TRUE(list);
    EXPECT_EQ(json::parse(list->body)["photos"], json({"jeans-on-bed.jpg"}));
    auto bytes = client.Get("/sample-photos/jeans-on-bed.jpg");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->status, 200);
    EXPECT_EQ(bytes->get_header_value("Content-Type"), "image/jpeg");

    ASSERT_EQ(post({{"type", "tap"}, {"view", idOf("pickButton")}}).first, 200);
    // A name that climbs out of the photo folder is refused like any unknown one. The picker stays
    // open, so the valid name right after it succeeds.
    auto [unknown, refusal] = post({{"type", "samplePhoto"}, {"name", "../search.json"}});
    EXPECT_EQ(unknown, 409);
    auto [picked, after] = post({{"type", "samplePhoto"}, {"name", "jeans-on-bed.jpg"}});
    ASSERT_EQ(picked, 200) << after.dump();
    const std::string id = (*findOutlet(after["render"]["tree"]["window"], "photoView"))["image"]["id"];
    // A sample photo ends up as an ordinary picked picture, with the same kind of id as an
    // uploaded one.
    EXPECT_EQ(id.rfind("px:", 0), 0u);
}

// A reload asks again for what it has (no-cache) and gets an empty 304 while its copy is current.
TEST_F(WebEventsTest, KeptFilesAndPicturesAnswer304WhileUnchanged) {
    auto client = server->client();
    // The page, a script, a bundle picture and a sample photo must all follow the same
    // revalidation rule.
    for (const char* path : {"/", "/app.mjs", "/image?id=asset:dot", "/sample-photos/jeans-on-bed.jpg"}) {
        SCOPED_TRACE(path);
        auto first = client.Get(path);
        ASSERT_TRUE(first);
        ASSERT_EQ(first->status, 200);
        EXPECT_EQ(first->get_header_value("Cache-Control"), "no-cache");
        const std::string tag = first->get_header_value("ETag");
        ASSERT_FALSE(tag.empty());
        auto kept = client.Get(path, {{"If-None-Match", tag}});
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->status, 304);
        EXPECT_TRUE(kept->body.empty());
        EXPECT_FALSE(kept->has_header("Content-Length"));
        // A well-formed tag that does not match the current file, so the whole body has to be sent
        // again.
        auto stale = client.Get(path, {{"If-None-Match", "\"0-0\""}});
        ASSERT_TRUE(stale);
        EXPECT_EQ(stale->status, 200);
        EXPECT_EQ(stale->body, first->body);
    }
}

// Builds a PNG whose header claims the given size (no pixel data follows).
std::string pngHeaderClaiming(std::uint32_t width, std::uint32_t height) {
    // The checksum that PNG requires for each chunk. A reader may reject a chunk with a wrong one
    // before it looks at the size under test.
    auto crc32 = [](const std::string& bytes) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char byte : bytes) {
            crc ^= byte;
            // The term 0u - (crc & 1u) is all ones when the lowest bit is set and 0 otherwise, so
            // the polynomial is applied just for set bits, without a branch.
            for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    // PNG stores its numbers with the highest byte first: 100 becomes 00 00 00 64.
    auto bigEndian = [](std::uint32_t value) {
        return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    };
    // The stored length leaves out the four letters of the type, while the checksum covers them.
    // The header chunk is 17 characters here, so its length is 13; "IEND" alone gives 0.
    auto chunk = [&](const std::string& typeAndData) {
        return bigEndian(static_cast<std::uint32_t>(typeAndData.size() - 4)) + typeAndData +
               bigEndian(crc32(typeAndData));
    };
    // The five bytes are bit depth 8, colour type 6 (RGB with alpha), then compression, filter and
    // interlace at 0. The length is given because the zeros would otherwise end the string early.
    const std::string header = "IHDR" + bigEndian(width) + bigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk(header) + chunk("IDAT") + chunk("IEND");
}

TEST(PhotoCheckTest, KindsSizesAndDamage) {
    EXPECT_EQ(host::web::photoProblem(testapp::jpegBytes(16, 16)), std::nullopt);
    // This PNG has no pixels, yet it passes: the check goes by the size in the header and does not
    // find missing pixel data.
    EXPECT_EQ(host::web::photoProblem(pngHeaderClaiming(100, 100)), std::nullopt);
    // The header claims ten billion pixels in a file of a few dozen bytes, so the size has to be
    // judged before anything is allocated for it.
    const auto huge = host::web::photoProblem(pngHeaderClaiming(100000, 100000));
    ASSERT_TRUE(huge);
    EXPECT_NE(huge->message.find("100000 x 100000"), std::string::npos) << huge->message;
    struct Case {
        const char* name;
        std::optional<host::web::PhotoProblem> problem;
        std::string_view reason;
    };
    // The first row passes a limit of its own: 200 x 200 is 40000 pixels against 10000. The two
    // cut files differ because four bytes are just half of the PNG signature, while FF D8 FF is
    // already enough to be taken for a JPEG.
    const Case cases[] = {
        {"too many pixels", host::web::photoProblem(pngHeaderClaiming(200, 200), 100 * 100), "tooManyPixels"},
        {"empty", host::web::photoProblem(""), "notPhoto"},
        {"text", host::web::photoProblem("GIF89a"), "notPhoto"},
        {"cut PNG", host::web::photoProblem("\x89PNG"), "notPhoto"},
        {"cut JPEG", host::web::photoProblem(std::string("\xFF\xD8\xFF", 3)), "damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.problem);
        EXPECT_EQ(c.problem->reason, c.reason);
        EXPECT_FALSE(c.problem->message.empty());
    }
}

}  // namespace

namespace {

// A PNG of `side` x `side` grey pixels: a few kilobytes that decode to side² pixels.
std::string largeFlatPng(int side) {
    png_image png;
    // libpng's simplified interface expects a zeroed structure with the version filled in before
    // any call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(side);
    png.height = static_cast<png_uint_32>(side);
    png.format = PNG_FORMAT_GRAY;
    // One byte per pixel, so a side of 6000 takes 36,000,000 bytes here. The sides are widened
    // before they are multiplied, so the product does not overflow an int.
    const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 128);
    png_alloc_size_t size = 0;
    // The first pass finds the size needed, the second writes into a buffer of that size. Either
    // one failing gives an empty string, which the caller checks for.
    if (!png_image_write_get_memory_size(png, size, 0, pixels.data(), 0, nullptr)) return {};
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels.data(), 0, nullptr)) return {};
    // The write call sets size to the bytes actually written.
    bytes.resize(size);
    return bytes;
}

TEST_F(WebEventsTest, ALargePhotoIsDecodedWithoutHoldingUpOtherEvents) {
    ASSERT_EQ(post({{"type", "tap"}, {"view", idOf("pickButton")}}).first, 200);
    const std::string photo = largeFlatPng(6000);
    ASSERT_FALSE(photo.empty());
    // Under 1 MiB to send but 36 million pixels to decode, so most of the upload's time should go
    // into the work under test and not into the transfer.
    ASSERT_LT(photo.size(), 1u << 20);

    std::atomic<bool> uploaded{false};
    // A plain int is enough: the uploader writes it before it ends, and this thread reads it after
    // the join.
    int uploadStatus = 0;
    std::thread uploader([&] {
        auto answer = server->client().Post("/api/photo", photo, "image/png");
        uploadStatus = answer ? answer->status : 0;
        uploaded = true;
    });
    // Events keep going to the main loop for as long as the upload takes; one of them is
    // waiting whenever the main loop is busy with the photo.
    std::chrono::steady_clock::duration slowest{};
    int events = 0;
    // Sends one event after another until the upload has been answered. The time measured is the
    // whole round trip, so any wait for a busy main loop is part of it.
    while (!uploaded.load()) {
        const auto started = std::chrono::steady_clock::now();
        // No view has this id: the main loop looks and refuses, changing nothing.
        EXPECT_EQ(post({{"type", "tap"}, {"view", 999999}}).first, 409);
        slowest = std::max(slowest, std::chrono::steady_clock::now() - started);
        ++events;
    }
    uploader.join();
    EXPECT_EQ(uploadStatus, 200);
    // With no events sent, the limit below would hold without having tested anything.
    EXPECT_GT(events, 0);
    // If the photo were decoded on the main loop, an event sent meanwhile would have to wait for
    // it, and that wait would show up as the slowest one.
    EXPECT_LT(slowest, std::chrono::seconds(1))
        << std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count() << " ms over " << events << " events";
}

}  // namespace
