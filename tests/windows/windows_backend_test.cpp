// Tests of the Windows back end's own parts, run under Wine: the registry
// store, the command line, the program's resources, the settings dialog's
// layout, the tune lengths of the silent MIDI player and the session depths
// of the GDI drawing. What every back end does (the drawing, the settings
// coming back, timers and frames) is checked by the contract suite
// (tests/contract/).
#include "tests/contract/backend.h"
#include "tests/contract/bmp_files.h"
#include "tests/core/smf_fixture.h"
#include "tests/files.h"
#include "tests/temp_folder.h"
#include "platform/windows/win32.h"

#include <mmsystem.h>
#include <sddl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "components/midi_player.h"
#include "platform/test/test_platform.h"
#include "platform/windows/error_log.h"
#include "platform/windows/gdi_renderer.h"
#include "platform/windows/win_text.h"
#include "platform/windows/windows_platform.h"
#include "settings/setup_view.h"

namespace gw {
namespace {

using test::Join;
using test::kEnd;
using test::Smf;

namespace fs = std::filesystem;

// ---- the settings store ---------------------------------------------------------

class RegistryStore : public ::testing::Test {
protected:
    static constexpr const char* kApp = "GravewaltzBackendTest";
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean() {
        RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\VB and VBA Program Settings\\" + Widen(kApp)).c_str());
    }
    WindowsPlatform platform{GetModuleHandleW(nullptr)};
};

TEST_F(RegistryStore, EveryValueIsAStringUnderTheApplicationAndSectionKeys) {
    platform.SaveSetting(kApp, "Settings", "MouseSen", "10");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKeyPath(kApp, "Settings").c_str(), 0, KEY_QUERY_VALUE, &key),
              ERROR_SUCCESS);
    DWORD type = 0;
    wchar_t data[16] = {};
    DWORD size = sizeof data;
    EXPECT_EQ(RegQueryValueExW(key, L"MouseSen", nullptr, &type, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(data, L"10");
}

// A value stored as a number (an administrator's .reg file with dword:
// values) reads as its decimal text; other kinds of value give the default.
TEST_F(RegistryStore, NumbersReadAsTheirDecimalTextAndOtherKindsGiveTheDefault) {
    ASSERT_EQ(platform.SaveSetting(kApp, "Settings", "Other", "x"), "");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKeyPath(kApp, "Settings").c_str(), 0, KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    struct Case {
        const wchar_t* name;
        DWORD type;
        std::vector<BYTE> data;
        const char* expected;
    };
    const Case cases[] = {
        {L"SetReg", REG_DWORD, {2, 0, 0, 0}, "2"},
        {L"MouseSen", REG_DWORD, {5, 0, 0, 0}, "5"},
        {L"Sound", REG_DWORD, {0, 0, 0, 0}, "0"},
        {L"Large", REG_DWORD, {0xff, 0xff, 0xff, 0xff}, "4294967295"},
        {L"Quad", REG_QWORD, {0x00, 0x10, 0xa5, 0xd4, 0xe8, 0x00, 0x00, 0x00}, "1000000000000"},
        {L"ShortDword", REG_DWORD, {5, 0}, "default"},
        {L"Binary", REG_BINARY, {1, 2, 3}, "default"},
    };
    for (const Case& c : cases) {
        RegSetValueExW(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
    }
    RegCloseKey(key);
    for (const Case& c : cases) {
        EXPECT_EQ(platform.GetSetting(kApp, "Settings", Narrow(c.name), "default"), c.expected) << Narrow(c.name);
    }
    // The saver takes such a marker as its own: the first-run values are
    // not written again over the user's settings.
    EXPECT_EQ(platform.GetSetting(kApp, "Settings", "SetReg", "1"), "2");
}

// A key the user may not write to refuses every write; the refusal names
// the key and the system's reason.
TEST_F(RegistryStore, ARefusedWriteNamesTheKeyAndTheReason) {
    ASSERT_EQ(platform.SaveSetting(kApp, "Settings", "MouseSen", "10"), "");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKeyPath(kApp, "Settings").c_str(), 0, WRITE_DAC, &key),
              ERROR_SUCCESS);
    auto setAccess = [&](const wchar_t* sddl) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr));
        EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor), ERROR_SUCCESS);
        LocalFree(descriptor);
    };
    setAccess(L"D:(A;;KR;;;WD)");  // everyone may read, no one write
    const std::string problem = platform.SaveSetting(kApp, "Settings", "MouseSen", "12");
    setAccess(L"D:(A;;KA;;;WD)");
    RegCloseKey(key);
    EXPECT_NE(problem.find("cannot write the setting MouseSen under HKEY_CURRENT_USER\\Software\\VB and VBA "
                           "Program Settings\\GravewaltzBackendTest\\Settings: "),
              std::string::npos)
        << problem;
    EXPECT_GT(problem.size(), problem.find("Settings: ") + 10) << problem;
    EXPECT_EQ(platform.GetSetting(kApp, "Settings", "MouseSen", ""), "10");
}

