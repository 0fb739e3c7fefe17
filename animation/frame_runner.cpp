// The frame runner. Frames are claimed in order under one lock; frame i lives in slot i % window
// from its claim until the sink has taken it, and no frame is claimed while its slot still holds
// a frame not taken, which bounds the memory. The makers are jobs offered to the engine's worker
// pool; the calling thread takes the frames in order, and makes the frame it waits for itself
// when no maker has claimed it, so the frames come whether or not any worker starts (with fresh
// dots the frames are made by one thread at a time, in order).
#include "animation/frame_runner.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>

#include "animation/prefixed_host.h"
#include "engine/trace.h"
#include "engine/worker_pool.h"

namespace animation {
namespace {

struct Runner {
    Runner(const FramePlan& plan, const FrameSink& sink) : plan(plan), sink(sink) {}

    const FramePlan& plan;
    const FrameSink& sink;
    unsigned line_threads = 1;
    engine::EngineState shared;  // with fresh dots: the one random sequence of all frames
    std::unique_ptr<FrameSlot[]> slots;
    int window = 0;         // frames in flight; frame i lives in slot i % window
    std::vector<int> done;  // per slot: the frame it holds finished, or -1

    std::mutex mutex;
    std::condition_variable changed;
    int next = 0;   // the next frame to claim
    int taken = 0;  // frames the sink has taken
    bool stopping = false;

    FrameSlot& slot(int index) { return slots[std::size_t(index % window)]; }
};

void job_message(FrameSlot& slot, std::string_view text) {
    slot.messages.message_box(text, engine::kJobErrorCaption, engine::MessageIcon::Stop);
}

// Runs the job of frame `index` into its file or into memory and has the sink prepare it. Any
// thread.
void make_frame(Runner& run, int index, FrameSlot& slot) {
    slot.frame = index;
    slot.made = false;
    slot.messages.messages.clear();
    abandon_output(slot.output);  // the file of a frame before that was never taken
    const engine::JobPaths paths = run.plan.paths(index);
    engine::FileHandle memory;
    if (run.plan.to_files) {
        if (!open_output(slot.messages, slot.output, paths.destination)) return;
    } else if (memory = engine::FileHandle(::memfd_create("tervix-frame", MFD_CLOEXEC));
               !memory.is_open()) {
        job_message(slot, "Error trying to allocate memory for the frame");
        return;
    }
    engine::EngineState own;
    engine::EngineState& engine = run.plan.fresh_dots ? run.shared : own;
    if (!run.plan.fresh_dots) engine::seed_random(engine.random, run.plan.seed);
    engine.worker_threads = run.line_threads;
    const engine::FileHandle& destination =
        run.plan.to_files ? slot.output.destination.file() : memory;
    if (engine::run_job(slot.messages, run.plan.settings, engine, paths, &destination) != 1 ||
        !slot.messages.messages.empty())
        return;
    if (run.plan.to_files) {
        slot.made = true;
        return;
    }
    std::string problem;
    if (!memory.seek(0) || !engine::read_picture_from(memory, slot.picture, problem)) {
        job_message(slot, "Error in writing Destination Line");
        return;
    }
    if (!run.sink.prepare(slot)) {
        job_message(slot, "Error in generating image");
        return;
    }
    slot.made = true;
}

// Claims the next frame when its slot is free; -1 when there is none to claim now. Locked.
int claim_frame(Runner& run) {
    if (run.stopping || run.next >= run.plan.count || run.next >= run.taken + run.window) return -1;
    // Fresh dots: a frame goes on with the random sequence where the one before left it.
    if (run.plan.fresh_dots && run.next > 0 &&
        run.done[std::size_t((run.next - 1) % run.window)] != run.next - 1)
        return -1;
    return run.next++;
}

void finish_frame(Runner& run, int index) {
    std::lock_guard lock(run.mutex);
    run.done[std::size_t(index % run.window)] = index;
    run.changed.notify_all();
}

void work(Runner& run) {
    std::unique_lock lock(run.mutex);
    for (;;) {
        int index = -1;
        run.changed.wait(lock, [&] {
            index = claim_frame(run);
            return index >= 0 || run.stopping || run.next >= run.plan.count;
        });
        if (index < 0) return;
        lock.unlock();
        make_frame(run, index, run.slot(index));
        finish_frame(run, index);
        lock.lock();
    }
}

// Waits until frame `index` is finished; makes it here when no maker has claimed it yet.
FrameSlot& wait_for_frame(Runner& run, int index) {
    FrameSlot& slot = run.slot(index);
    std::unique_lock lock(run.mutex);
    if (run.next == index && claim_frame(run) == index) {
        lock.unlock();
        make_frame(run, index, slot);
        finish_frame(run, index);
        return slot;
    }
    run.changed.wait(lock, [&] { return run.done[std::size_t(index % run.window)] == index; });
    return slot;
}

bool take_frames(engine::Host& host, Runner& run, FrameSink& sink) {
    for (int index = 0; index < run.plan.count; ++index) {
        FrameSlot& slot = wait_for_frame(run, index);
        if (!slot.made) {
            PrefixedHost frame_host(host, run.plan.paths(index).source);
            slot.messages.pass_on(frame_host);
            return false;
        }
        if (!sink.take(host, slot)) return false;
        {
            std::lock_guard lock(run.mutex);
            run.taken = index + 1;
            run.changed.notify_all();
        }
        host.show_progress(index, run.plan.count);
    }
    return true;
}

}  // namespace

void picture_rgb(const engine::Picture& picture, std::vector<uint8_t>& rgb) {
    const std::size_t pixels = std::size_t(picture.width) * std::size_t(picture.height);
    const int shift = picture.bits == 16 ? 8 : 0;
    rgb.resize(3 * pixels);
    for (std::size_t i = 0; i < pixels; ++i)
        for (std::size_t c = 0; c < 3; ++c) {
            const std::size_t channel =
                picture.channels == 1 ? 0 : c;  // grey is the same in all three
            rgb[3 * i + c] =
                uint8_t(picture.samples[i * std::size_t(picture.channels) + channel] >> shift);
        }
}

bool run_frames(engine::Host& host, const FramePlan& plan, FrameSink& sink, unsigned threads) {
    if (plan.count <= 0) return true;
    Runner run(plan, sink);
    const unsigned all = engine::worker_thread_count(threads);
    // Fresh dots chain the frames, so their lines share the threads; else the frames do, and
    // the threads left over when there are fewer frames than threads go to the lines.
    const unsigned makers = plan.fresh_dots ? 1 : std::min(all, unsigned(plan.count));
    run.line_threads = plan.fresh_dots ? all : std::max(1u, all / makers);
    engine::seed_random(run.shared.random, plan.seed);
    run.window = kFramesInFlightPerThread * int(makers);
    run.slots = std::make_unique<FrameSlot[]>(std::size_t(run.window));
    run.done.assign(std::size_t(run.window), -1);

    engine::TraceStage stage("frames");
    engine::WorkGroup makers_at_work;
    for (unsigned i = 0; i < makers; ++i) makers_at_work.offer([&run] { work(run); });

    host.clear_status_area();
    const bool all_taken = take_frames(host, run, sink);
    {
        std::lock_guard lock(run.mutex);
        run.stopping = true;
        run.changed.notify_all();
    }
    makers_at_work.withdraw();
    stage.threads = makers_at_work.peak_on_workers() + 1;
    host.clear_status_area();
    return all_taken;
}

}  // namespace animation
