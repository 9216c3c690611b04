#pragma once
// A pool of drawing threads: the caller and count - 1 threads run one job
// together, each with its own index.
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

// Jobs of one frame follow each other closely, so a thread waiting for
// the next job or for the others to finish polls a little while before it
// sleeps: waking a sleeping thread costs more than a short job.
class Workers {
public:
    explicit Workers(u32 count);  // count >= 1
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    u32 Count() const { return static_cast<u32>(threads_.size()) + 1; }

    // Runs job(k) for k = 0 .. Count() - 1, k = 0 on the calling thread, and
    // returns when every one has finished.
    void Run(const std::function<void(u32)>& job);

private:
    void Loop(u32 index);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable start_, finished_;
    const std::function<void(u32)>* job_ = nullptr;
    std::atomic<u64> generation_{0};
    std::atomic<u32> running_{0};
    bool stop_ = false;  // under mutex_
};

}  // namespace ff