// ---- what a user can find -------------------------------------------------------

TEST(PicturesProblem, TellsAMissingOrEmptyPictureFolder) {
    TempFolder temp{"gw_pictures"};
    fs::create_directories(temp.path() / "empty");
    fs::create_directories(temp.path() / "other");
    WriteBytes(temp.path() / "other/readme.txt", {1});
    fs::create_directories(temp.path() / "pack");
    WriteBytes(temp.path() / "pack/bg.bmp", {1});
    WindowsPlatform platform{GetModuleHandleW(nullptr)};
    const struct {
        const char* folder;
        const char* problem;
    } cases[] = {
        {"missing", "is missing"},
        {"other/readme.txt", "is missing"},
        {"empty", "holds no pictures"},
        {"other", "holds no pictures"},
        {"pack", ""},
    };
    for (const auto& c : cases) {
        const std::string folder = Narrow((temp.path() / c.folder).wstring()) + "\\";
        EXPECT_EQ(platform.PicturesProblem(folder), c.problem) << c.folder;
    }
}

// The log of what went wrong stays short: past its limit it is kept as the
// old log (one only) and a new one begins.
TEST(ErrorLog, IsAppendedAndRotatedPastItsLimit) {
    TempFolder temp{"gw_log"};
    const fs::path folder = temp.path() / "Gravewaltz";
    const std::string big(kErrorLogLimit + 1, 'o');
    auto write = [&](const char* line) {
        std::FILE* stream = std::fopen("NUL", "w");
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(OpenErrorLog(folder.wstring(), stream), (folder / "gravewaltz.log").wstring());
        std::fputs(line, stream);
        std::fclose(stream);
    };
    write("first\n");
    EXPECT_EQ(ReadText(folder / "gravewaltz.log"), "first\r\n");  // a text file of the system
    write("second\n");
    EXPECT_EQ(ReadText(folder / "gravewaltz.log"), "first\r\nsecond\r\n");
    EXPECT_FALSE(fs::exists(folder / "gravewaltz.old.log"));
    WriteBytes(folder / "gravewaltz.log", std::vector<std::uint8_t>(big.begin(), big.end()));
    write("third\n");
    EXPECT_EQ(ReadText(folder / "gravewaltz.log"), "third\r\n");
    EXPECT_EQ(ReadText(folder / "gravewaltz.old.log"), big);
    WriteBytes(folder / "gravewaltz.log", std::vector<std::uint8_t>(big.begin(), big.end()));
    write("fourth\n");
    EXPECT_EQ(ReadText(folder / "gravewaltz.log"), "fourth\r\n");
    EXPECT_EQ(fs::file_size(folder / "gravewaltz.old.log"), big.size());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// ---- the command line ----------------------------------------------------------

TEST(CommandLine, TheProgramsNameIsLeftOut) {
    const struct {
        const wchar_t* line;
        const wchar_t* arguments;
    } cases[] = {
        {L"Gravewaltz.scr /s", L"/s"},
        {L"\"C:\\Windows\\System32\\Gravewaltz.scr\" /p 1234", L"/p 1234"},
        {L"\"C:\\Program Files\\Gravewaltz.scr\"   /c:5678", L"/c:5678"},
        {L"C:\\WINDOWS\\GRAVEW~1.SCR /S", L"/S"},
        {L"Gravewaltz.scr", L""},
        {L"\"unclosed /s", L""},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(ArgumentsOf(c.line), c.arguments) << Narrow(c.line);
}


// ---- the resources of Gravewaltz.scr --------------------------------------------------

// The built program, by its path under Wine's drive Z (the root of the
// file system).
std::wstring ScrPath() {
    std::wstring path = L"Z:" + Widen(GW_SCR_PATH);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

TEST(ScrResources, TheDescriptionIsStringOne) {
    // The system's list of screen savers shows string 1 of the program.
    HMODULE scr = LoadLibraryExW(ScrPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(scr, nullptr) << Narrow(ScrPath()) << ": error " << GetLastError();
    wchar_t text[64] = {};
    const int n = LoadStringW(scr, 1, text, 64);
    FreeLibrary(scr);
    EXPECT_EQ(std::wstring(text, static_cast<std::size_t>(std::max(n, 0))), L"Gravewaltz");
}

// Started without a standard error, as Windows starts a screen saver, the
// program writes its explanations to the log in the local application-data
// folder.
TEST(ErrorLog, TheProgramWritesThereWithoutAStandardError) {
    wchar_t* local = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)));
    const fs::path folder = fs::path(local) / "Gravewaltz";
    CoTaskMemFree(local);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    std::wstring command = L"\"" + ScrPath() + L"\" --no-such-option";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                               &startup, &process));
    WaitForSingleObject(process.hProcess, 30000);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(status, 1u);
    const std::string log = ReadText(folder / "gravewaltz.log");
    EXPECT_NE(log.find("gravewaltz: "), std::string::npos) << log;
    EXPECT_NE(log.find("no-such-option"), std::string::npos) << log;
    fs::remove_all(folder, ignored);
}

