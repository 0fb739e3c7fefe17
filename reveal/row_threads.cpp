#include "reveal/row_threads.h"

#include <algorithm>
#include <atomic>

#include "engine/worker_pool.h"

namespace reveal {

void for_row_bands(int rows, int band, unsigned threads,
                   const std::function<void(int, int)>& work) {
    if (threads == 0) threads = std::clamp(engine::thread_budget(), 1u, kMaxThreads);
    const int bands = (rows + band - 1) / band;
    threads = std::min(threads, unsigned(std::max(bands, 1)));
    std::atomic<int> next{0};
    const auto worker = [&] {
        for (int b = next++; b < bands; b = next++) work(b * band, std::min(rows, (b + 1) * band));
    };
    // The other threads' shares go to the engine's pool; whatever its workers do not take, the
    // calling thread does.
    engine::WorkGroup helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.offer(worker);
    worker();
    helpers.withdraw();
}

}  // namespace reveal
