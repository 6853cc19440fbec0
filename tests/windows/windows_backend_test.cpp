// Tests of the Windows back end's own parts, run under Wine: the registry
// store, the command line, the program's resources, the settings dialog's
// layout, the tune lengths of the silent MIDI player and the GDI drawing of
// the sprite surface.
#include "tests/core/smf_fixture.h"
#include "tests/files.h"
#include "tests/temp_folder.h"
#include "platform/windows/win32.h"

#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "components/bmp_header.h"
#include "components/midi_player.h"
#include "components/sprite_surface.h"
#include "platform/test/test_platform.h"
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

TEST_F(RegistryStore, TextsComeBackExactly) {
    const std::vector<std::string> texts = {
        "", "0", "Happy Halloween", "  blanks around  ", "two\r\nlines", "tab\there",
        "quote \" and backslash \\ and percent %PATH%", "\xC3\xBCml\xC3\xA4ut \xE2\x82\xAC \xF0\x9F\x8E\x83",
        std::string(20000, 'x'),
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string key = "Key" + std::to_string(i);
        platform.SaveSetting(kApp, "Settings", key, texts[i]);
        EXPECT_EQ(platform.GetSetting(kApp, "Settings", key, "default"), texts[i]) << "text " << i;
    }
}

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

TEST_F(RegistryStore, MissingOrForeignValuesGiveTheDefault) {
    EXPECT_EQ(platform.GetSetting(kApp, "Settings", "Nothing", "1"), "1");  // no key at all
    platform.SaveSetting(kApp, "Settings", "Other", "x");
    EXPECT_EQ(platform.GetSetting(kApp, "Settings", "Nothing", "1"), "1");  // no such value
    // A value someone stored as a number is not a text of the saver.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKeyPath(kApp, "Settings").c_str(), 0, KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    const DWORD number = 7;
    RegSetValueExW(key, L"Sound", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    RegCloseKey(key);
    EXPECT_EQ(platform.GetSetting(kApp, "Settings", "Sound", "1"), "1");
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
    const std::string file = Write("one_beat.mid", Smf(0, 480, {Join({0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0}, kEnd)}));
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
    const std::string good = Write("good.mid", Smf(0, 480, {Join({0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0}, kEnd)}));
    player->Play(good, 0, -1);
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    player->Stop();  // harmless when repeated
    // Each bad file: silence at once, and one line naming it, not one a round.
    const struct {
        const char* what;
        std::string path;
    } bad[] = {
        {"damaged", Write("damaged.mid", {'M', 'T', 'h', 'd', 1, 2})},
        {"SMPTE timing", Write("smpte.mid", Smf(0, 0xE728, {Join({0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0}, kEnd)}))},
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

// A BMP file of the given rows (colours red + 256 * green + 65536 * blue),
// 24 bits a pixel or 8 bits with a palette.
void WriteBmp(const fs::path& path, const std::vector<std::vector<std::uint32_t>>& rows, int bits) {
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    std::vector<std::uint32_t> palette;
    if (bits == 8) {
        for (const auto& row : rows)
            for (std::uint32_t c : row)
                if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
    }
    const int stride = ((w * bits + 31) / 32) * 4;
    const int offset = 54 + static_cast<int>(palette.size()) * 4;
    std::vector<std::uint8_t> b(static_cast<std::size_t>(offset + stride * h), 0);
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(b.size()));
    put32(10, static_cast<std::uint32_t>(offset));
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    put32(22, static_cast<std::uint32_t>(h));
    b[26] = 1;
    b[28] = static_cast<std::uint8_t>(bits);
    put32(46, static_cast<std::uint32_t>(palette.size()));
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const std::uint32_t c = palette[i];
        b[54 + i * 4] = static_cast<std::uint8_t>(c >> 16);
        b[55 + i * 4] = static_cast<std::uint8_t>(c >> 8);
        b[56 + i * 4] = static_cast<std::uint8_t>(c);
    }
    for (int y = 0; y < h; ++y) {
        const auto& row = rows[static_cast<std::size_t>(h - 1 - y)];  // bottom row first
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &b[static_cast<std::size_t>(offset + y * stride + x * (bits / 8))];
            const std::uint32_t c = row[static_cast<std::size_t>(x)];
            if (bits == 8) {
                *p = static_cast<std::uint8_t>(std::find(palette.begin(), palette.end(), c) - palette.begin());
            } else {
                p[0] = static_cast<std::uint8_t>(c >> 16), p[1] = static_cast<std::uint8_t>(c >> 8),
                p[2] = static_cast<std::uint8_t>(c);
            }
        }
    }
    WriteBytes(path, b);
}

