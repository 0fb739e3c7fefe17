// What a run did, for whoever wants to look: with TERVIX_TRACE=1 in the environment every
// program prints on standard error which path read each file, how many threads each stage used
// and how long it took. Each trace line goes out whole, led by "trace: ", from any thread.
// Tests catch the lines in memory instead (TraceCatcher), which also turns the trace on.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The decoders that read a source file, as the trace names them.
inline constexpr std::string_view kTracePngParallel = "PNG, parallel rows";
inline constexpr std::string_view kTracePngStream = "PNG, one stream on the reader thread";
inline constexpr std::string_view kTracePngLibrary = "PNG, libspng";
inline constexpr std::string_view kTracePngFallback =
    "PNG, one stream after the parallel rows stopped";
inline constexpr std::string_view kTraceJpeg = "JPEG";
inline constexpr std::string_view kTraceBmp = "BMP";
inline constexpr std::string_view kTraceTarga = "Targa";

// True when the trace is wanted (TERVIX_TRACE=1, or a catcher alive); cheap to ask.
bool trace_on();

// Prints one trace line when the trace is on; printf-style.
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "source <name>: <decoder>": which decoder read a file.
void trace_source(std::string_view name, std::string_view decoder);

// A stage of the work, timed from its start to its end: "stage <name>: <threads> threads,
// <seconds> s". The threads are those that really ran it, set before the end.
struct TraceStage {
    explicit TraceStage(std::string_view name);
    TraceStage(const TraceStage&) = delete;
    TraceStage& operator=(const TraceStage&) = delete;
    ~TraceStage();

    std::string name;
    unsigned threads = 1;
    bool on = false;
    std::chrono::steady_clock::time_point start;
};

// Catches the trace lines while it lives (one at a time), for tests.
struct TraceCatcher {
    TraceCatcher();
    TraceCatcher(const TraceCatcher&) = delete;
    TraceCatcher& operator=(const TraceCatcher&) = delete;
    ~TraceCatcher();

    std::vector<std::string> lines() const;
    // The lines that begin with `prefix` (without the leading "trace: ").
    std::vector<std::string> lines_starting(std::string_view prefix) const;
};

}  // namespace engine
