/*
 * Checks how photos are saved in the documents folder, named by a counter and loaded again by file
 * URL, together with the URL conversion and image codec beneath. The fixture points the file
 * manager at a temporary folder and resets the app state, because the counter, the photo owner and
 * that folder are shared by the whole process. Most tests put stray files in the folder, set or
 * restore the counter, save small generated images and compare names, counter and file contents.
 * Images with false or cut-off data are built by hand at the end to exercise the decoder's limits.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <limits>
#include <optional>

#include "ModelTestSupport.h"
#include "model/AppState.h"
#include "model/ImageRetriever.h"
#include "platform/foundation/FileURL.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/foundation/NSFileManager.h"

namespace {

using model_test::readText;
using Lines = std::vector<std::string>;

// Builds the pixels row by row, four bytes each, with red rising along x and green along y. At
// width 40 the last column has red 39 * 255 / 40 = 248. Smooth colours survive JPEG with small
// errors, and full alpha matters because JPEG stores none and the test compares that byte too.
std::shared_ptr<platform::PixelImage> gradient(int width, int height) {
    auto image = std::make_shared<platform::PixelImage>();
    image->width = width;
    image->height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image->rgba.insert(image->rgba.end(),
                               {std::uint8_t(x * 255 / width), std::uint8_t(y * 255 / height), 128, 255});
        }
    }
    return image;
}

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Declared ahead because a test above its definition writes this header into the documents folder.
std::string hugePngHeader();

class ImageStore : public ::testing::Test {
protected:
    void SetUp() override {
        model::resetAppState();
        platform::NSFileManager::defaultManager().setDocumentsDirectory(documents.path());
    }
    // The file manager outlives the fixture, so the folder is unset before the members, and with
    // them the temporary directory, are destroyed.
    void TearDown() override {
        platform::NSFileManager::defaultManager().setDocumentsDirectory({});
        model::resetAppState();
    }
    // The spaces in the name force percent-encoding in every URL made for this folder.
    model_test::TempDir documents{"docs with spaces"};
    model_test::ConsoleCapture console;
    model::ImageRetriever retriever;
};

TEST_F(ImageStore, SavesAndLoadsAPhotoByItsFileURL) {
    auto original = gradient(40, 30);
    model::imageCounter() = 3;
    auto name = retriever.saveImage(std::make_shared<platform::UIImage>(original));
    ASSERT_EQ(name, "SavedImage3");
    EXPECT_TRUE(std::filesystem::is_regular_file(documents / "SavedImage3"));

    const std::string url = retriever.savedImageURL(*name);
    EXPECT_TRUE(url.starts_with("file:///")) << url;
    EXPECT_TRUE(url.ends_with("/SavedImage3")) << url;
    EXPECT_NE(url.find("docs%20with%20spaces"), std::string::npos) << url;
    // Turning the URL back into a path must undo the encoding exactly, since loading depends on
    // that step.
    EXPECT_EQ(platform::pathFromFileURL(url), documents / "SavedImage3");

    auto loaded = model::imageForReference(url);
    ASSERT_TRUE(loaded && loaded->hasPixels());
    auto pixels = loaded->pixels();
    ASSERT_EQ(pixels->width, 40);
    ASSERT_EQ(pixels->height, 30);
    int worst = 0;
    // Compares every byte, alpha included, and keeps the largest difference; JPEG loses detail
    // even at quality 1.0, so equality cannot be asked for.
    for (std::size_t i = 0; i < pixels->rgba.size(); ++i) {
        worst = std::max(worst, std::abs(int(pixels->rgba[i]) - int(original->rgba[i])));
    }
    EXPECT_LE(worst, 6) << "quality 1.0 keeps pixels close";
    EXPECT_TRUE(console.lines().empty());

    // Saving again without advancing the counter never replaces the photo: the taken name is
    // passed over and the counter follows to the name used.
    EXPECT_EQ(retriever.saveImage(std::make_shared<platform::UIImage>(gradient(8, 8))), "SavedImage4");
    // SavedImage3 was taken, so the save moved on to 4, and the counter stays at the number used
    // instead of going one past it.
    EXPECT_EQ(model::imageCounter(), 4);
    // The width is still 40 and not 8, so the first photo was not overwritten.
    EXPECT_EQ(retriever.loadImage(url)->pixels()->width, 40);
}

// Whatever stray files the documents folder holds, a new photo gets a name of its own and the
// counter never overflows.
TEST_F(ImageStore, NewPhotoNeverReplacesAFile) {
    // 9223372036854775807, the number in the longest file names below. Adding one to it would
    // overflow, so the counter has to wrap to low numbers instead.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* what;
        std::vector<std::string> files;  // present before the save
        std::int64_t counter;            // before the save; -1: restored from the folder
        std::string savedAs;
        std::int64_t counterAfter;
    } cases[] = {
        {"largest number taken, SavedImage0 too", {"SavedImage0", "SavedImage9223372036854775807"}, -1,
         "SavedImage1", 1},
        {"one below the largest: restored to the largest", {"SavedImage9223372036854775806"}, -1,
         "SavedImage9223372036854775807", kMax},
        {"largest number taken with the counter there: wraps to a free low name",
         {"SavedImage9223372036854775807", "SavedImage0"}, kMax, "SavedImage1", 1},
        {"several taken in a row", {"SavedImage3", "SavedImage4", "SavedImage5"}, 3, "SavedImage6", 6},
        {"a folder of that name", {"SavedImage2/"}, 2, "SavedImage3", 3},
    };
    // With ...806 present, restoring gives ...807, which is still usable. With ...807 itself taken
    // there is no next number: the search starts again from 0 and, as SavedImage0 exists too,
    // settles on 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model_test::TempDir docs("docs");
        platform::NSFileManager::defaultManager().setDocumentsDirectory(docs.path());
        for (const std::string& name : c.files) {
            // A trailing slash in the table asks for a directory; it is cut off to get the name. A
            // directory blocks a photo's name just as a file does.
            if (name.ends_with('/')) std::filesystem::create_directory(docs / name.substr(0, name.size() - 1));
            else model_test::writeText(docs / name, "stray " + name);
        }
        model::resetAppState();
        // A counter of -1 is a mark in the table for restoring from the folder and is not itself
        // set. The strays must be in place before this call.
        if (c.counter < 0) model::restoreImageCounter();
        else model::imageCounter() = c.counter;
        EXPECT_EQ(retriever.saveImage(std::make_shared<platform::UIImage>(gradient(4, 4))), c.savedAs);
        EXPECT_EQ(model::imageCounter(), c.counterAfter);
        // Each stray file holds its own name as text, so a photo written over it would be noticed.
        for (const std::string& name : c.files) {
            if (!name.ends_with('/')) {
                EXPECT_EQ(readText(docs / name), "stray " + name) << name;
            }
        }
    }
    // A link under the counter's name is a taken name too: what it leads to is left alone.
    model_test::TempDir outside("outside");
    model_test::writeText(outside / "target", "keep");
    std::filesystem::create_symlink(outside / "target", documents / "SavedImage0");
    model::imageCounter() = 0;
    // The loop left the file manager pointing at the folder of its last case, which has since been
    // removed, so it is set back to the fixture's.
    platform::NSFileManager::defaultManager().setDocumentsDirectory(documents.path());
    EXPECT_EQ(retriever.saveImage(std::make_shared<platform::UIImage>(gradient(4, 4))), "SavedImage1");
    EXPECT_EQ(readText(outside / "target"), "keep");
}

// Photos are only read from the documents folder; a photo too large to decode says so.
TEST_F(ImageStore, LoadsOnlyPhotosOfTheDocumentsFolder) {
    model_test::TempDir outside("outside");
    // The same valid JPEG is used in every place, so when one of these copies is refused it can
    // only be for where it lies.
    auto jpeg = *platform::encodeJpeg(*gradient(4, 4), 1.0);
    model_test::writeText(outside / "photo", std::string(jpeg.begin(), jpeg.end()));
    model_test::writeText(documents / "SavedImage0", std::string(jpeg.begin(), jpeg.end()));
    // The link itself lies in the folder and its target does not, so the check has to follow links
    // before it compares folders.
    std::filesystem::create_symlink(outside / "photo", documents / "SavedImage1");
    std::filesystem::create_directory(documents / "sub");
    model_test::writeText(documents / "sub" / "SavedImage2", std::string(jpeg.begin(), jpeg.end()));
    model_test::writeText(documents / "SavedImage3", hugePngHeader());
    struct Case {
        const char* what;
        std::filesystem::path path;
        std::string line;  // the console line; empty: the photo loads
    } cases[] = {
        {"a photo of the folder", documents / "SavedImage0", ""},
        {"a file elsewhere on the machine", outside / "photo", "is not in the documents folder"},
        {"a way out through ..", documents / ".." / outside.path().filename() / "photo", "is not in the documents folder"},
        {"a link leading out", documents / "SavedImage1", "is not in the documents folder"},
        {"a subfolder", documents / "sub" / "SavedImage2", "is not in the documents folder"},
        {"an image too large to decode", documents / "SavedImage3", "larger than the limit"},
    };
    // A refused photo must give no image and exactly one console line with its reason, and an
    // accepted one must print nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model_test::ConsoleCapture captured;
        auto image = retriever.loadImage(*platform::fileURLFromPath(c.path));
        EXPECT_EQ(image != nullptr, c.line.empty());
        if (c.line.empty()) {
            EXPECT_TRUE(captured.lines().empty());
        } else {
            ASSERT_EQ(captured.lines().size(), 1u);
            EXPECT_TRUE(captured.lines()[0].starts_with("Error loading image : ")) << captured.lines()[0];
            EXPECT_NE(captured.lines()[0].find(c.line), std::string::npos) << captured.lines()[0];
        }
    }
}

TEST_F(ImageStore, ReportsWhatCannotBeSavedOrLoaded) {
    EXPECT_EQ(retriever.saveImage(std::make_shared<platform::UIImage>()), std::nullopt);
    EXPECT_EQ(retriever.saveImage(nullptr), std::nullopt);
    // The counter stands at 0 after the reset, so SavedImage0 is the file a failed save would have
    // left behind.
    EXPECT_FALSE(std::filesystem::exists(documents / "SavedImage0"));

    model_test::writeText(documents / "SavedImage1", "not an image");
    EXPECT_EQ(retriever.loadImage(retriever.savedImageURL("SavedImage1")), nullptr);
    EXPECT_EQ(retriever.loadImage(retriever.savedImageURL("SavedImage9")), nullptr);
    // Two lines come from the failed saves and one from the missing SavedImage9. The file that is
    // there but is no image gives null without a line.
    ASSERT_EQ(console.lines().size(), 3u);
    EXPECT_EQ(console.lines()[0], "Error saving image");
    EXPECT_EQ(console.lines()[1], "Error saving image");
    EXPECT_TRUE(console.lines()[2].starts_with("Error loading image : ")) << console.lines()[2];
    EXPECT_NE(console.lines()[2].find("SavedImage9"), std::string::npos);
}

TEST_F(ImageStore, ImageReferencesThatAreNotUrlsShowNothingQuietly) {
    // Each of these begins with "file" and so looks like a saved photo, yet none converts to a
    // path: some have no absolute path, one has a bare space, one names another host, and two hide
    // a NUL or a slash behind a percent escape.
    const char* references[] = {"file", "file:", "files are here", "file:///a b", "file://elsewhere/x",
                                "file:///tmp/a%00b", "file:///tmp/a%2Fb", "filename-in-catalogue"};
    for (const char* reference : references) {
        EXPECT_EQ(model::imageForReference(reference), nullptr) << reference;
    }
    EXPECT_TRUE(console.lines().empty());
}

// The scheme is read in any case, the host may be empty, "localhost" or left out, and escapes are
// decoded. Other hosts, queries, raw spaces and relative paths give no path.
TEST(FileUrl, ConvertsPathsBothWays) {
    struct Case {
        const char* url;
        const char* path;  // nullptr: not a file URL
    } cases[] = {
        {"file:///tmp/SavedImage2", "/tmp/SavedImage2"},
        {"file:///a%20b/c%25d", "/a b/c%d"},
        {"FILE://localhost/x", "/x"},
        {"file:/x/y", "/x/y"},
        {"file:///caf%C3%A9", "/caf\xc3\xa9"},
        {"file:///a b", nullptr},
        {"file://host/x", nullptr},
        {"file:///x?query", nullptr},
        {"http:///x", nullptr},
        {"file:relative", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        auto path = platform::pathFromFileURL(c.url);
        if (c.path) {
            EXPECT_EQ(path, std::filesystem::path(c.path)) << c.url;
        } else {
            EXPECT_EQ(path, std::nullopt) << c.url;
        }
    }
    // Percent, hash and question mark have a meaning of their own in a URL. Unless they are
    // escaped, the path would be cut short or decoded wrongly on the way back.
    for (const char* path : {"/tmp/with space/SavedImage0", "/%/#/?/é", "/"}) {
        auto url = platform::fileURLFromPath(path);
        ASSERT_TRUE(url) << path;
        EXPECT_EQ(url->find(' '), std::string::npos) << *url;
        EXPECT_EQ(platform::pathFromFileURL(*url), std::filesystem::path(path)) << *url;
    }
    EXPECT_EQ(platform::fileURLFromPath("relative/path"), std::nullopt);
}

TEST(HasFilePrefix, MatchesTheFirstFourCharactersExactly) {
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {{"file", true}, {"file:///x", true}, {"filet", true}, {"File:///x", false},
                 {"fil", false}, {"", false}, {" file", false}, {"FILE", false}};
    for (const auto& c : cases) EXPECT_EQ(model::ImageRetriever::hasFilePrefix(c.text), c.expected) << c.text;
}

TEST_F(ImageStore, RestoredCounterPassesEarlierPhotos) {
    model::restoreImageCounter();
    EXPECT_EQ(model::imageCounter(), 0) << "empty directory";
    for (const char* name : {"SavedImage0", "SavedImage12", "SavedImage3", "SavedImage99x",
                             "SavedImage-5", "SavedImage", "savedImage400", "SavedImage99999999999999999999"}) {
        model_test::writeText(documents / name, "x");
    }
    model::restoreImageCounter();
    // Only 0, 12 and 3 count, so the next number is 12 + 1 = 13. A trailing letter, a minus sign,
    // a missing number, a lower-case prefix and a number too large for 64 bits are passed over.
    EXPECT_EQ(model::imageCounter(), 13);
}

// In neighbours mode every person's app saves into the one documents folder: each counts and
// names only photos of its own, and the single-person names stay as they are.
TEST_F(ImageStore, EachPersonNamesAndCountsPhotosOfTheirOwn) {
    // The names are chosen to be confused easily: owner 7 is the beginning of 70, -7 adds a dash
    // of its own, and two names of owner 7 have no valid number.
    for (const char* name : {"SavedImage0", "SavedImage5", "SavedImage7-3", "SavedImage70-9", "SavedImage7-x",
                             "SavedImage7-", "SavedImage-7-20"}) {
        model_test::writeText(documents / name, "x");
    }
    struct Case {
        std::optional<std::int64_t> owner;
        std::int64_t restored;
        const char* saved;
    };
    const Case cases[] = {
        {std::nullopt, 6, "SavedImage6"},
        {7, 4, "SavedImage7-4"},
        {70, 10, "SavedImage70-10"},
        {-7, 21, "SavedImage-7-21"},
        {250, 0, "SavedImage250-0"},
    };
    // Owner 7 has just the photo numbered 3, so it restores to 4, while owner -7 goes from 20 to
    // 21. Without an owner, 0 and 5 count and give 6. Owner 250 has no photos and starts at 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        // The owner has to be set before restoring, since it decides which files are counted, and
        // again it decides the name when saving.
        model::savedImageOwner() = c.owner;
        model::imageCounter() = 0;
        model::restoreImageCounter();
        EXPECT_EQ(model::imageCounter(), c.restored);
        EXPECT_EQ(retriever.saveImage(std::make_shared<platform::UIImage>(gradient(4, 4))), c.saved);
        // Saving leaves the counter at the number used, so building the name from it again gives
        // the same name.
        EXPECT_EQ(model::savedImageName(model::imageCounter()), c.saved);
    }
    // Two people's apps that both start counting at 0 pick different names.
    model::imageCounter() = 0;
    // 8 and 80 share their first digit; the dash after the owner keeps their names apart.
    model::savedImageOwner() = 8;
    const auto first = retriever.saveImage(std::make_shared<platform::UIImage>(gradient(4, 4)));
    model::imageCounter() = 0;
    model::savedImageOwner() = 80;
    const auto second = retriever.saveImage(std::make_shared<platform::UIImage>(gradient(4, 4)));
    EXPECT_EQ(first, "SavedImage8-0");
    EXPECT_EQ(second, "SavedImage80-0");
}

// The CRC-32 that ends each PNG chunk, computed bit by bit. When the low bit is 1, 0u - 1u is all
// ones and lets the polynomial through; when it is 0, the mask is zero and only the shift remains.
std::uint32_t pngCrc(const std::string& bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

std::vector<std::uint8_t> encodePng(const platform::PixelImage& pixels) {
    // libpng's simplified interface wants the struct zeroed and the version set before it is used.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = pixels.width;
    png.height = pixels.height;
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call has no buffer and only reports the size needed; the second writes into a
    // buffer of that size. A row stride of 0 means tightly packed rows, which is how PixelImage
    // keeps them.
    png_image_write_to_memory(&png, nullptr, &size, 0, pixels.rgba.data(), 0, nullptr);
    std::vector<std::uint8_t> out(size);
    png_image_write_to_memory(&png, out.data(), &size, 0, pixels.rgba.data(), 0, nullptr);
    out.resize(size);
    return out;
}

// A PNG whose header claims 100000 x 100000 pixels, followed by nothing useful.
std::string hugePngHeader() {
    // Lengths are given explicitly throughout, because these strings contain zero bytes at which a
    // plain C string would end.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr("IHDR", 4);
    // The same four bytes serve for width and height, high byte first: 0x000186a0 is 100000.
    for (int i = 0; i < 2; ++i) ihdr += std::string("\x00\x01\x86\xa0", 4);
    // Eight bits per channel, colour type 6 for RGBA, then the default compression, filter and no
    // interlacing.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    // The length of 13 counts the data alone: 4 bytes of width, 4 of height and the 5 above. The
    // checksum covers the type name as well, so it is taken over the whole of ihdr.
    png += std::string("\x00\x00\x00\x0d", 4) + ihdr;
    const std::uint32_t crc = pngCrc(ihdr);
    for (int shift = 24; shift >= 0; shift -= 8) png += char((crc >> shift) & 0xff);
    // An IDAT chunk of length zero with its correct checksum. With the checksums right, the
    // claimed size is what the decoder has to object to.
    png += std::string("\x00\x00\x00\x00IDAT\x35\xaf\x06\x1e", 12);
    return png;
}

// A baseline JPEG header claiming 65000 x 65000 pixels.
std::string hugeJpegHeader() {
    // Starts from a real JPEG so that everything but the size is valid.
    auto small = platform::encodeJpeg(*gradient(16, 16), 0.5);
    std::string jpeg(small->begin(), small->end());
    // FF C0 marks the baseline frame header. After the two marker bytes come two of length and one
    // of precision, so the height is at offsets 5 and 6 and the width at 7 and 8. 0xfde8 is 253 *
    // 256 + 232 = 65000.
    auto sof = jpeg.find("\xff\xc0");
    jpeg[sof + 5] = char(0xfd);
    jpeg[sof + 6] = char(0xe8);
    jpeg[sof + 7] = char(0xfd);
    jpeg[sof + 8] = char(0xe8);
    return jpeg;
}

TEST(ImageCodec, RefusesHugeAndBrokenImagesWithoutCrashing) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"PNG claiming 100000x100000", hugePngHeader(), "larger than the limit"},
        {"JPEG claiming 65000x65000", hugeJpegHeader(), "larger than the limit"},
        {"junk", "this is not an image at all", "not a JPEG or PNG"},
        {"empty", "", "not a JPEG or PNG"},
        {"PNG signature only", std::string("\x89PNG\r\n\x1a\n", 8), "not a readable PNG"},
        {"JPEG marker only", "\xff\xd8\xff", "JPEG"},
    };
    for (const auto& c : cases) {
        auto decoded = platform::decodeImage(bytesOf(c.bytes));
        EXPECT_EQ(decoded.image, nullptr) << c.what;
        EXPECT_NE(decoded.error.find(c.error), std::string::npos) << c.what << ": " << decoded.error;
    }
    // Every truncation of a real JPEG and PNG gives a whole image or nothing, never a crash.
    auto jpeg = *platform::encodeJpeg(*gradient(24, 24), 0.9);
    auto png = encodePng(*gradient(24, 24));
    for (const auto* bytes : {&jpeg, &png}) {
        // The length stays below the full size, so each input is really cut short. Steps of 5
        // bytes reach cuts inside headers as well as inside the image data while keeping the test
        // quick.
        for (std::size_t length = 0; length < bytes->size(); length += 5) {
            auto decoded = platform::decodeImage(std::span(bytes->data(), length));
            // A decoder may fill in what is missing and still return an image. That is accepted as
            // long as the pixel buffer has its full 24 * 24 * 4 = 2304 bytes, since users of the
            // image index it by width and height.
            if (decoded.image) {
                EXPECT_EQ(decoded.image->rgba.size(), 24u * 24u * 4u);
            }
        }
        // The uncut bytes must decode, which shows that the loop was cutting up valid files.
        EXPECT_EQ(platform::decodeImage(*bytes).image->width, 24);
    }
    // An image of no width and height has nothing to encode and gives no bytes at all.
    EXPECT_EQ(platform::encodeJpeg(platform::PixelImage{}, 1.0), std::nullopt);
}

}  // namespace
