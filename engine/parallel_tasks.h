// Numbered tasks of one parallel step, shared between the calling thread and the workers of the
// pool: run() hands them out and returns when all are done. However many workers join, each
// task runs once; with none, the calling thread runs them all.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace engine {

class ParallelTasks {
public:
    // `threads` counts the calling thread: 1 runs every task on the caller.
    explicit ParallelTasks(unsigned threads) : threads_(threads < 1 ? 1 : threads) {}
    ParallelTasks(const ParallelTasks&) = delete;
    ParallelTasks& operator=(const ParallelTasks&) = delete;

    unsigned threads() const { return threads_; }
    // Runs task(0) .. task(count - 1) on the calling thread and on the workers free to help.
    void run(std::size_t count, const std::function<void(std::size_t)>& task);
    // The most threads that worked on one step so far, the calling thread included.
    unsigned peak_threads() const { return peak_threads_; }

private:
    unsigned threads_;
    unsigned peak_threads_ = 1;
};

}  // namespace engine
