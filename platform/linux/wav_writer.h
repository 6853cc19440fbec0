// The Linux player's file output: renders the music in real time into a
// 16-bit stereo WAV file (audio_format.h), pulling block after block from
// its source on a clock-paced thread of its own. The header's sizes are
// brought up to date after every block, so the file stays valid however
// the program ends.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace gw {

class WavWriter {
public:
    // Fills `frames` interleaved stereo frames; called from the writer's thread.
    using Source = std::function<void(std::int16_t* out, int frames)>;

    // Creates the file and starts writing; null with `error` set when the
    // file cannot be written.
    static std::unique_ptr<WavWriter> Open(const std::string& path, Source source, std::string& error);
    // Stops the thread and writes the final header.
    ~WavWriter();

    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

private:
    WavWriter(std::FILE* f, Source source) : file_(f), source_(std::move(source)) {}

    bool WriteHeader();
    void Run();

    std::FILE* file_;
    Source source_;
    std::uint32_t dataBytes_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
};

}  // namespace gw
