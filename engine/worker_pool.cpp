// The worker pool. One lock guards the queue of offered jobs and the counts of every group:
// jobs are coarse (a frame, a step of a decoder, a strip, a thread's share of the line loop), so
// it is taken a few times per job and never while a job runs. Workers, once started, stay for
// the life of the process (the pool is never destroyed, so a worker still waiting when the
// program ends touches nothing that went away) unless set_thread_budget ends them.
//
// The system's calls for threads and processors live in this file alone: a build without
// threads (TERVIX_NO_THREADS) compiles none of them and never starts a thread.
#include "engine/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#ifndef TERVIX_NO_THREADS
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#endif

namespace engine {

struct PoolAccess {
    static std::size_t& offered(WorkGroup& g) { return g.offered_; }
    static std::size_t& under_way(WorkGroup& g) { return g.under_way_; }
    static unsigned& on_workers_now(WorkGroup& g) { return g.on_workers_now_; }
    static unsigned& peak_on_workers(WorkGroup& g) { return g.peak_on_workers_; }
    static std::condition_variable& ended(WorkGroup& g) { return g.ended_; }
};

namespace {

using G = PoolAccess;

struct Job {
    WorkGroup* group = nullptr;
    std::function<void()> run;
};

struct Pool {
    std::mutex mutex;
    std::condition_variable wake;  // a job was offered, or workers must end
    std::condition_variable gone;  // a worker ended
    std::deque<Job> queue;
    unsigned budget = 0;   // 0: not yet measured
    unsigned workers = 0;  // started and not ended
    unsigned idle = 0;     // waiting for a job
    unsigned ending = 0;   // workers asked to end
    unsigned failing_starts = 0;
};

Pool& pool() {
    static Pool* const shared = new Pool();  // never destroyed: see the top of the file
    return *shared;
}

// Takes a start out of those the tests made fail. Locked.
bool start_refused(Pool& p) {
    if (p.failing_starts == 0) return false;
    --p.failing_starts;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Processors

#ifndef TERVIX_NO_THREADS

// The CPU quota of the control group at `dir` and of its parents; 0 when none is set.
unsigned cgroup_quota(std::string dir) {
    unsigned quota = 0;
    for (;;) {
        if (std::FILE* file = std::fopen((dir + "/cpu.max").c_str(), "re")) {
            char text[64] = {};
            const std::size_t length = std::fread(text, 1, sizeof text - 1, file);
            std::fclose(file);
            if (const unsigned processors = cpu_quota_processors({text, length}); processors > 0)
                quota = quota == 0 ? processors : std::min(quota, processors);
        }
        const std::size_t slash = dir.find_last_of('/');
        if (slash == std::string::npos || dir.size() <= std::strlen("/sys/fs/cgroup")) break;
        dir.resize(slash);
    }
    return quota;
}

// The process's control group (version 2: the line "0::/path").
unsigned own_cgroup_quota() {
    std::FILE* file = std::fopen("/proc/self/cgroup", "re");
    if (!file) return 0;
    char line[4096];
    std::string path;
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, "0::", 3) != 0) continue;
        path = line + 3;
        while (!path.empty() && (path.back() == '\n' || path.back() == '/')) path.pop_back();
    }
    std::fclose(file);
    return cgroup_quota("/sys/fs/cgroup" + path);
}

unsigned measure_processors() {
    unsigned processors = 0;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) processors = unsigned(CPU_COUNT(&set));
    if (processors == 0) processors = unsigned(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    if (const unsigned quota = own_cgroup_quota(); quota > 0)
        processors = std::min(processors, quota);
    return std::max(processors, 1u);
}

#else

unsigned measure_processors() { return 1; }

#endif

// ---------------------------------------------------------------------------------------------
// Workers

void run_worker(Pool& p) {
    std::unique_lock lock(p.mutex);
    for (;;) {
        if (p.queue.empty()) {
            ++p.idle;
            p.wake.wait(lock, [&] { return !p.queue.empty() || p.ending > 0; });
            --p.idle;
            if (p.queue.empty()) {  // asked to end
                --p.ending;
                break;
            }
        }
        Job job = std::move(p.queue.front());
        p.queue.pop_front();
        WorkGroup& group = *job.group;
        --G::offered(group);
        ++G::under_way(group);
        G::peak_on_workers(group) = std::max(G::peak_on_workers(group), ++G::on_workers_now(group));
        lock.unlock();
        job.run();
        job.run = nullptr;  // what the job holds goes before its group hears that it ended
        lock.lock();
        --G::on_workers_now(group);
        --G::under_way(group);
        G::ended(group).notify_all();  // under the lock: the group cannot go before this returns
    }
    --p.workers;
    p.gone.notify_all();
}

#ifndef TERVIX_NO_THREADS
void* start_worker(void*) {
    run_worker(pool());
    return nullptr;
}

// Starts a thread running `start(argument)`, detached or not; false when the system refuses.
bool start_thread(void* (*start)(void*), void* argument, bool detached, pthread_t* handle) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    if (detached) pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, start, argument) == 0;
    pthread_attr_destroy(&attributes);
    if (started && handle) *handle = thread;
    return started;
}
#endif

