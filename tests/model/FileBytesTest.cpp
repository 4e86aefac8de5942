// Reading a whole file: the bytes as they are, whatever size fstat gave, within the limit.
#include <gtest/gtest.h>

#include <string>

#include "ModelTestSupport.h"
#include "model/store/FileBytes.h"
#include "tests/support/TempDir.h"

namespace {

TEST(FileBytes, ReadsExactlyTheBytesWithSpareRoomAfterThem) {
    testsupport::TempDir dir("file-bytes");
    for (const std::string& text : {std::string(), std::string("[]"), std::string(4096, 'x'),
                                    std::string(5 << 20, 'y') + "end"}) {
        SCOPED_TRACE(text.size());
        model_test::writeText(dir.path() / "doc.json", text);
        const model::FileBytes file = model::readWholeFile(dir.path() / "doc.json", model::kMaxDocumentBytes);
        ASSERT_TRUE(file.ok()) << file.error;
        EXPECT_EQ(file.bytes, text);
        EXPECT_GE(file.bytes.capacity() - file.bytes.size(), model::kReadSlackBytes);
    }
}

// A reader lets go of a large document's bytes as soon as it has parsed them: they must leave
// the heap then, not when the reader returns.
TEST(FileBytes, ReleasingTheBufferGivesItBack) {
    testsupport::TempDir dir("file-bytes");
    model_test::writeText(dir.path() / "doc.json", std::string(1 << 20, 'x'));
    model::FileBytes file = model::readWholeFile(dir.path() / "doc.json", model::kMaxDocumentBytes);
    ASSERT_TRUE(file.ok()) << file.error;
    file.releaseBuffer();
    EXPECT_TRUE(file.bytes.empty());
    EXPECT_LT(file.bytes.capacity(), 64u);
}

// Files of the proc file system say they are empty and are not: the bytes after the size
// fstat gave are read on, and still held to the limit.
TEST(FileBytes, ReadsPastTheSizeFstatGaveWithinTheLimit) {
    const model::FileBytes status = model::readWholeFile("/proc/self/status", model::kMaxDocumentBytes);
    ASSERT_TRUE(status.ok()) << status.error;
    EXPECT_EQ(status.bytes.rfind("Name:", 0), 0u) << status.bytes.substr(0, 40);
    EXPECT_NE(status.bytes.find("\nPid:"), std::string::npos);

    const model::FileBytes limited = model::readWholeFile("/proc/self/status", 16);
    EXPECT_FALSE(limited.ok());
    EXPECT_NE(limited.error.find("grew past the limit"), std::string::npos) << limited.error;
}

}  // namespace
