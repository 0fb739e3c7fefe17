// The engine's worker pool: every job offered runs once or is withdrawn, whatever number of
// workers start; and the jobs of the engine (line loop, PNG decoding and encoding) give the same
// bytes whatever the budget and however many threads fail to start.
#include "engine/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/picture.h"
#include "engine/trace.h"
#include "png_test_support.h"

namespace engine {
namespace {

using engine_test::Bytes;

constexpr unsigned kAllFail = 1u << 30;  // failing starts: every one

// Sets the pool's budget and failing starts for one test, and puts the pool back after it.
struct PoolSetting {
    PoolSetting(unsigned budget, unsigned failing) {
        set_thread_budget(budget);
        fail_thread_starts(failing);
    }
    ~PoolSetting() {
        fail_thread_starts(0);
        set_thread_budget(0);
    }
};

TEST(WorkerPool, EveryJobRunsOnceWhenWaitedForHoweverManyWorkersStart) {
    for (const unsigned budget : {1u, 3u, 8u}) {
        for (const unsigned failing : {0u, 1u, kAllFail}) {
            SCOPED_TRACE("budget " + std::to_string(budget) + ", failing " +
                         std::to_string(failing));
            const PoolSetting setting(budget, failing);
            std::vector<std::atomic<int>> runs(200);
            WorkGroup group;
            for (std::size_t i = 0; i < runs.size(); ++i) group.offer([&runs, i] { ++runs[i]; });
            group.wait();
            for (const auto& count : runs) ASSERT_EQ(count.load(), 1);
            EXPECT_LE(pool_worker_count(), budget);
            EXPECT_LE(group.peak_on_workers(), budget);
            if (failing == kAllFail) {
                EXPECT_EQ(group.peak_on_workers(), 0u);
            }
        }
    }
}

TEST(WorkerPool, WithdrawnJobsNeverRunAndThoseUnderWayEndFirst) {
    const PoolSetting setting(2, 0);
    std::atomic<bool> release{false};
    std::atomic<int> started{0}, ended{0};
    {
        WorkGroup group;
        for (int i = 0; i < 50; ++i)
            group.offer([&] {
                ++started;
                while (!release.load()) {}
                ++ended;
            });
        while (started.load() < 2) {}
        release = true;
        group.withdraw();
        EXPECT_EQ(ended.load(), started.load());  // none still running
    }
    const int ran = started.load();
    EXPECT_GE(ran, 2);
    EXPECT_LT(ran, 50);
}

TEST(WorkerPool, KeepAtMostBoundsTheJobsInFlightAndNestedGroupsDoNotWaitForWorkers) {
    // Every worker busy with an outer job that offers inner jobs and waits for them: the inner
    // ones are run by the outer jobs themselves.
    const PoolSetting setting(2, 0);
    std::atomic<int> inner_runs{0};
    WorkGroup outer;
    for (int i = 0; i < 4; ++i)
        outer.offer([&] {
            WorkGroup inner;
            for (int j = 0; j < 10; ++j) {
                inner.keep_at_most(3);
                inner.offer([&] { ++inner_runs; });
            }
            inner.wait();
        });
    outer.wait();
    EXPECT_EQ(inner_runs.load(), 40);
}

TEST(WorkerPool, OneReaderThreadAtATime) {
    const PoolSetting setting(2, 0);
    std::atomic<bool> release{false};
    ReaderThread first, second;
    ASSERT_TRUE(first.start([&] {
        while (!release.load()) {}
    }));
    EXPECT_FALSE(second.start([] {}));
    release = true;
    first.join();
    EXPECT_TRUE(second.start([] {}));
    second.join();
    fail_thread_starts(1);
    EXPECT_FALSE(first.start([] {}));
}

TEST(WorkerPool, CpuQuotaOfTheControlGroup) {
    const struct {
        const char* cpu_max;
        unsigned processors;
    } cases[] = {
        {"max 100000\n", 0},
        {"100000 100000\n", 1},
        {"150000 100000\n", 2},
        {"50000 100000\n", 1},
        {"800000 100000", 8},
        {"garbage", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cpu_quota_processors(c.cpu_max), c.processors) << c.cpu_max;
}

// A grey 16-bit PNG from our own writer, whose image data is decoded apart in runs.
std::string depth_png(const std::string& name, uint32_t width, uint32_t height) {
    PngFormat format;
    format.width = width;
    format.height = height;
    format.bit_depth = 16;
    std::vector<uint16_t> samples(std::size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            samples[std::size_t(y) * width + x] = uint16_t(
                ((x / 40 + y / 30) % 5) * 9000 + engine_test::sample_pattern(x, y, 0, 300));
    const std::string path = engine_test::scratch_path(name);
    std::string problem;
    EXPECT_TRUE(write_png_picture(path, format, samples, problem, 1)) << problem;
    return path;
}

std::string depth_targa(const std::string& name, int width, int height) {
    engine_test::TargaFixture fixture;
    fixture.header =
        engine_test::targa_header(kTargaGreyscale, uint16_t(width), uint16_t(height), 8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            fixture.pixels.push_back(uint8_t((x / 50 + y / 40) % 4 * 60));
    return engine_test::write_file(name, engine_test::make_targa(fixture));
}

// Every user of the pool in one job: the PNG source's rows decoded ahead (the reader and its
// tasks), the line loop's threads, the PNG destination's strips. The pictures are large enough
// for the job to want four threads for its lines.
TEST(WorkerPool, JobsGiveTheSameBytesWhateverTheBudgetAndTheThreadsThatFailToStart) {
    const std::string png = depth_png("pool_src.png", 2400, 2000);
    const std::string targa = depth_targa("pool_src.tga", 2400, 2000);
    struct Job {
        std::string source, destination;
        int16_t style;
    };
    const Job jobs[] = {
        {png, "pool_out.png", kRandomColor},
        {targa, "pool_out.tga", kBlackWhite},
        {png, "pool_png.tga", kBlackWhite},
    };
    for (const Job& job : jobs) {
        Settings settings;
        settings.output_style = job.style;
        Bytes reference;
        {
            const PoolSetting setting(1, 0);
            const std::string out = engine_test::scratch_path("ref_" + job.destination);
            ASSERT_EQ(engine_test::run_job_to(settings, job.source, out).result, 1);
            reference = engine_test::read_file(out);
        }
        const struct {
            unsigned budget, failing;
        } cases[] = {{2, 0}, {4, 0}, {8, 0}, {4, 1}, {4, 3}, {8, 5}, {8, kAllFail}};
        for (const auto& c : cases) {
            SCOPED_TRACE(job.destination + ": budget " + std::to_string(c.budget) + ", failing " +
                         std::to_string(c.failing));
            const PoolSetting setting(c.budget, c.failing);
            const TraceCatcher trace;
            const std::string out = engine_test::scratch_path(job.destination);
            const engine_test::JobRun run = engine_test::run_job_to(settings, job.source, out);
            ASSERT_EQ(run.result, 1);
            EXPECT_TRUE(engine_test::read_file(out) == reference);
            EXPECT_EQ(engine_test::leftovers(out), 0);
            EXPECT_LE(pool_worker_count(), c.budget);
            // The rows are decoded ahead even when no thread starts: the caller decodes them.
            if (job.source == png) {
                EXPECT_EQ(trace.lines_starting("source "),
                          std::vector<std::string>{"source " + png + ": " +
                                                   std::string(kTracePngParallel)});
            }
        }
    }
}

}  // namespace
}  // namespace engine