constexpr std::uint32_t kMagenta = 0xFF00FF, kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;

class GdiDrawing : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    void SetUp() override {
        ASSERT_TRUE(renderer.Open(64, 48, Depth()));
    }
    void TearDown() override { renderer.Close(); }
    int Depth() const { return std::get<0>(GetParam()); }
    int FileBits() const { return std::get<1>(GetParam()); }
    // A 4 x 2 picture: key colour in the top-left corner and one more
    // corner, red and green elsewhere.
    PictureId KeyedPicture(bool key) {
        const fs::path path = folder / "picture.bmp";
        WriteBmp(path, {{kMagenta, kRed, kGreen, kMagenta}, {kRed, kRed, kGreen, kGreen}}, FileBits());
        std::string error;
        const PictureId id = renderer.LoadPicture(path.string(), key, error);
        EXPECT_NE(id, kNoPicture) << error;
        return id;
    }
    TempFolder temp{"gw_gdi"};
    const fs::path& folder = temp.path();
    GdiRenderer renderer;
};

TEST_P(GdiDrawing, KeyedPicturesLeaveTheirKeyColourOut) {
    const PictureId picture = KeyedPicture(true);
    EXPECT_EQ(renderer.SizeOf(picture).w, 4);
    EXPECT_EQ(renderer.SizeOf(picture).h, 2);
    renderer.FillRect(Box{0, 0, 64, 48}, kBlue);
    renderer.DrawPicture(picture, 10, 20, kScaleUnit);
    EXPECT_EQ(renderer.ReadPixel(10, 20), static_cast<std::int32_t>(kBlue));  // key: see-through
    EXPECT_EQ(renderer.ReadPixel(11, 20), static_cast<std::int32_t>(kRed));
    EXPECT_EQ(renderer.ReadPixel(12, 20), static_cast<std::int32_t>(kGreen));
    EXPECT_EQ(renderer.ReadPixel(13, 20), static_cast<std::int32_t>(kBlue));
    EXPECT_EQ(renderer.ReadPixel(10, 21), static_cast<std::int32_t>(kRed));
    EXPECT_EQ(renderer.ReadPixel(14, 20), static_cast<std::int32_t>(kBlue));  // beyond the picture
}

TEST_P(GdiDrawing, OpaquePicturesDrawEveryPixel) {
    const PictureId picture = KeyedPicture(false);
    renderer.FillRect(Box{0, 0, 64, 48}, kBlue);
    renderer.DrawPicture(picture, 0, 0, kScaleUnit);
    EXPECT_EQ(renderer.ReadPixel(0, 0), static_cast<std::int32_t>(kMagenta));
}

TEST_P(GdiDrawing, ScaledPicturesGrowAboutTheirCorner) {
    const PictureId picture = KeyedPicture(true);
    renderer.FillRect(Box{0, 0, 64, 48}, kBlue);
    renderer.DrawPicture(picture, 8, 8, kScaleUnit * 3);  // 12 x 6
    EXPECT_EQ(renderer.ReadPixel(8, 8), static_cast<std::int32_t>(kBlue));
    EXPECT_EQ(renderer.ReadPixel(10, 10), static_cast<std::int32_t>(kBlue));
    EXPECT_EQ(renderer.ReadPixel(11, 8), static_cast<std::int32_t>(kRed));
    EXPECT_EQ(renderer.ReadPixel(16, 13), static_cast<std::int32_t>(kGreen));
    EXPECT_EQ(renderer.ReadPixel(19, 13), static_cast<std::int32_t>(kGreen));
    EXPECT_EQ(renderer.ReadPixel(20, 13), static_cast<std::int32_t>(kBlue));
    EXPECT_EQ(renderer.ReadPixel(8, 14), static_cast<std::int32_t>(kBlue));
}

