#include "os/d3d8/ff_workers.h"

#include <cstdlib>

namespace ff {

namespace {

// Some tens of microseconds of polling on an idle processor. Each poll
// yields, so that on a busy one the other programs run instead.
constexpr u32 kPolls = 100;

// Polls done() kPolls times; true as soon as it holds.
template <class Done>
bool PollUntil(Done done) {
    for (u32 i = 0; i < kPolls; ++i) {
        if (done()) return true;
        std::this_thread::yield();
    }
    return false;
}

}  // namespace

u32 DefaultThreadCount() {
    if (const char* text = std::getenv("ORX_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && n >= 1 && n <= static_cast<long>(kMaxThreads)) return static_cast<u32>(n);
    }
    const u32 cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : (cores < kMaxThreads ? cores : kMaxThreads);
}

Workers::Workers(u32 count) {
    for (u32 i = 1; i < count && i < kMaxThreads; ++i) threads_.emplace_back([this] { Loop(); });
}

Workers::~Workers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        generation_.fetch_add(1, std::memory_order_release);
    }
    start_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void Workers::TakePieces() {
    for (u32 piece; (piece = next_.fetch_add(1, std::memory_order_relaxed)) < pieces_;) (*job_)(piece);
}

void Workers::Run(u32 pieces, const std::function<void(u32)>& job) {
    {
        // Under the lock, so that a thread about to sleep sees the new job.
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &job;
        pieces_ = pieces;
        next_.store(0, std::memory_order_relaxed);
        open_ = true;
        generation_.fetch_add(1, std::memory_order_release);
    }
    start_.notify_all();
    TakePieces();
    // Every piece is taken: close the job to latecomers and wait for the
    // threads still working on theirs.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = false;
    }
    if (PollUntil([this] { return inside_.load(std::memory_order_acquire) == 0; })) return;
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return inside_.load(std::memory_order_acquire) == 0; });
}

void Workers::Loop() {
    u64 seen = 0;
    for (;;) {
        if (!PollUntil([&] { return generation_.load(std::memory_order_acquire) != seen; })) {
            std::unique_lock<std::mutex> lock(mutex_);
            start_.wait(lock, [&] { return generation_.load(std::memory_order_acquire) != seen; });
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) return;
            seen = generation_.load(std::memory_order_relaxed);
            if (!open_) continue;
            inside_.fetch_add(1, std::memory_order_relaxed);
        }
        TakePieces();
        std::lock_guard<std::mutex> lock(mutex_);
        if (inside_.fetch_sub(1, std::memory_order_acq_rel) == 1) finished_.notify_one();
    }
}

}  // namespace ff
