// A few worker threads that share out numbered tasks with the calling thread. The job uses them
// to link and colour the lines of a batch; reading and writing stay on the calling thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

inline constexpr unsigned kMaxWorkerThreads = 8;

// Threads to use when the caller asks for `requested` (0: one per processor, at most
// kMaxWorkerThreads); 1 means the calling thread alone.
unsigned worker_thread_count(unsigned requested);

struct WorkerPool {
    explicit WorkerPool(unsigned threads);  // threads - 1 workers; the caller is the last one
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned threads() const { return static_cast<unsigned>(workers_.size()) + 1; }

    // Runs task(0, t) .. task(count - 1, t), spread over the workers and the caller, where t
    // (below threads()) names the thread that runs the task; returns when all have finished.
    // A worker that is slow to wake (a busy machine) is not waited for: the others and the
    // caller take its share.
    using Task = std::function<void(int index, unsigned thread)>;
    void run(int count, const Task& task);

private:
    void work(unsigned thread);
    void take_tasks(uint32_t generation, const Task* task, int count, unsigned thread);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    // The current run, under the mutex.
    const Task* task_ = nullptr;
    int count_ = 0;
    uint32_t generation_ = 0;
    bool stopping_ = false;
    // Run generation in the high half, next task index in the low half: a worker still holding
    // an earlier run can take no task of a later one.
    std::atomic<uint64_t> ticket_{0};
    std::atomic<int> completed_{0};
};

}  // namespace engine
