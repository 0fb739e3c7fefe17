#include "engine/parallel_tasks.h"

namespace engine {

ParallelTasks::ParallelTasks(unsigned threads) {
    for (unsigned i = 1; i < threads; ++i) helpers_.emplace_back([this] { help(); });
}

ParallelTasks::~ParallelTasks() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
}

void ParallelTasks::work(const std::function<void(std::size_t)>& task, std::size_t count) {
    for (std::size_t i; (i = next_.fetch_add(1)) < count;) task(i);
}

void ParallelTasks::run(std::size_t count, const std::function<void(std::size_t)>& task) {
    {
        const std::lock_guard lock(mutex_);
        task_ = &task;
        count_ = count;
        next_ = 0;
        ++step_;
    }
    wake_.notify_all();
    work(task, count);
    // A helper still inside this step may hold the task: wait until every one has left it.
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return active_ == 0; });
    task_ = nullptr;
}

void ParallelTasks::help() {
    uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || (step_ != seen && task_ != nullptr); });
        if (stopping_) return;
        seen = step_;
        const auto* task = task_;
        const std::size_t count = count_;
        ++active_;
        lock.unlock();
        work(*task, count);
        lock.lock();
        if (--active_ == 0) done_.notify_all();
    }
}

}  // namespace engine
