/*
 * Writes trace lines to standard error, or into memory while a TraceCatcher exists. Tracing is on
 * when the TERVIX_TRACE environment variable is exactly "1" or while a catcher exists. All output
 * goes through one shared state guarded by a mutex, so lines from different threads stay whole. A
 * catcher swaps the output for a vector of lines until it is destroyed, and put_line checks which
 * to use under the lock. TraceStage times the scope it lives in and traces its name, thread count
 * and seconds when it ends.
 */
#include "engine/trace.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace engine {
namespace {

constexpr std::string_view kLead = "trace: ";

struct TraceState {
    std::mutex mutex;
    std::unique_ptr<std::vector<std::string>> caught;  // a catcher's lines
    std::atomic<bool> catching{false};
};

TraceState& state() {
    static TraceState shared;
    return shared;
}

bool asked_by_environment() {
    // The variable is read once and cached, so a later change to it has no effect.
    static const bool asked = [] {
        const char* value = std::getenv("TERVIX_TRACE");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return asked;
}

void put_line(std::string_view text) {
    TraceState& s = state();
    const std::lock_guard lock(s.mutex);
    if (s.caught) {
        s.caught->emplace_back(text);
        return;
    }
    std::string line;
    line.reserve(kLead.size() + text.size() + 1);
    line.append(kLead).append(text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);  // one write: lines of threads never mix
}

}  // namespace

bool trace_on() {
    // The flag is read without the lock; put_line checks under the mutex whether a catcher holds
    // lines.
    return state().catching.load(std::memory_order_relaxed) || asked_by_environment();
}

void trace(const char* format, ...) {
    if (!trace_on()) return;
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf returns the length it wanted, so a longer text is capped at the 1023 characters
    // actually stored.
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0) return;
    put_line({text, std::min(std::size_t(length), sizeof text - 1)});
}

void trace_source(std::string_view name, std::string_view decoder) {
    if (!trace_on()) return;
    trace("source %.*s: %.*s", int(name.size()), name.data(), int(decoder.size()), decoder.data());
}

TraceStage::TraceStage(std::string_view name) : on(trace_on()) {
    if (!on) return;
    this->name = name;
    start = std::chrono::steady_clock::now();
}

TraceStage::~TraceStage() {
    if (!on) return;
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    trace("stage %s: %u threads, %.3f s", name.c_str(), threads, seconds.count());
}

TraceCatcher::TraceCatcher() {
    TraceState& s = state();
    const std::lock_guard lock(s.mutex);
    // A second catcher replaces the first one's lines, and the destruction of either catcher ends
    // catching for both.
    s.caught = std::make_unique<std::vector<std::string>>();
    s.catching = true;
}

TraceCatcher::~TraceCatcher() {
    TraceState& s = state();
    const std::lock_guard lock(s.mutex);
    s.caught.reset();
    s.catching = false;
}

std::vector<std::string> TraceCatcher::lines() const {
    TraceState& s = state();
    const std::lock_guard lock(s.mutex);
    return s.caught ? *s.caught : std::vector<std::string>();
}

std::vector<std::string> TraceCatcher::lines_starting(std::string_view prefix) const {
    std::vector<std::string> found;
    // lines() returns a copy, so its strings may be moved out.
    for (std::string& line : lines())
        if (std::string_view(line).starts_with(prefix)) found.push_back(std::move(line));
    return found;
}

}  // namespace engine
