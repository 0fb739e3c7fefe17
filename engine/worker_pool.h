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
    using Task = std::function<void(int index, unsigned thread)>;
    void run(int count, const Task& task);

private:
    void work(unsigned thread);
    void take_tasks(unsigned thread);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const Task* task_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0};
    unsigned generation_ = 0;
    unsigned busy_ = 0;
    bool stopping_ = false;
};

}  // namespace engine
