#include "engine/worker_pool.h"

#include <algorithm>

namespace engine {

unsigned worker_thread_count(unsigned requested) {
    if (requested == 0) requested = std::max(1u, std::thread::hardware_concurrency());
    return std::min(requested, kMaxWorkerThreads);
}

WorkerPool::WorkerPool(unsigned threads) {
    for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this, i] { work(i); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::take_tasks(uint32_t generation, const Task* task, int count, unsigned thread) {
    for (;;) {
        uint64_t ticket = ticket_.load();
        do {
            if (uint32_t(ticket >> 32) != generation || int(uint32_t(ticket)) >= count) return;
        } while (!ticket_.compare_exchange_weak(ticket, ticket + 1));
        (*task)(int(uint32_t(ticket)), thread);  // the run cannot end before this task
        if (completed_.fetch_add(1) + 1 == count) {
            std::lock_guard lock(mutex_);
            done_.notify_all();
        }
    }
}

void WorkerPool::work(unsigned thread) {
    uint32_t seen = 0;
    for (;;) {
        const Task* task = nullptr;
        int count = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
            task = task_;
            count = count_;
        }
        take_tasks(seen, task, count, thread);
    }
}

void WorkerPool::run(int count, const Task& task) {
    uint32_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        generation = ++generation_;
        task_ = &task;
        count_ = count;
        completed_.store(0);
        ticket_.store(uint64_t(generation) << 32);
    }
    wake_.notify_all();
    take_tasks(generation, &task, count, 0);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return completed_.load() == count; });
}

}  // namespace engine
