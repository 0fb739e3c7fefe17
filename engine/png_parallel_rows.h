// The rows of a PNG picture decoded ahead on several threads, from image data whose writer cut
// it into independent runs (png_segment_inflate.h). The process's reader thread inflates a batch
// of segments at a time in parallel, and undoes the row filters in place, in parallel too (a run of
// rows starts at every row whose filter does not look at the row above). The first batch has
// one segment per thread, so that the first rows come soon; later ones have up to a few per
// thread, as many as the largest segment so far allows within a few megabytes, since every batch
// costs two rounds of waking the threads, which on a busy machine take longer than the work.
// Two batches take turns: one is handed out while the next is decoded, so memory stays bounded
// whatever the picture's size, and few fresh pages are touched. When the reader thread cannot be
// had (another decoder has it, or it cannot start), take_rows decodes each batch itself when it
// needs one, with the same rows.
//
// Any doubt about the data stops the decoding: take_rows then gives fewer rows than asked and
// the caller decodes the rest in order (png_stream_rows.h), from the start of the stream, which
// also tells damage from doubt. Every row given out is the row a sequential decoder gives, and
// the last rows are given only once the stream's size and Adler-32 are known right.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "engine/parallel_tasks.h"
#include "engine/png_segment_inflate.h"
#include "engine/trace.h"
#include "engine/worker_pool.h"

namespace engine {

// Rows as the image data holds them: 8- or 16-bit samples, no palette, not interlaced.
struct PngRowShape {
    int height = 0;
    std::size_t row_bytes = 0;    // without the filter byte
    std::size_t pixel_bytes = 1;  // bytes per pixel, 1..8
    bool swap_to_host = false;    // 16-bit samples are given out in host byte order
};

class ParallelPngRows {
public:
    // Starts decoding `stream` (the image data's whole zlib stream, whose bytes must outlive
    // this) on `threads` threads; nullptr when the stream has fewer than two segments to decode
    // apart.
    static std::unique_ptr<ParallelPngRows> start(PieceStream stream, const PngRowShape& shape,
                                                  unsigned threads);
    ParallelPngRows(const ParallelPngRows&) = delete;
    ParallelPngRows& operator=(const ParallelPngRows&) = delete;
    ~ParallelPngRows();

    // Copies the next rows (up to `count`, row_bytes each) into `out` and returns how many; fewer
    // only when the picture's rows are all given or the decoding stopped.
    int take_rows(int count, std::span<uint8_t> out);

private:
    // One batch: its segments inflated, then its rows unfiltered where they lie.
    struct Batch {
        std::vector<InflatedSegment> segments;
        ByteBlock rooms;             // the segments' first rooms, side by side
        ByteBlock stitched;          // rows split between segments, made whole
        std::vector<uint8_t*> rows;  // each: the filter byte, then the row
    };
    static constexpr std::size_t kBatches = 2;

    ParallelPngRows(PieceStream stream, std::vector<StreamSegment> segments,
                    const PngRowShape& shape, unsigned threads);
    bool prepare_decoding();
    void decode_all();
    bool decode_next();  // the next batch into its place; false when none will come
    std::size_t next_batch_segments() const;
    bool decode_batch(std::size_t first_segment, std::size_t count, Batch& batch);
    void give_rooms(std::size_t count, Batch& batch);
    bool inflate_segments(std::size_t first_segment, std::size_t count, Batch& batch);
    bool gather_rows(std::size_t count, Batch& batch);
    bool unfilter_rows(Batch& batch);
    void finish(bool on_reader);  // no more batches will come

    PieceStream stream_;
    std::vector<StreamSegment> segments_;
    PngRowShape shape_;
    unsigned threads_;
    std::optional<ParallelTasks> tasks_;
    std::array<Batch, kBatches> batches_;

    // Decoding state, touched only by the decoding thread and its tasks.
    std::vector<SegmentInflater> inflaters_;
    ByteBlock partial_row_;  // bytes of a row begun in the last batch
    std::size_t partial_bytes_ = 0;
    std::array<ByteBlock, 2> last_row_;  // the last batch's last row as stored, for the next one
    unsigned last_row_index_ = 0;
    uint64_t inflated_bytes_ = 0;
    std::size_t largest_segment_ = 0;  // inflated bytes of the largest segment so far
    uLong adler_ = 1;
    std::size_t next_segment_ = 0, next_place_ = 0;  // of the next batch
    std::optional<TraceStage> stage_;

    // Shared with the consumer: batches decoded and not yet handed out, in order from `first_`.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t first_ = 0, ready_ = 0;
    bool finished_ = false, stopping_ = false;
    std::size_t next_row_ = 0;  // the consumer's place in batch `first_`

    bool ahead_ = false;  // the reader thread decodes; else take_rows does
    ReaderThread reader_;
};

}  // namespace engine
