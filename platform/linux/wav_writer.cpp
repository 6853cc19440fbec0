// The Linux player's WAV file output. See wav_writer.h.

#include "platform/linux/wav_writer.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/linux/audio_format.h"

namespace gw {

namespace {

using Clock = std::chrono::steady_clock;

void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

}  // namespace

std::unique_ptr<WavWriter> WavWriter::Open(const std::string& path, Source source, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write the audio file " + path + " (" + std::strerror(errno) + ")";
        return nullptr;
    }
    std::unique_ptr<WavWriter> w(new WavWriter(f, std::move(source)));
    if (!w->WriteHeader()) {
        error = "cannot write the audio file " + path + " (" + std::strerror(errno) + ")";
        return nullptr;
    }
    w->thread_ = std::thread([raw = w.get()] { raw->Run(); });
    return w;
}

WavWriter::~WavWriter() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    WriteHeader();
    std::fclose(file_);
}

// Writes the 44-byte header for the data written so far and returns to
// the end of the file.
bool WavWriter::WriteHeader() {
    std::uint8_t h[44];
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 36 + dataBytes_);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);  // PCM
    Put16(h + 22, kChannels);
    Put32(h + 24, kSampleRate);
    Put32(h + 28, kSampleRate * kChannels * 2);
    Put16(h + 32, kChannels * 2);
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes_);
    bool ok = std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, sizeof h, 1, file_) == 1;
    ok = std::fseek(file_, 0, SEEK_END) == 0 && ok;
    return std::fflush(file_) == 0 && ok;
}

void WavWriter::Run() {
    std::vector<std::int16_t> block(std::size_t(kBlockFrames) * kChannels);
    auto start = Clock::now();
    std::uint64_t frames = 0;
    bool failed = false;
    for (;;) {
        auto due = start + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(double(frames) / kSampleRate));
        {
            std::unique_lock lock(mutex_);
            if (wake_.wait_until(lock, due, [this] { return quit_; })) return;
        }
        // After a long stall (a stopped process) carry on from now
        // rather than render the missed time in one burst.
        if (Clock::now() - due > std::chrono::seconds(1)) {
            start = Clock::now();
            frames = 0;
        }
        source_(block.data(), kBlockFrames);
        frames += kBlockFrames;
        if (failed) continue;
        std::size_t bytes = block.size() * sizeof(std::int16_t);
        // Data first, then the sizes: if the program ends in between,
        // the header is one block short, which is still a valid file.
        if (std::fwrite(block.data(), bytes, 1, file_) != 1 || (dataBytes_ += std::uint32_t(bytes), !WriteHeader())) {
            std::fprintf(stderr, "gravewaltz: the audio file cannot be written any more (%s)\n", std::strerror(errno));
            std::fflush(stderr);
            failed = true;
        }
        if (dataBytes_ > 0xFFFF0000u - bytes) failed = true;  // a WAV file ends at 4 GB
    }
}

}  // namespace gw
