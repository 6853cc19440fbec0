/*
 * Runs a player's calls on one worker thread, fed through a queue. Post counts a call in issued_,
 * Run carries it out and counts it in taken_, and Playing waits until the two agree. mutex_ guards
 * this shared state, but carry and watch run with it released, so a slow file does not block Post.
 */
#include "components/player_thread.h"

#include <utility>

namespace gw {

PlayerThread::PlayerThread(Work work) : work_(std::move(work)) {
    // Started in the body, when the other members are already built, since Run uses them at once.
    thread_ = std::thread([this] { Run(); });
}

PlayerThread::~PlayerThread() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    queued_.notify_all();
    thread_.join();
}

void PlayerThread::Post(Call call) {
    {
        std::lock_guard lock(mutex_);
        wanted_ = call.has_value();
        pending_.push_back(std::move(call));
        ++issued_;
    }
    queued_.notify_one();
}

bool PlayerThread::Playing(std::chrono::milliseconds settle) {
    std::unique_lock lock(mutex_);
    if (!wanted_) return false;
    if (!answered_.wait_for(lock, settle, [this] { return taken_ == issued_; })) return true;
    return playing_;
}

void PlayerThread::Over() {
    std::lock_guard lock(mutex_);
    playing_ = false;
}

void PlayerThread::Run() {
    if (work_.begin) work_.begin();
    std::unique_lock lock(mutex_);
    for (;;) {
        if (pending_.empty() && !quit_) {
            if (playing_ && work_.watch) {
                // False means `every` went by with no call and no quit, so it is time to ask
                // watch.
                if (!queued_.wait_for(lock, work_.every, [this] { return quit_ || !pending_.empty(); })) {
                    lock.unlock();
                    const bool still = work_.watch();
                    lock.lock();
                    // A call queued meanwhile is carried out next and
                    // decides for itself.
                    if (!still && pending_.empty()) playing_ = false;
                }
                continue;
            }
            queued_.wait(lock, [this] { return quit_ || !pending_.empty(); });
        }
        if (quit_) break;
        Call call = std::move(pending_.front());
        pending_.pop_front();
        lock.unlock();
        const bool started = work_.carry(call);
        lock.lock();
        // The result and the count change under one lock, so Playing never sees the new count with
        // the old result.
        playing_ = started;
        ++taken_;
        answered_.notify_all();
    }
    lock.unlock();
    if (work_.end) work_.end();
}

}  // namespace gw