// Wakes an idle worker for a job just offered, and starts one more when the jobs waiting
// outnumber the idle workers and the budget allows. Locked.
void add_worker_if_needed(Pool& p) {
    if (p.budget == 0) p.budget = processor_budget();
    p.wake.notify_one();
    if (p.queue.size() + p.ending <= p.idle || p.workers >= p.budget) return;
#ifndef TERVIX_NO_THREADS
    if (!start_refused(p) && start_thread(start_worker, nullptr, true, nullptr)) ++p.workers;
#endif
}

// Removes one untaken job of `group` from the queue. Locked.
bool take_back_one(Pool& p, WorkGroup& group, std::function<void()>& job) {
    for (auto it = p.queue.begin(); it != p.queue.end(); ++it) {
        if (it->group != &group) continue;
        job = std::move(it->run);
        p.queue.erase(it);
        --G::offered(group);
        return true;
    }
    return false;
}

}  // namespace

unsigned cpu_quota_processors(std::string_view cpu_max) {
    // "max PERIOD" or "QUOTA PERIOD", in microseconds.
    const std::string text(cpu_max);
    unsigned long long quota = 0, period = 0;
    if (std::sscanf(text.c_str(), "%llu %llu", &quota, &period) != 2 || quota == 0 || period == 0)
        return 0;
    return unsigned(std::min<unsigned long long>((quota + period - 1) / period, 1u << 16));
}

unsigned processor_budget() {
    static const unsigned processors = measure_processors();
    return processors;
}

unsigned thread_budget() {
    Pool& p = pool();
    const std::lock_guard lock(p.mutex);
    if (p.budget == 0) p.budget = processor_budget();
    return p.budget;
}

void set_thread_budget(unsigned workers) {
    Pool& p = pool();
    std::unique_lock lock(p.mutex);
    p.budget = workers == 0 ? processor_budget() : workers;
    p.ending = p.workers;
    p.wake.notify_all();
    p.gone.wait(lock, [&] { return p.workers == 0; });
    p.ending = 0;
}

void fail_thread_starts(unsigned count) {
    Pool& p = pool();
    const std::lock_guard lock(p.mutex);
    p.failing_starts = count;
}

unsigned pool_worker_count() {
    Pool& p = pool();
    const std::lock_guard lock(p.mutex);
    return p.workers;
}

// ---------------------------------------------------------------------------------------------
// Work groups

WorkGroup::~WorkGroup() { withdraw(); }

void WorkGroup::offer(std::function<void()> job) {
    Pool& p = pool();
    const std::lock_guard lock(p.mutex);
    p.queue.push_back({this, std::move(job)});
    ++offered_;
    add_worker_if_needed(p);
}

bool WorkGroup::run_one_here() {
    Pool& p = pool();
    std::function<void()> job;
    {
        const std::lock_guard lock(p.mutex);
        if (offered_ == 0 || !take_back_one(p, *this, job)) return false;
    }
    job();
    return true;
}

void WorkGroup::wait() {
    while (run_one_here()) {}
    Pool& p = pool();
    std::unique_lock lock(p.mutex);
    ended_.wait(lock, [this] { return under_way_ == 0; });
}

void WorkGroup::withdraw() {
    Pool& p = pool();
    std::unique_lock lock(p.mutex);
    if (offered_ > 0) std::erase_if(p.queue, [this](const Job& job) { return job.group == this; });
    offered_ = 0;
    ended_.wait(lock, [this] { return under_way_ == 0; });
}

void WorkGroup::keep_at_most(std::size_t jobs) {
    Pool& p = pool();
    for (;;) {
        {
            std::unique_lock lock(p.mutex);
            if (offered_ + under_way_ <= jobs) return;
            if (offered_ == 0) {
                ended_.wait(lock, [&] { return offered_ + under_way_ <= jobs || offered_ > 0; });
                continue;
            }
        }
        run_one_here();
    }
}

unsigned WorkGroup::peak_on_workers() const {
    Pool& p = pool();
    const std::lock_guard lock(p.mutex);
    return peak_on_workers_;
}

// ---------------------------------------------------------------------------------------------
// The reader

struct ReaderThread::State {
    std::function<void()> task;
#ifndef TERVIX_NO_THREADS
    pthread_t handle{};
#endif
};

namespace {
std::atomic<bool> reader_taken{false};

#ifndef TERVIX_NO_THREADS
void* start_reader(void* argument) {
    static_cast<std::function<void()>*>(argument)->operator()();
    return nullptr;
}
#endif
}  // namespace

ReaderThread::ReaderThread() = default;
ReaderThread::~ReaderThread() { join(); }

bool ReaderThread::start(std::function<void()> task) {
    join();
#ifndef TERVIX_NO_THREADS
    if (reader_taken.exchange(true)) return false;
    auto state = std::make_unique<State>();
    state->task = std::move(task);
    Pool& p = pool();
    bool started = false;
    {
        const std::lock_guard lock(p.mutex);
        started = !start_refused(p);
    }
    // Started outside the lock: the reader's task may offer jobs at once.
    started = started && start_thread(start_reader, &state->task, false, &state->handle);
    if (!started) {
        reader_taken = false;
        return false;
    }
    state_ = std::move(state);
    return true;
#else
    (void)task;
    return false;
#endif
}

void ReaderThread::join() {
    if (!state_) return;
#ifndef TERVIX_NO_THREADS
    pthread_join(state_->handle, nullptr);
#endif
    state_.reset();
    reader_taken = false;
}

}  // namespace engine