// ---- the settings dialog's layout ---------------------------------------------------------

struct DialogControl {
    HWND hwnd;
    std::wstring cls, text;
    RECT rect;  // in the dialog's client area
};

BOOL CALLBACK CollectControl(HWND hwnd, LPARAM data) {
    auto* controls = reinterpret_cast<std::vector<DialogControl>*>(data);
    wchar_t cls[32] = {}, text[256] = {};
    GetClassNameW(hwnd, cls, 32);
    GetWindowTextW(hwnd, text, 256);
    RECT r{};
    GetWindowRect(hwnd, &r);
    MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    controls->push_back(DialogControl{hwnd, cls, text, r});
    return TRUE;
}

// The room a control's text takes in the control's own font, on one line.
SIZE TextRoom(const DialogControl& c) {
    HDC dc = GetDC(c.hwnd);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(c.hwnd, WM_GETFONT, 0, 0)));
    RECT r{0, 0, 0, 0};
    const UINT prefix = c.cls == L"Static" ? DT_NOPREFIX : 0;
    DrawTextW(dc, c.text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | prefix);
    SelectObject(dc, old);
    ReleaseDC(c.hwnd, dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

class DialogLayout : public ::testing::TestWithParam<int> {};

TEST_P(DialogLayout, EveryCaptionFitsOnOneLineClearOfTheOtherControls) {
    const int dpi = GetParam();
    WindowsPlatform platform{GetModuleHandleW(nullptr)};
    auto view = CreateWin32SetupView(platform, dpi);
    ASSERT_NE(view, nullptr);
    HWND dialog = FindWindowW(L"GravewaltzSetup", nullptr);
    ASSERT_NE(dialog, nullptr);
    RECT client{};
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, MulDiv(9300, dpi, 1440));
    std::vector<DialogControl> controls;
    EnumChildWindows(dialog, CollectControl, reinterpret_cast<LPARAM>(&controls));
    ASSERT_GT(controls.size(), 40u);

    // What shows: where each caption is drawn, and the boxes and the bar.
    std::vector<std::pair<const DialogControl*, RECT>> shown;
    for (const DialogControl& c : controls) {
        const LONG style = GetWindowLongW(c.hwnd, GWL_STYLE);
        const bool group = c.cls == L"Button" && (style & BS_TYPEMASK) == BS_GROUPBOX;
        if (c.cls == L"GravewaltzPicture" || group) continue;
        if (c.cls != L"Static" && c.cls != L"Button") shown.push_back({&c, c.rect});
        const std::string name = Narrow(c.cls + L" \"" + c.text + L"\"");
        EXPECT_GE(c.rect.left, 0) << name;
        EXPECT_LE(c.rect.right, client.right) << name;
        if (c.text.empty() || (c.cls != L"Static" && c.cls != L"Button")) continue;
        const bool label = c.cls == L"Static";
        if (label) {
            EXPECT_EQ(style & SS_TYPEMASK, SS_LEFTNOWORDWRAP) << name << " may wrap";
        }
        // Beside the text: a check box's box and gap, a button's edges.
        const bool check = (style & BS_TYPEMASK) == BS_AUTOCHECKBOX;
        const int beside = label ? 0 : MulDiv(check ? 16 : 6, dpi, 96);
        const SIZE text = TextRoom(c);
        EXPECT_LE(text.cx + beside, c.rect.right - c.rect.left) << name << " is cut";
        EXPECT_LE(text.cy, c.rect.bottom - c.rect.top) << name << " is cut";
        // Labels draw from their top, buttons and check boxes about their middle.
        const LONG top = label ? c.rect.top : (c.rect.top + c.rect.bottom - text.cy) / 2;
        shown.push_back({&c, RECT{c.rect.left, top, c.rect.left + beside + text.cx, top + text.cy}});
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            RECT both{};
            if (!IntersectRect(&both, &shown[i].second, &shown[j].second)) continue;
            ADD_FAILURE() << Narrow(shown[i].first->cls + L" \"" + shown[i].first->text + L"\" runs into " +
                                    shown[j].first->cls + L" \"" + shown[j].first->text + L"\"");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PixelsPerInch, DialogLayout, ::testing::Values(96, 120, 144));

// ---- the silent MIDI player --------------------------------------------------------

class SilentPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        if (midiOutGetNumDevs() != 0) GTEST_SKIP() << "a MIDI output device exists: the player is not silent here";
    }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path path = folder / name;
        WriteBytes(path, bytes);
        return path.string();
    }
    TempFolder temp{"gw_player"};
    const fs::path& folder = temp.path();
    test::TestPlatform ticks;
};