TEST_P(GdiDrawing, TheClipHoldsEveryDraw) {
    const PictureId picture = KeyedPicture(false);
    renderer.FillRect(Box{0, 0, 64, 48}, kBlue);
    renderer.SetClip(Box{0, 0, 11, 48});
    renderer.FillRect(Box{5, 5, 20, 20}, kGreen);
    renderer.DrawPicture(picture, 10, 30, kScaleUnit);
    EXPECT_EQ(renderer.ReadPixel(10, 5), static_cast<std::int32_t>(kGreen));
    EXPECT_EQ(renderer.ReadPixel(11, 5), static_cast<std::int32_t>(kBlue));
    EXPECT_EQ(renderer.ReadPixel(10, 30), static_cast<std::int32_t>(kMagenta));
    EXPECT_EQ(renderer.ReadPixel(11, 30), static_cast<std::int32_t>(kBlue));
    // Drawing outside the buffer is cut, not written past it.
    renderer.SetClip(Box{0, 0, 64, 48});
    renderer.DrawPicture(picture, 62, 47, kScaleUnit * 4);
    renderer.DrawPicture(picture, -3, -1, kScaleUnit);
    EXPECT_EQ(renderer.ReadPixel(0, 0), static_cast<std::int32_t>(kGreen));  // the picture's last pixel
    EXPECT_EQ(renderer.ReadPixel(1, 0), static_cast<std::int32_t>(kBlue));
}

