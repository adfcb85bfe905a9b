// Spreading independent pieces of one generator's work over the machine's cores.
//
//   parallel_for(838, [&](int i) { return frame_write(i); });
//
// Calls `work(i)` once for every i in [0, count), from up to hardware_concurrency() threads
// (taking indices in order from a shared counter), and returns true when every call returned
// true. Each call must depend only on its index (and on data that no call changes), so the
// result does not depend on the thread count or the order. After a call fails no new indices
// are started. Call it from one thread at a time.
#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

inline bool parallel_for(int count, const std::function<bool(int)>& work) {
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    auto worker = [&] {
        for (int i = next++; i < count && ok; i = next++)
            if (!work(i)) ok = false;
    };
    const int threads = std::max(1, std::min<int>(count, int(std::thread::hardware_concurrency())));
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (auto& thread : pool) thread.join();
    return ok;
}