TEST_F(SilentPlayer, PlaysForTheFilesOwnLength) {
    auto player = CreateMciMidiPlayer(ticks);
    const std::string file = Write("one_beat.mid",
                                   Smf(0, 480, {Join({0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0}, kEnd)}));
    EXPECT_FALSE(player->IsPlaying());
    player->Play(file, 0, -1);
    EXPECT_TRUE(player->IsPlaying());
    ticks.now += 499;
    EXPECT_TRUE(player->IsPlaying());
    ticks.now += 1;
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(SilentPlayer, StopAndBadFilesLeaveItSilent) {
    auto player = CreateMciMidiPlayer(ticks);
    const std::string good = Write("good.mid",
                                   Smf(0, 480, {Join({0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0}, kEnd)}));
    player->Play(good, 0, -1);
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    player->Stop();  // harmless when repeated
    // Calls are carried out in order on the player's thread: once a later
    // Play has been tried, the first Play has said all it has to say (under
    // Wine, that there is no MIDI device) before the bad files' lines below.
    player->Play(good, 0, -1);
    player->IsPlaying();
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    // Each bad file: silence at once, and one line naming it, not one a round.
    const struct {
        const char* what;
        std::string path;
    } bad[] = {
        {"damaged", Write("damaged.mid", {'M', 'T', 'h', 'd', 1, 2})},
        {"SMPTE timing",
         Write("smpte.mid", Smf(0, 0xE728, {Join({0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0}, kEnd)}))},
        {"missing", (folder / "missing.mid").string()},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        for (int round = 0; round < 2; ++round) {
            player->Play(c.path, 0, -1);
            EXPECT_FALSE(player->IsPlaying());
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(fs::path(c.path).filename().string()), std::string::npos) << err;
    }
}

// ---- GDI drawing ------------------------------------------------------------------------

// The letterbox (tested in tests/sprite_composing_test.cpp) as the window's
// rectangle.
TEST(GdiRendererFrame, IsTheLetterboxAsARectangle) {
    const RECT r = GdiRenderer::FrameRect(1920, 1080, 1024, 768);
    EXPECT_EQ(r.left, 240);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1680);
    EXPECT_EQ(r.bottom, 1080);
}

