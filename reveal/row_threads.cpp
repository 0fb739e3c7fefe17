#include "reveal/row_threads.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace reveal {

void for_row_bands(int rows, int band, unsigned threads,
                   const std::function<void(int, int)>& work) {
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
    const int bands = (rows + band - 1) / band;
    threads = std::min(threads, unsigned(std::max(bands, 1)));
    std::atomic<int> next{0};
    const auto worker = [&] {
        for (int b = next++; b < bands; b = next++) work(b * band, std::min(rows, (b + 1) * band));
    };
#ifndef TERVIX_NO_THREADS  // a build without threads (WebAssembly) does every band itself
    std::vector<std::jthread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
#endif
    worker();
}

}  // namespace reveal
