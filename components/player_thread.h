// The thread of a MIDI player. Play and Stop hand their work to it and
// return at once, so that reading a file and starting or stopping the sound
// never holds up the user-interface thread; the thread carries the calls
// out one after the other, in the order they were made.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace gw {

class PlayerThread {
public:
    // A Play (the path of the file) or a Stop (none).
    using Call = std::optional<std::string>;

    struct Work {
        // Runs first on the thread (to set its priority, say). May be empty.
        std::function<void()> begin;
        // Carries one call out: ends whatever plays and, for a Play, starts
        // the file. True when a tune now plays.
        std::function<bool(const Call&)> carry;
        // Run every `every` while a tune plays: false once it is over. May
        // be empty, when whoever asks finds the end (see Over).
        std::function<bool()> watch;
        std::chrono::milliseconds every{250};
        // Runs last on the thread, when the player goes: nothing more is heard.
        std::function<void()> end;
    };

    explicit PlayerThread(Work work);
    // Ends the thread once the call it carries out is done; calls still
    // queued are dropped.
    ~PlayerThread();
    PlayerThread(const PlayerThread&) = delete;
    PlayerThread& operator=(const PlayerThread&) = delete;

    // Queues a call. Only one thread (the user interface) makes calls.
    void Post(Call call);

    // Whether a tune plays, as far as the calls tell: false after a Stop
    // and once the tune was found over; after a Play, it first waits until
    // the thread has tried the file (a millisecond or two), so that a file
    // that cannot be played reads false at once. When the thread takes
    // longer than `settle` (a slow disk), true: the tune is still starting.
    // While it reads true no call is being carried out, so the caller may
    // read what the last one left behind.
    bool Playing(std::chrono::milliseconds settle = std::chrono::seconds(2));

    // The caller found the tune over (by its clock, say).
    void Over();

private:
    void Run();

    Work work_;
    std::mutex mutex_;
    std::condition_variable queued_;    // a call is queued, or quit_
    std::condition_variable answered_;  // taken_ moved on
    std::deque<Call> pending_;
    std::uint64_t issued_ = 0;  // calls queued so far
    std::uint64_t taken_ = 0;   // calls carried out
    bool quit_ = false;
    bool wanted_ = false;   // the last call was a Play
    bool playing_ = false;  // the last call carried out started a tune, not yet over
    std::thread thread_;
};

}  // namespace gw
