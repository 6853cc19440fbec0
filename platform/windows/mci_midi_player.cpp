// The MIDI player of the Windows back end: the system's MCI sequencer.
//
// Each file is opened as an element under one alias, played, watched with
// "status ... mode" and closed again. Without any MIDI output device the
// sequencer would report "playing" for ever, so then nothing is opened at
// all: the player stays silent and reports the file as playing until its
// own length (read from the file) has passed.
//
// Play and Stop hand their work to the player's own thread, which makes
// every MCI call (opening a sequencer takes its time), reads and checks
// the file, and looks at the sequencer's state ten times a second while a
// tune plays, so that the playlist finds it silent soon after its end. IsPlaying reads what it left behind and the clock.
#include "platform/windows/windows_platform.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "components/midi_player.h"
#include "components/player_thread.h"
#include "components/smf_info.h"
#include "components/whole_file.h"
#include "contract/platform.h"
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
    explicit MciMidiPlayer(PlatformClock& clock) : clock_(clock) {
        PlayerThread::Work work;
        // Below the user-interface thread: waking the player's thread never
        // holds it up.
        work.begin = [] { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); };
        work.carry = [this](const PlayerThread::Call& call) {
            Close();
            return call && Start(*call);
        };
        work.watch = [this] { return Sounding(); };
        work.every = std::chrono::milliseconds(100);
        work.end = [this] { Close(); };
        thread_.emplace(std::move(work));
    }
    ~MciMidiPlayer() override { thread_.reset(); }

    void Play(const std::string& path, std::int32_t /*from*/, std::int32_t /*repeat*/) override { thread_->Post(path); }

    void Stop() override { thread_->Post(std::nullopt); }

    bool IsPlaying() override {
        if (!thread_->Playing()) return false;
        if (silentUntil_ && static_cast<std::int32_t>(clock_.GetTickCount() - *silentUntil_) >= 0) {
            thread_->Over();
            return false;
        }
        return true;
    }

private:
    // ---- the player's thread ----------------------------------------------------------

    bool Start(const std::string& path) {
        // The saver's paths are this system's own.
        const std::string& file = path;
        if (midiOutGetNumDevs() == 0) return PlaySilently(path, file);
        // MCI parses the command: a path holding a quote cannot be named.
        if (file.find('"') != std::string::npos) return Refuse(path, "the path cannot be passed to the sequencer");
        const std::wstring open = L"open \"" + Widen(file) + L"\" type sequencer alias " + kAlias;
        if (MCIERROR e = mciSendStringW(open.c_str(), nullptr, 0, nullptr)) return Refuse(path, MciError(e));
        open_ = true;
        if (MCIERROR e = mciSendStringW((std::wstring(L"play ") + kAlias).c_str(), nullptr, 0, nullptr)) {
            Close();
            return Refuse(path, MciError(e));
        }
        return true;
    }

    // Ends whatever plays.
    void Close() {
        silentUntil_.reset();
        if (!open_) return;
        mciSendStringW((std::wstring(L"stop ") + kAlias).c_str(), nullptr, 0, nullptr);
        mciSendStringW((std::wstring(L"close ") + kAlias).c_str(), nullptr, 0, nullptr);
        open_ = false;
    }

    // Whether the tune still sounds; an ended one lets the device go. In
    // silence the clock decides, in IsPlaying.
    bool Sounding() {
        if (silentUntil_) return true;
        if (!open_) return false;
        wchar_t mode[64] = {};
        if (!mciSendStringW((std::wstring(L"status ") + kAlias + L" mode").c_str(), mode, 64, nullptr) &&
            (std::wstring(mode) == L"playing" || std::wstring(mode) == L"seeking")) {
            return true;
        }
        Close();  // ended, or stopped by the system
        return false;
    }

    bool PlaySilently(const std::string& path, const std::string& file) {
        std::vector<std::uint8_t> bytes;
        const FileRead read = ReadWholeFile(std::filesystem::path(Widen(file)), bytes, kMaxMidiFileBytes);
        if (!read) {
            return Refuse(path, read.status == FileRead::Status::NotOpened  ? "no such file"
                                : read.status == FileRead::Status::TooLarge ? "the file is too large for a MIDI file"
                                                                            : "the file " + read.Reason());
        }
        const SmfInfo info = ReadSmfInfo(bytes);
        if (!info.ok) return Refuse(path, info.error);
        if (!noDeviceReported_) {
            std::fprintf(stderr, "gravewaltz: no MIDI output device; the tunes pass in silence\n");
            noDeviceReported_ = true;
        }
        const double ms = std::min(info.seconds * 1000.0, 24.0 * 3600 * 1000);
        silentUntil_ = clock_.GetTickCount() + static_cast<std::uint32_t>(ms);
        return true;
    }

    // One line per faulty file, the first time it is met: the playlist
    // tries it again on every round.
    bool Refuse(const std::string& path, const std::string& why) {
        if (reported_.insert(path).second)
            std::fprintf(stderr, "gravewaltz: cannot play %s: %s\n", path.c_str(), why.c_str());
        return false;
    }

    PlatformClock& clock_;
    // The player's thread only, but for silentUntil_: written while a call
    // is carried out, read by IsPlaying only when none is.
    bool open_ = false;
    bool noDeviceReported_ = false;
    std::set<std::string> reported_;
    std::optional<std::uint32_t> silentUntil_;
    // Last: the thread goes first, while all it uses is still there.
    std::optional<PlayerThread> thread_;
};

}  // namespace

std::unique_ptr<MidiPlayer> CreateMciMidiPlayer(PlatformClock& clock) { return std::make_unique<MciMidiPlayer>(clock); }

}  // namespace gw
