#include "platform/linux/keyfile_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/files.h"
#include "tests/temp_folder.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

// A literal's bytes, NULs included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

class KeyFileStoreTest : public ::testing::Test {
protected:
    std::string File() const { return home_ + "/Spookreel/settings.ini"; }
    void Write(const std::string& text) {
        fs::create_directories(home_ + "/Spookreel");
        std::ofstream(File(), std::ios::binary) << text;
    }

    TempFolder folder_{"gw-store"};
    const std::string home_ = folder_.path().string();
};

TEST_F(KeyFileStoreTest, EveryTextRoundTrips) {
    KeyFileStore store(home_);
    const std::string texts[] = {
        "",  " leading", "trailing  ", "  both  ", "a=b", "#not a comment", ";semi", "\"quoted\"",
        "back\\slash\\", "two\nlines", "cr\r\nlf", "tab\there", "Grüße, 👻", "[Settings]", "\\n literally",
        std::string(5000, 'x'),
    };
    int i = 0;
    for (const auto& text : texts) store.Set("Spookreel", "Settings", "Key" + std::to_string(i++), text);
    i = 0;
    for (const auto& text : texts) {
        EXPECT_EQ(store.Get("Spookreel", "Settings", "Key" + std::to_string(i++), "default"), text);
    }
    EXPECT_EQ(store.Get("Spookreel", "Settings", "Missing", "default"), "default");
    EXPECT_EQ(store.Get("Other", "Settings", "Key0", "none"), "none");
}

TEST_F(KeyFileStoreTest, OneLinePerKeyInOneGroup) {
    KeyFileStore store(home_);
    store.Set("Spookreel", "Settings", "MouseSen", "10");
    store.Set("Spookreel", "Settings", "Message", "Happy Halloween");
    store.Set("Spookreel", "Settings", "MouseSen", "12");
    EXPECT_EQ(ReadText(File()), "[Settings]\nMouseSen=12\nMessage=Happy Halloween\n");
}

TEST_F(KeyFileStoreTest, ADamagedFileIsReadAsFarAsItCanBe) {
    struct Case { const char* name; std::string text; const char* key; const char* expected; };
    const Case cases[] = {
        {"binary garbage around a good line", Bytes("\x01\x02\xff\xfe\n[Settings]\nMouseSen=7\n\x00\x01zz"),
         "MouseSen", "7"},
        {"a 10 MB line", "[Settings]\n" + std::string(10 * 1024 * 1024, 'q') + "\nMouseSen=8\n", "MouseSen", "8"},
        {"no group", "MouseSen=9\n", "MouseSen", "default"},
        {"duplicate keys: the last wins", "[Settings]\nMouseSen=1\nMouseSen=2\n", "MouseSen", "2"},
        {"invalid UTF-8 in another line", "[Settings]\nMessage=\xc3\x28\nMouseSen=3\n", "MouseSen", "3"},
        {"invalid UTF-8 in the key's own line", "[Settings]\nMessage=\xc3\x28\n", "Message", "default"},
        {"a broken group header", "[Settings\nMouseSen=4\n[Settings]\nShowMsg=1\n", "ShowMsg", "1"},
        {"empty file", "", "MouseSen", "default"},
        {"crlf line ends", "[Settings]\r\nMouseSen=5\r\n", "MouseSen", "5"},
    };
    for (const auto& c : cases) {
        Write(c.text);
        KeyFileStore store(home_);
        EXPECT_EQ(store.Get("Spookreel", "Settings", c.key, "default"), c.expected) << c.name;
    }
}

TEST_F(KeyFileStoreTest, AFileThatCouldNotBeReadIsKeptBeforeItIsRewritten) {
    const std::string damaged = Bytes("[Settings]\nMouseSen=7\n\x01garbage\xff\n");
    Write(damaged);
    KeyFileStore store(home_);
    ASSERT_TRUE(store.Set("Spookreel", "Settings", "ShowMsg", "1"));
    EXPECT_EQ(ReadText(File() + ".damaged"), damaged);
    EXPECT_EQ(store.Get("Spookreel", "Settings", "MouseSen", ""), "7");
    EXPECT_EQ(store.Get("Spookreel", "Settings", "ShowMsg", ""), "1");
}

TEST_F(KeyFileStoreTest, AReaderNeverSeesAHalfWrittenFile) {
    KeyFileStore store(home_);
    store.Set("Spookreel", "Settings", "Message", std::string(100000, 'a'));
    const pid_t child = fork();
    if (child == 0) {
        KeyFileStore writer(home_);
        for (int i = 0; i < 200; ++i) {
            writer.Set("Spookreel", "Settings", "Message", std::string(100000, i % 2 ? 'b' : 'a'));
        }
        _exit(0);
    }
    int torn = 0;
    for (int i = 0; i < 400; ++i) {
        const std::string value = store.Get("Spookreel", "Settings", "Message", "");
        if (value.size() != 100000 || value.find_first_not_of(value[0]) != std::string::npos) ++torn;
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(torn, 0);
}

}  // namespace
}  // namespace gw
