// The whole-file reader that the back ends, the tools and the tests share.
#include "components/whole_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/files.h"
#include "tests/temp_folder.h"

namespace gw {
namespace {

using Status = FileRead::Status;

// googletest builds the fixture anew for each test, so each has a folder of its own and file names
// may repeat.
class WholeFile : public ::testing::Test {
protected:
    std::filesystem::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto path = temp.path() / name;
        WriteBytes(path, bytes);
        return path;
    }
    TempFolder temp{"gw_whole_file"};
};

TEST_F(WholeFile, ReadsEveryByteOfAFileLargerThanOneChunk) {
    // An odd size, so the last read is a partial one.
    std::vector<std::uint8_t> written(200'003);
    // The added i / 256 makes bytes 256 places apart differ: byte 0 is 0 and byte 256 is 1. With i
    // * 7 alone both would be 0.
    for (std::size_t i = 0; i < written.size(); ++i) written[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    const auto path = Write("big.bin", written);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, written);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, text));
    EXPECT_EQ(text, std::string(written.begin(), written.end()));

    const auto empty = Write("empty.bin", {});
    // Old content is put in first: reading an empty file succeeds and must still clear it.
    bytes = {1, 2, 3};
    EXPECT_TRUE(ReadWholeFile(empty, bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST_F(WholeFile, RefusesAFileOverTheLimitAndKeepsNothing) {
    const auto path = Write("ten.bin", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    std::vector<std::uint8_t> bytes;
    // The limit is inclusive: ten bytes pass a limit of 10 and fail one of 9.
    EXPECT_TRUE(ReadWholeFile(path, bytes, 10));
    EXPECT_EQ(bytes.size(), 10u);
    const FileRead read = ReadWholeFile(path, bytes, 9);
    EXPECT_EQ(read.status, Status::TooLarge);
    EXPECT_EQ(read.Reason(), "is too large");
    // The buffer still held ten bytes from the read before, so the refusal has to empty it.
    EXPECT_TRUE(bytes.empty());
}

TEST_F(WholeFile, SaysWhyAMissingFileOrAFolderCannotBeRead) {
    // One byte is there beforehand to show that a failed open clears the buffer too.
    std::vector<std::uint8_t> bytes = {1};
    const FileRead missing = ReadWholeFile(temp.path() / "missing.bin", bytes);
    EXPECT_EQ(missing.status, Status::NotOpened);
    // Only the start of the reason is checked; what follows the bracket is left open.
    EXPECT_EQ(missing.Reason().rfind("cannot be opened (", 0), 0u) << missing.Reason();
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ReadWholeFile(temp.path(), bytes).status, Status::NotOpened);
}

#ifdef __linux__
// A file whose size is not known before it is read keeps to the limit too.
TEST_F(WholeFile, KeepsToTheLimitWhereTheSizeIsNotKnownAhead) {
    std::string text;
    ASSERT_TRUE(ReadWholeFile("/proc/self/status", text));
    EXPECT_NE(text.find("Pid:"), std::string::npos);
    EXPECT_EQ(ReadWholeFile("/proc/self/status", text, 16).status, Status::TooLarge);
    EXPECT_TRUE(text.empty());
}
#endif

}  // namespace
}  // namespace gw
