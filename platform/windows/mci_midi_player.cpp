// The MIDI player of the Windows back end: the system's MCI sequencer.
//
// Each file is opened as an element under one alias, played, polled with
// "status ... mode" and closed again. Without any MIDI output device the
// sequencer would report "playing" for ever, so then nothing is opened at
// all: the player stays silent and reports the file as playing until its
// own length (read from the file) has passed.
#include "platform/windows/windows_platform.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "components/midi_player.h"
#include "components/smf_info.h"
#include "components/whole_file.h"
#include "platform/platform.h"
#include "platform/windows/win_text.h"

namespace gw {

namespace {

constexpr wchar_t kAlias[] = L"gravewaltz_tune";

std::string MciError(MCIERROR code) {
    wchar_t text[256] = {};
    if (!mciGetErrorStringW(code, text, 256)) return "MCI error " + std::to_string(code);
    return Narrow(text);
}

class MciMidiPlayer : public MidiPlayer {
public:
    explicit MciMidiPlayer(Platform& platform) : platform_(platform) {}
    ~MciMidiPlayer() override { Stop(); }

    void Play(const std::string& path, std::int32_t /*from*/, std::int32_t /*repeat*/) override {
        Stop();
        const std::string file = platform_.ResolvePath(path);
        if (midiOutGetNumDevs() == 0) {
            PlaySilently(path, file);
            return;
        }
        // MCI parses the command: a path holding a quote cannot be named.
        if (file.find('"') != std::string::npos) {
            Report(path, "the path cannot be passed to the sequencer");
            return;
        }
        const std::wstring open = L"open \"" + Widen(file) + L"\" type sequencer alias " + kAlias;
        if (MCIERROR e = mciSendStringW(open.c_str(), nullptr, 0, nullptr)) {
            Report(path, MciError(e));
            return;
        }
        open_ = true;
        if (MCIERROR e = mciSendStringW((std::wstring(L"play ") + kAlias).c_str(), nullptr, 0, nullptr)) {
            Report(path, MciError(e));
            Stop();
        }
    }

    void Stop() override {
        silentUntil_.reset();
        if (!open_) return;
        mciSendStringW((std::wstring(L"stop ") + kAlias).c_str(), nullptr, 0, nullptr);
        mciSendStringW((std::wstring(L"close ") + kAlias).c_str(), nullptr, 0, nullptr);
        open_ = false;
    }

    bool IsPlaying() override {
        if (silentUntil_) {
            if (static_cast<std::int32_t>(platform_.GetTickCount() - *silentUntil_) < 0) return true;
            silentUntil_.reset();
            return false;
        }
        if (!open_) return false;
        wchar_t mode[64] = {};
        if (mciSendStringW((std::wstring(L"status ") + kAlias + L" mode").c_str(), mode, 64, nullptr)) return false;
        if (std::wstring(mode) == L"playing" || std::wstring(mode) == L"seeking") return true;
        // Ended (or stopped by the system): let the device go.
        Stop();
        return false;
    }

private:
    void PlaySilently(const std::string& path, const std::string& file) {
        constexpr std::size_t kMaxBytes = 16u << 20;
        std::vector<std::uint8_t> bytes;
        const FileRead read = ReadWholeFile(std::filesystem::path(Widen(file)), bytes, kMaxBytes);
        if (!read) {
            Report(path, read.status == FileRead::Status::NotOpened ? "no such file"
                         : read.status == FileRead::Status::TooLarge ? "the file is too large for a MIDI file"
                                                                      : "the file " + read.Reason());
            return;
        }
        const SmfInfo info = ReadSmfInfo(bytes);
        if (!info.ok) {
            Report(path, info.error);
            return;
        }
        if (!noDeviceReported_) {
            std::fprintf(stderr, "gravewaltz: no MIDI output device; the tunes pass in silence\n");
            noDeviceReported_ = true;
        }
        const double ms = std::min(info.seconds * 1000.0, 24.0 * 3600 * 1000);
        silentUntil_ = platform_.GetTickCount() + static_cast<std::uint32_t>(ms);
    }

    void Report(const std::string& path, const std::string& why) {
        std::fprintf(stderr, "gravewaltz: cannot play %s: %s\n", path.c_str(), why.c_str());
    }

    Platform& platform_;
    bool open_ = false;
    bool noDeviceReported_ = false;
    std::optional<std::uint32_t> silentUntil_;
};

}  // namespace

std::unique_ptr<MidiPlayer> CreateMciMidiPlayer(Platform& platform) { return std::make_unique<MciMidiPlayer>(platform); }

}  // namespace gw
