#pragma once
// A pool of drawing threads: the caller and count - 1 threads share the
// pieces of one job, each piece taken by whichever thread comes first.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/types.h"

namespace ff {

constexpr u32 kMaxThreads = 64;

// ORX_THREADS when it holds a number from 1 to kMaxThreads, else the
// processor count.
u32 DefaultThreadCount();

// Pieces are handed out one at a time, so that a thread the system keeps
// waiting holds up one piece, not a fixed share. Jobs of one frame follow
// each other closely, so a waiting thread polls a little while before it
// sleeps: waking a sleeping thread costs more than a short job.
class Workers {
public:
    explicit Workers(u32 count);  // count >= 1
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    u32 Count() const { return static_cast<u32>(threads_.size()) + 1; }

    // Runs job(piece) once for each piece 0 .. pieces - 1, on the calling
    // thread and the others, and returns when every one has finished.
    void Run(u32 pieces, const std::function<void(u32)>& job);

private:
    void Loop();
    void TakePieces();

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable start_, finished_;
    // The current job; threads join it while it is open.
    const std::function<void(u32)>* job_ = nullptr;
    u32 pieces_ = 0;
    std::atomic<u32> next_{0};  // the next piece to take
    bool open_ = false;
    std::atomic<u32> inside_{0};  // threads in the job besides the caller
    std::atomic<u64> generation_{0};
    bool stop_ = false;
};

}  // namespace ff
