#include "os/d3d8/ff_workers.h"

#include <cstdlib>

namespace ff {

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
    for (u32 i = 1; i < count && i < kMaxThreads; ++i) threads_.emplace_back([this, i] { Loop(i); });
}

Workers::~Workers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    start_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void Workers::Run(const std::function<void(u32)>& job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &job;
        running_ = static_cast<u32>(threads_.size());
        ++generation_;
    }
    start_.notify_all();
    job(0);
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return running_ == 0; });
    job_ = nullptr;
}

void Workers::Loop(u32 index) {
    u64 seen = 0;
    for (;;) {
        const std::function<void(u32)>* job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            start_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            job = job_;
        }
        (*job)(index);
        std::lock_guard<std::mutex> lock(mutex_);
        if (--running_ == 0) finished_.notify_one();
    }
}

}  // namespace ff
