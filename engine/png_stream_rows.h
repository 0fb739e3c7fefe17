// The rows of a PNG picture whose image data is one zlib stream, inflated ahead on a reader
// thread while the caller works on the rows before: ISA-L inflates a batch of rows at a time. The
// caller's thread undoes the filters as it takes the rows, where they lie, which splits the work
// about evenly between the two threads. A few batches take turns, so memory stays bounded
// whatever the picture's size. When the reader thread cannot be had (another decoder has it, or
// it cannot start), take_rows inflates each batch itself when it needs one, with the same rows.
//
// The stream is read to its end: its Adler-32 must match, and it must hold exactly the picture's
// rows. The last rows are given only once that is known, so a damaged stream never yields a
// whole picture.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/png_parallel_rows.h"
#include "engine/png_segment_inflate.h"
#include "engine/png_stream_inflate.h"
#include "engine/trace.h"
#include "engine/worker_pool.h"

namespace engine {

class StreamPngRows {
public:
    // Starts decoding `stream` (the image data's whole zlib stream, whose bytes must outlive
    // this); nullptr when out of memory.
    static std::unique_ptr<StreamPngRows> start(PieceStream stream, const PngRowShape& shape);
    StreamPngRows(const StreamPngRows&) = delete;
    StreamPngRows& operator=(const StreamPngRows&) = delete;
    ~StreamPngRows();

    // Copies the next rows (up to `count`, row_bytes each) into `out` and returns how many; fewer
    // only when the picture's rows are all given or the data is damaged (problem() says how).
    int take_rows(int count, std::span<uint8_t> out);
    std::string_view problem() const {
        return unfilter_problem_.empty() ? problem_ : unfilter_problem_;
    }

private:
    struct Batch {
        ByteBlock bytes;  // rows as stored, each with its filter byte, unfiltered in place
        std::size_t rows = 0;
    };
    static constexpr std::size_t kBatches = 4;

    StreamPngRows(PieceStream stream, const PngRowShape& shape);
    void decode_all();
    bool decode_next();  // the next batch into its place; false when none will come
    bool decode_batch(Batch& batch, std::size_t rows);
    bool give_row(Batch& batch, std::size_t index, uint8_t* out);
    bool inflate_into(std::span<uint8_t> out);
    bool check_stream_end();
    void finish();

    PieceStream stream_;
    PngRowShape shape_;
    std::size_t batch_rows_ = 1;

    // Decoding state, touched only by the reader thread.
    ZlibStreamInflater inflater_;
    std::size_t piece_ = 0;           // the next piece of the stream to read
    std::span<const uint8_t> input_;  // what is left of the piece being read
    ByteBlock above_;  // the consumer's: the last batch's last row, unfiltered, in file order
    std::size_t rows_decoded_ = 0;
    std::size_t next_place_ = 0;  // of the next batch
    std::optional<TraceStage> stage_;

    // Shared with the consumer: batches decoded and not yet handed out, in order from `first_`.
    std::array<Batch, kBatches> batches_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t first_ = 0, ready_ = 0;
    bool finished_ = false, stopping_ = false;
    std::string_view problem_;           // set before finished_
    std::size_t next_row_ = 0;           // the consumer's place in batch `first_`
    std::string_view unfilter_problem_;  // the consumer's

    bool ahead_ = false;  // the reader thread inflates; else take_rows does
    ReaderThread reader_;
};

}  // namespace engine
