// Work on the rows of a picture spread over threads: bands of rows are handed out in order to
// whichever thread is free, the calling thread and the workers of the engine's pool.
#pragma once

#include <functional>

namespace reveal {

inline constexpr unsigned kMaxThreads = 8;

// Calls work(first_row, end_row) for consecutive bands of `band` rows covering 0..rows-1, on up
// to `threads` threads (0: the engine's thread budget, at most kMaxThreads), and returns when all
// are done.
void for_row_bands(int rows, int band, unsigned threads, const std::function<void(int, int)>& work);

}  // namespace reveal
