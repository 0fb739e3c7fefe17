// One pool of worker threads for the whole process, with one budget: as many workers as the
// processors this process may use. Every stage that works in parallel (the line loop, the PNG
// decoder and encoder, the frames of an animation, the rows of a revealed depth) offers its work
// to the pool through a WorkGroup, and whatever no worker has started by the time the group
// waits is done by the waiting thread itself or left out, as the stage chooses. So no work waits
// for a thread that may never start: a thread the system refuses, a budget used up by an outer
// stage (frames in parallel, each decoding its PNG), or a build without threads all leave the
// work to fewer threads, and the bytes made are the same.
//
// Besides the workers, a process may run one reader thread (ReaderThread): a decoder that reads
// ahead of the line loop. So a process runs at most the budget, its main thread and one reader.
//
// Words: a job is one piece of work offered to the pool; a job is taken when a worker starts it,
// and withdrawn when its group takes it back unstarted.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace engine {

// The processors this process may use: its processor affinity, and no more than a CPU quota of
// its control group when one is set; at least 1. Always 1 in a build without threads.
unsigned processor_budget();

// Whole processors that a control group's "cpu.max" (quota and period) allows, rounded up; 0
// when it sets no limit or cannot be read.
unsigned cpu_quota_processors(std::string_view cpu_max);

// The pool's budget of workers: processor_budget(), unless set.
unsigned thread_budget();
// Sets the budget (0: processor_budget() again) and ends the workers, so the next ones start
// afresh. For a program's option and for tests; call it with no work in flight.
void set_thread_budget(unsigned workers);

// For tests: the next `count` thread starts fail as if the system refused them, for every user
// of the pool, the reader included.
void fail_thread_starts(unsigned count);

// Workers of the pool now running (started and not ended).
unsigned pool_worker_count();

// Jobs offered to the pool's workers by one stage. Its owner must wait() or withdraw() before
// anything a job uses goes away; the destructor withdraws what is left.
class WorkGroup {
public:
    WorkGroup() = default;
    WorkGroup(const WorkGroup&) = delete;
    WorkGroup& operator=(const WorkGroup&) = delete;
    ~WorkGroup();

    // Offers `job` to an idle worker (starting one when the budget allows).
    void offer(std::function<void()> job);
    // Runs one job of this group that no worker has taken on the calling thread; false when
    // there is none.
    bool run_one_here();
    // Runs the untaken jobs here, then waits for those under way.
    void wait();
    // Takes back the untaken jobs (they never run) and waits for those under way.
    void withdraw();
    // Until at most `jobs` of this group are offered or under way: runs untaken ones here, or
    // waits for one under way to end.
    void keep_at_most(std::size_t jobs);

    // The most jobs of this group that workers ran at the same time so far.
    unsigned peak_on_workers() const;

private:
    friend struct PoolAccess;
    std::size_t offered_ = 0;    // in the pool's queue
    std::size_t under_way_ = 0;  // taken by a worker and not yet ended
    unsigned on_workers_now_ = 0, peak_on_workers_ = 0;
    std::condition_variable ended_;  // a job of the group ended (under the pool's lock)
};

// A thread of its own for one long task that feeds the others, such as a decoder reading ahead.
// Only one runs in the process at a time; start() is false when it cannot be had, and the caller
// then does the task's work itself. The destructor waits for the task.
class ReaderThread {
public:
    ReaderThread();
    ReaderThread(const ReaderThread&) = delete;
    ReaderThread& operator=(const ReaderThread&) = delete;
    ~ReaderThread();

    bool start(std::function<void()> task);
    void join();
    bool running() const { return state_ != nullptr; }

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace engine
