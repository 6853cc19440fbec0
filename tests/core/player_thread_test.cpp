// The thread of a MIDI player: calls carried out in order, the outcome
// after each, a tune found over by the watch, a slow start, the last words.
#include "components/player_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace gw {
namespace {

using namespace std::chrono_literals;

// Records what the thread carries out; a path starting with "bad" does
// not start.
struct Recorder {
    // Guards carried, because carry runs on the player's own thread; the test reads the list
    // without the lock only once the PlayerThread object is gone.
    std::mutex mutex;
    std::vector<std::string> carried;  // "stop" for a Stop
    std::atomic<int> watches{0};
    std::atomic<bool> ended{false};

    // The callbacks hold a pointer to this recorder, so it has to be declared before the
    // PlayerThread and outlive it.
    PlayerThread::Work Work() {
        PlayerThread::Work w;
        w.carry = [this](const PlayerThread::Call& call) {
            std::lock_guard lock(mutex);
            carried.push_back(call ? *call : "stop");
            // A Stop returns false before the text is looked at, so an empty call is never
            // dereferenced here.
            return call && call->rfind("bad", 0) != 0;
        };
        w.end = [this] { ended = true; };
        return w;
    }
};

TEST(PlayerThread, CarriesCallsOutInOrderAndTellsTheOutcome) {
    Recorder r;
    {
        PlayerThread thread(r.Work());
        EXPECT_FALSE(thread.Playing()) << "before any call";
        const struct {
            std::vector<std::string> calls;  // "" a Stop
            bool playing;
        } steps[] = {
            {{"a.mid"}, true}, {{"a.mid", ""}, false}, {{"b.mid", "bad.mid"}, false}, {{"bad.mid", "c.mid"}, true},
            {{"", ""}, false},
        };
        // One thread serves all the steps, so the expected list further down is the steps' calls
        // joined in order, with d.mid added; Over() leaves no entry in it.
        for (const auto& step : steps) {
            for (const std::string& c : step.calls) thread.Post(c.empty() ? PlayerThread::Call() : c);
            // Read straight after Post, so Playing() has to answer for the last call posted and
            // not an earlier one: b.mid then bad.mid gives false.
            EXPECT_EQ(thread.Playing(), step.playing) << step.calls.back();
        }
        thread.Post(std::string("d.mid"));
        EXPECT_TRUE(thread.Playing());
        thread.Over();
        EXPECT_FALSE(thread.Playing()) << "found over by the caller";
    }
    EXPECT_TRUE(r.ended) << "the last words run when the thread goes";
    const std::vector<std::string> expected = {"a.mid",   "a.mid", "stop", "b.mid", "bad.mid",
                                               "bad.mid", "c.mid", "stop", "stop",  "d.mid"};
    EXPECT_EQ(r.carried, expected);
}

TEST(PlayerThread, TheWatchFindsTheTuneOver) {
    Recorder r;
    PlayerThread::Work w = r.Work();
    w.every = 1ms;
    w.watch = [&r] { return ++r.watches < 3; };  // over at the third look
    PlayerThread thread(std::move(w));
    thread.Post(std::string("a.mid"));
    // The ten second limit turns a tune that is never found over into a failed check instead of an
    // endless loop.
    const auto start = std::chrono::steady_clock::now();
    while (thread.Playing() && std::chrono::steady_clock::now() - start < 10s) std::this_thread::yield();
    EXPECT_FALSE(thread.Playing());
    EXPECT_EQ(r.watches, 3) << "no more looks once it is over";
}

TEST(PlayerThread, ASlowStartReadsAsPlayingUntilItIsDone) {
    std::mutex gate;
    // Held from before the thread starts, so carry blocks on its first call until the unlock
    // below.
    std::unique_lock closed(gate);
    PlayerThread::Work w;
    w.carry = [&gate](const PlayerThread::Call& call) {
        std::lock_guard wait(gate);
        return call && *call == "good.mid";
    };
    PlayerThread thread(std::move(w));
    thread.Post(std::string("bad.mid"));
    EXPECT_TRUE(thread.Playing(10ms)) << "still starting";
    closed.unlock();
    EXPECT_FALSE(thread.Playing()) << "once tried";
}

}  // namespace
}  // namespace gw