// The contract suite checks 16, 24 and 32 bits; no back buffer of 15 bits
// is made here, where the system offers none.
TEST(GdiRendererSession, FifteenBitsDoNotOpen) {
    GdiRenderer renderer;
    EXPECT_FALSE(renderer.Open(1024, 768, 15));
}

// A keyed picture drawn at scales that are not whole multiples: each drawn
// pixel shows picture pixel (i * w / dw, j * h / dh), or the backdrop where
// that is the key colour; and the painted rows the damage is cut by
// hold every one of those pixels (they may hold more where a shrunk row
// skips its outermost painted pixels).
TEST(GdiRendererPictures, ScaledKeyedPicturesShowTheirNearestPixelsInsideTheirPaintedRows) {
    using contract::Grid;
    const std::int32_t key = contract::kMagenta;
    const std::int32_t colours[] = {contract::kRed, contract::kGreen, contract::kBlue, contract::kWhite};
    Grid grid(9, std::vector<std::int32_t>(11, key));
    for (int r = 1; r < 9; ++r) {
        for (int c = r % 3; c < 11 - r % 4; ++c) {
            if ((r + c) % 4 != 0) grid[r][c] = colours[(r + c) % 4];
        }
    }
    TempFolder folder("gw_gdi_scaled");
    const fs::path file = folder.path() / "figure.bmp";
    WriteBytes(file, contract::MakeBmp(grid, 24));
    for (int depth : {16, 24, 32}) {
        GdiRenderer renderer;
        ASSERT_TRUE(renderer.Open(64, 48, depth));
        std::string error;
        const PictureId picture = renderer.LoadPicture(file.string(), true, error);
        ASSERT_NE(picture, kNoPicture) << error;
        for (std::int32_t scale : {77, 119, 200, 257, 311, 512}) {
            SCOPED_TRACE("depth " + std::to_string(depth) + ", scale " + std::to_string(scale));
            renderer.SetClip(Box{0, 0, 64, 48});
            renderer.FillRect(Box{0, 0, 64, 48}, contract::kGrey);
            renderer.DrawPicture(picture, 3, 2, scale);
            const int dw = ScaledSide(11, scale);
            const int dh = ScaledSide(9, scale);
            std::vector<std::pair<std::int32_t, std::int32_t>> rows;
            ASSERT_TRUE(renderer.PaintedRows(picture, scale, rows));
            ASSERT_EQ(static_cast<int>(rows.size()), dh);
            const Box box = renderer.PaintedBox(picture, scale);
            for (int j = 0; j < dh && 2 + j < 48; ++j) {
                int first = dw;
                int last = 0;
                for (int i = 0; i < dw && 3 + i < 64; ++i) {
                    const std::int32_t shown =
                        grid[static_cast<std::size_t>(j * 9 / dh)][static_cast<std::size_t>(i * 11 / dw)];
                    const std::int32_t want = contract::Kept(shown == key ? contract::kGrey : shown, depth);
                    ASSERT_EQ(renderer.ReadPixel(3 + i, 2 + j), want) << "at " << i << "," << j;
                    if (shown != key) first = std::min(first, i), last = i + 1;
                }
                if (first >= last) continue;
                const auto [from, to] = rows[static_cast<std::size_t>(j)];
                EXPECT_TRUE(from <= first && last <= to) << "row " << j << ": " << from << "-" << to;
                EXPECT_TRUE(box.x <= first && last <= box.Right() && box.y <= j && j < box.Bottom()) << "row " << j;
            }
        }
    }
}

}  // namespace
}  // namespace gw