TEST_P(GdiDrawing, TextStaysInsideItsMeasuredBox) {
    renderer.FillRect(Box{0, 0, 64, 48}, 0);
    const FontId font = renderer.SelectFont(FontSpec{"Arial", 20, false, false, false, false});
    ASSERT_NE(font, kNoFont);
    EXPECT_EQ(renderer.SelectFont(FontSpec{"Arial", 20, false, false, false, false}), font);
    const PictureSize size = renderer.MeasureText(font, "Wg");
    EXPECT_GT(size.w, 10);
    EXPECT_GE(size.h, 20);
    renderer.DrawText(font, "Wg", 5, 5, 0xFFFFFF);
    int inside = 0, outside = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool lit = renderer.ReadPixel(x, y) != 0;
            const bool in = x >= 5 && x < 5 + size.w && y >= 5 && y < 5 + size.h;
            (in ? inside : outside) += lit ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

TEST_P(GdiDrawing, UnreadablePicturesAreRefusedWithAReason) {
    const fs::path damaged = folder / "damaged.bmp";
    std::ofstream(damaged, std::ios::binary) << "BM this is not a bitmap";
    const fs::path empty = folder / "empty.bmp";
    std::ofstream(empty, std::ios::binary).flush();
    // A sound header that claims 100000 x 100000 pixels, and nothing after it.
    const fs::path huge = folder / "huge.bmp";
    {
        std::vector<std::uint8_t> header(54, 0);
        header[0] = 'B', header[1] = 'M', header[10] = 54, header[14] = 40;
        for (int at : {18, 22}) header[at] = 0xA0, header[at + 1] = 0x86, header[at + 2] = 0x01;  // 100000
        header[26] = 1, header[28] = 24;
        WriteBytes(huge, header);
    }
    for (const fs::path& path : {damaged, empty, huge, folder / "missing.bmp"}) {
        std::string error;
        EXPECT_EQ(renderer.LoadPicture(path.string(), true, error), kNoPicture) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(DepthsAndFiles, GdiDrawing,
                         ::testing::Combine(::testing::Values(16, 24, 32), ::testing::Values(8, 24)));

TEST(GdiRendererFrame, KeepsTheAspectWithBarsAroundIt) {
    const struct {
        int cw, ch;
        RECT expected;
    } cases[] = {
        {1024, 768, {0, 0, 1024, 768}},
        {2048, 1536, {0, 0, 2048, 1536}},
        {1920, 1080, {240, 0, 1680, 1080}},
        {1280, 1024, {0, 32, 1280, 992}},
        {800, 600, {0, 0, 800, 600}},
    };
    for (const auto& c : cases) {
        const RECT r = GdiRenderer::FrameRect(c.cw, c.ch, 1024, 768);
        EXPECT_EQ(r.left, c.expected.left) << c.cw << "x" << c.ch;
        EXPECT_EQ(r.top, c.expected.top) << c.cw << "x" << c.ch;
        EXPECT_EQ(r.right, c.expected.right) << c.cw << "x" << c.ch;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.cw << "x" << c.ch;
    }
}

// An 8-bit picture file of `w` x `h` with a grey palette: run-length coded
// with nothing but the end of the picture, or every row in full.
std::vector<std::uint8_t> GreyBmp(std::uint32_t w, std::uint32_t h, bool runLength) {
    const std::uint32_t offset = 14 + 40 + 256 * 4;
    const std::size_t pixels = runLength ? 2 : std::size_t{(w + 3) / 4 * 4} * h;
    std::vector<std::uint8_t> b(offset + pixels, 0);
    auto put = [&b](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, static_cast<std::uint32_t>(b.size()));
    put(10, offset);
    put(14, 40);
    put(18, w);
    put(22, h);
    b[26] = 1, b[28] = 8;
    put(30, runLength ? 1 : 0);
    for (std::size_t i = 0; i < 256; ++i) b[54 + i * 4] = b[55 + i * 4] = b[56 + i * 4] = static_cast<std::uint8_t>(i);
    if (runLength) b[offset + 1] = 1;  // the end of the picture
    return b;
}

// A picture is judged by the size it claims, compressed or not, and the
// pictures of a session by their pixels in all; a folder is no picture.
TEST(GdiRendererPictures, AreHeldToThePixelLimits) {
    TempFolder temp{"gw_gdi"};
    const fs::path& folder = temp.path();
    GdiRenderer renderer;
    ASSERT_TRUE(renderer.Open(64, 48, 16));
    std::string error;
    WriteBytes(folder / "claims.bmp", GreyBmp(8192, 8192, true));
    EXPECT_EQ(renderer.LoadPicture((folder / "claims.bmp").string(), true, error), kNoPicture);
    EXPECT_EQ(error, "claims 8192 x 8192 pixels, more than the 4194304 a picture may have");
    fs::create_directory(folder / "folder.bmp");
    EXPECT_EQ(renderer.LoadPicture((folder / "folder.bmp").string(), true, error), kNoPicture);
    EXPECT_EQ(error, "is not a file");

    WriteBytes(folder / "large.bmp", GreyBmp(2048, 2048, false));
    const int taken = static_cast<int>(kMaxPackPixels / (2048 * 2048));
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < taken; ++i) {
            ASSERT_NE(renderer.LoadPicture((folder / "large.bmp").string(), false, error), kNoPicture) << i << error;
        }
        EXPECT_EQ(renderer.LoadPicture((folder / "large.bmp").string(), false, error), kNoPicture);
        EXPECT_NE(error.find("in all"), std::string::npos) << error;
        renderer.Close();  // a new session starts afresh
        ASSERT_TRUE(renderer.Open(64, 48, 16));
    }
}

TEST(GdiRendererSession, OnlyTheSaversDepthsOpen) {
    GdiRenderer renderer;
    for (int bits : {16, 24, 32}) EXPECT_TRUE(renderer.Open(1024, 768, bits)) << bits;
    for (int bits : {0, 8, 15, 64}) EXPECT_FALSE(renderer.Open(1024, 768, bits)) << bits;
}

}  // namespace
}  // namespace gw
