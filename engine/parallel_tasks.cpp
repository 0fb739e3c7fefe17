#include "engine/parallel_tasks.h"

#include <algorithm>

#include "engine/worker_pool.h"

namespace engine {

void ParallelTasks::run(std::size_t count, const std::function<void(std::size_t)>& task) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) task(i);
    };
    WorkGroup helpers;
    const std::size_t wanted = std::min<std::size_t>(threads_, count);
    for (std::size_t i = 1; i < wanted; ++i) helpers.offer(work);
    work();
    // Every task is claimed: a helper not yet started has nothing left to do.
    helpers.withdraw();
    peak_threads_ = std::max(peak_threads_, helpers.peak_on_workers() + 1);
}

}  // namespace engine
