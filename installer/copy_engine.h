// The copy engine: copy jobs from the section "app.copy.sections", each a file list section
// (or one file) and a destination, copied disk by disk in blocks with date and time kept.
// Whatever needs a decision is reported to an event handler.
#pragma once

#include <cstddef>
#include <cstdint>

namespace installer {

// [SECTION] Limits
inline constexpr size_t kCopyBufferBytes = 61440;  // asked for first; halved while refused
inline constexpr size_t kPathBufferSize = 4096;    // paths, as the platform allows
inline constexpr size_t kDescriptionBufferSize = 80;

// [SECTION] Results (16-bit): 0 done, 1 stopped after an item, 18 stopped before one, or a
// DOS error code (2 no file matches, 3 path not found, 8 no copy buffer, 29 short write,
// 30 failed read, or the code of a failed directory creation).
inline constexpr uint16_t kCopyDone = 0, kCopyStoppedAfterItem = 1, kCopyStoppedBeforeItem = 18,
                          kCopyNoBuffer = 8, kCopyWriteFault = 29, kCopyReadFault = 30;

// [SECTION] Events and their answers
enum CopyEvent : int {
    kEventError = 1,        // arg: error code; text: the path. Answer 2 retry, 1 ignore, 0 stop
    kEventProgress = 2,     // arg: 0 before an item, 100 after; text: the item's line.
                            // Answer 0 when the quit message was seen, else 1
    kEventMissingFile = 3,  // arg: the disk character; text: the directory looked in, a buffer
                            // of kPathBufferSize the handler may overwrite. Answer 2 retry
                            // there, 1 give up the file, 0 stop
    kEventFilter = 4,       // arg: the item's index; text: its line. Answer 0 leave out, 1 copy
    kEventStart = 5,
    kEventEnd = 6,  // arg: the engine's result
};
inline constexpr int kAnswerStop = 0, kAnswerIgnore = 1, kAnswerRetry = 2;

// With no handler every answer is 1.
using CopyEventHandler = int (*)(int event, int arg, char* text, void* context);
struct CopyEvents {
    CopyEventHandler handler = nullptr;
    void* context = nullptr;
};

// Copies what `what` names ("#section" or one file name or pattern) into the expansion of
// `destination`.
uint16_t run_copy_engine(const char* what, const char* destination, const CopyEvents& events);

// Runs every job of `section` until one ends with a nonzero result. `start` gets the progress
// total (one per job, or the line count of the list it names) before the first job. False when
// the section is missing (nothing runs).
bool run_copy_jobs(const char* section, const CopyEvents& events,
                   void (*start)(int total, void* context));

// [SECTION] The shared copy buffer, used-counted; nullptr when none could be had.
struct CopyBuffer {
    char* bytes;
    size_t size;
};
CopyBuffer take_copy_buffer();
void let_go_copy_buffer();

}  // namespace installer
