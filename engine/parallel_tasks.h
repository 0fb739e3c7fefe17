// A few threads kept for a series of short parallel steps, so that no step pays for starting
// threads: run() hands out the numbered tasks of one step and returns when all are done.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class ParallelTasks {
public:
    // `threads` counts the calling thread: 1 runs every task on the caller.
    explicit ParallelTasks(unsigned threads);
    ParallelTasks(const ParallelTasks&) = delete;
    ParallelTasks& operator=(const ParallelTasks&) = delete;
    ~ParallelTasks();

    unsigned threads() const { return unsigned(helpers_.size()) + 1; }
    // Runs task(0) .. task(count - 1) on the helpers and the calling thread.
    void run(std::size_t count, const std::function<void(std::size_t)>& task);

private:
    void help();
    void work(const std::function<void(std::size_t)>& task, std::size_t count);

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(std::size_t)>* task_ = nullptr;
    std::size_t count_ = 0;
    uint64_t step_ = 0;    // counts the steps run, so a helper joins each one once
    unsigned active_ = 0;  // helpers inside the current step
    bool stopping_ = false;
    std::atomic<std::size_t> next_{0};
    std::vector<std::thread> helpers_;
};

}  // namespace engine
