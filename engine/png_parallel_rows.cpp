#include "engine/png_parallel_rows.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "engine/png_unfilter.h"

namespace engine {

namespace {

// A segment smaller than this is joined to the next: each one costs a task and a stitched row.
constexpr std::size_t kMinSegmentBytes = std::size_t(1) << 10;
// A segment that inflates to more than this is not decoded apart (it would hold too much).
constexpr std::size_t kMaxSegmentOutput = std::size_t(1) << 24;
constexpr unsigned kRunsPerThread = 4;  // runs of rows per thread when undoing filters
// Batches after the first: about this many inflated bytes, and this many segments per thread at
// most. However many segments a batch has, it holds at most kMaxSegmentOutput per thread.
constexpr std::size_t kBatchOutputBytes = std::size_t(8) << 20;
constexpr std::size_t kMaxSegmentsPerThread = 4;

}  // namespace

std::unique_ptr<ParallelPngRows> ParallelPngRows::start(PieceStream stream,
                                                        const PngRowShape& shape,
                                                        unsigned threads) {
    std::vector<StreamSegment> segments = cut_at_full_flushes(stream, kMinSegmentBytes);
    if (segments.size() < 2 || shape.height <= 0 || shape.row_bytes == 0) return nullptr;
    std::unique_ptr<ParallelPngRows> rows(new (std::nothrow) ParallelPngRows(
        std::move(stream), std::move(segments), shape, std::max(threads, 1u)));
    if (!rows) return rows;
    rows->stage_.emplace("png rows");
    rows->ahead_ = rows->reader_.start([decoder = rows.get()] { decoder->decode_all(); });
    if (!rows->ahead_ && !rows->prepare_decoding()) rows->finish(false);
    return rows;
}

ParallelPngRows::ParallelPngRows(PieceStream stream, std::vector<StreamSegment> segments,
                                 const PngRowShape& shape, unsigned threads)
    : stream_(std::move(stream)),
      segments_(std::move(segments)),
      shape_(shape),
      threads_(threads),
      inflaters_(threads * kMaxSegmentsPerThread) {
    for (Batch& batch : batches_) batch.segments.resize(inflaters_.size());
}

ParallelPngRows::~ParallelPngRows() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    reader_.join();
}

// `on_reader`: called by the reader thread, which must not read ahead_ (set by the thread that
// started it, maybe after the reader has begun).
void ParallelPngRows::finish(bool on_reader) {
    if (stage_) {
        stage_->threads = (tasks_ ? tasks_->peak_threads() : 1) + (on_reader ? 1 : 0);
        stage_.reset();
    }
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

// The reader's scratch; false when it cannot be had.
bool ParallelPngRows::prepare_decoding() {
    if (!partial_row_.reserve(shape_.row_bytes + 1) || !last_row_[0].reserve(shape_.row_bytes) ||
        !last_row_[1].reserve(shape_.row_bytes))
        return false;
    std::memset(last_row_[0].data(), 0, shape_.row_bytes);  // above the top row: zeros
    tasks_.emplace(threads_);
    return true;
}

void ParallelPngRows::decode_all() {
    if (prepare_decoding()) {
        for (;;) {
            {
                // Wait for the batch's place to be free: every earlier batch in it handed out.
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return stopping_ || ready_ < kBatches; });
                if (stopping_) return;
            }
            if (!decode_next()) break;
        }
    }
    finish(true);
}

bool ParallelPngRows::decode_next() {
    while (next_segment_ < segments_.size()) {
        Batch& batch = batches_[next_place_];
        const std::size_t count = std::min(next_batch_segments(), segments_.size() - next_segment_);
        if (!decode_batch(next_segment_, count, batch)) return false;
        next_segment_ += count;
        if (batch.rows.empty()) continue;
        {
            const std::lock_guard lock(mutex_);
            ++ready_;
        }
        changed_.notify_all();
        next_place_ = (next_place_ + 1) % kBatches;
        return true;
    }
    return false;
}

std::size_t ParallelPngRows::next_batch_segments() const {
    if (largest_segment_ == 0) return threads_;
    return std::clamp(kBatchOutputBytes / largest_segment_, std::size_t(threads_),
                      threads_ * kMaxSegmentsPerThread);
}

bool ParallelPngRows::decode_batch(std::size_t first_segment, std::size_t count, Batch& batch) {
    if (!inflate_segments(first_segment, count, batch)) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const InflatedSegment& segment = batch.segments[i];
        inflated_bytes_ += segment.size;
        largest_segment_ = std::max(largest_segment_, segment.size);
        adler_ = adler32_combine(adler_, segment.adler, z_off_t(segment.size));
    }
    const uint64_t expected = uint64_t(shape_.height) * (shape_.row_bytes + 1);
    if (inflated_bytes_ > expected) return false;
    if (first_segment + count == segments_.size() &&
        (inflated_bytes_ != expected || adler_ != zlib_stream_adler(stream_)))
        return false;
    return gather_rows(count, batch) && unfilter_rows(batch);
}

// Each segment gets a room in one block of the batch, since a fresh block of its own would cost
// a whole huge page: of the largest size so far, or at first of an even share of the picture and
// an eighth more (writers of independent runs make them alike). A larger segment goes on in
// blocks of its own.
void ParallelPngRows::give_rooms(std::size_t count, Batch& batch) {
    const uint64_t share = uint64_t(shape_.height) * (shape_.row_bytes + 1) / segments_.size();
    const std::size_t size =
        largest_segment_ > 0
            ? largest_segment_
            : std::size_t(std::min<uint64_t>(share + share / 8, kInflatedBlockBytes));
    const std::size_t room = (size + 63) / 64 * 64;  // a cache line apart
    const bool have = room > 0 && batch.rooms.reserve(room * count);
    for (std::size_t i = 0; i < count; ++i)
        batch.segments[i].first_room =
            have ? std::span(batch.rooms.data() + i * room, room) : std::span<uint8_t>();
}

bool ParallelPngRows::inflate_segments(std::size_t first_segment, std::size_t count, Batch& batch) {
    give_rooms(count, batch);
    const uint64_t expected = uint64_t(shape_.height) * (shape_.row_bytes + 1);
    const std::size_t batch_limit =
        kMaxSegmentOutput * threads_ / std::max(count, std::size_t(threads_));
    const auto max_output =
        std::size_t(std::min<uint64_t>(batch_limit, expected - inflated_bytes_));
    std::atomic<bool> whole{true};
    tasks_->run(count, [&](std::size_t i) {
        const StreamSegment& segment = segments_[first_segment + i];
        const bool last = first_segment + i + 1 == segments_.size();
        if (!inflaters_[i].inflate(stream_.parts(segment.begin, segment.end), last, max_output,
                                   batch.segments[i]))
            whole = false;
    });
    return whole;
}

// Points at every row completed by this batch's segments, after the row begun in the last
// batch; a row split between segments or blocks is copied whole. Keeps the bytes of the row begun last.
bool ParallelPngRows::gather_rows(std::size_t count, Batch& batch) {
    const std::size_t stride = shape_.row_bytes + 1;
    std::vector<std::span<uint8_t>> pieces;
    pieces.emplace_back(partial_row_.data(), partial_bytes_);
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t piece = 0; piece < batch.segments[i].piece_count(); ++piece)
            pieces.push_back(batch.segments[i].piece(piece));
    // A stitched row starts in each piece at most.
    if (!batch.stitched.reserve(pieces.size() * stride)) return false;

    batch.rows.clear();
    std::size_t piece = 0, offset = 0, stitched = 0;
    for (;;) {
        while (piece < pieces.size() && offset == pieces[piece].size()) ++piece, offset = 0;
        if (piece == pieces.size()) break;
        if (piece > 0 && pieces[piece].size() - offset >= stride) {
            batch.rows.push_back(pieces[piece].data() + offset);
            offset += stride;
            continue;
        }
        // The row goes on in the next pieces, or is the row begun last.
        uint8_t* row = batch.stitched.data() + stitched * stride;
        std::size_t have = 0;
        for (std::size_t at = piece, from = offset; at < pieces.size(); ++at, from = 0) {
            const std::size_t take = std::min(stride - have, pieces[at].size() - from);
            std::memcpy(row + have, pieces[at].data() + from, take);
            have += take;
            if (have == stride) {
                piece = at;
                offset = from + take;
                break;
            }
        }
        if (have < stride) {
            std::memcpy(partial_row_.data(), row, have);
            partial_bytes_ = have;
            return true;
        }
        batch.rows.push_back(row);
        ++stitched;
    }
    partial_bytes_ = 0;
    return true;
}

// Undoes the filters of the gathered rows in place on the helper threads, in runs of rows that
// each start at a row that does not look above it (or at the batch's first row).
bool ParallelPngRows::unfilter_rows(Batch& batch) {
    const std::vector<uint8_t*>& rows = batch.rows;
    const std::size_t count = rows.size(), row_bytes = shape_.row_bytes;
    if (count == 0) return true;
    std::vector<std::size_t> run_starts{0};
    const std::size_t run_rows =
        std::max<std::size_t>(1, count / (std::size_t(threads_) * kRunsPerThread));
    for (std::size_t r = 1; r < count; ++r)
        if (r - run_starts.back() >= run_rows && png_filter_stands_alone(rows[r][0]))
            run_starts.push_back(r);

    const uint8_t* above_first = last_row_[last_row_index_].data();
    uint8_t* keep_last = last_row_[1 - last_row_index_].data();
    std::atomic<bool> known{true};
    tasks_->run(run_starts.size(), [&](std::size_t run) {
        const std::size_t begin = run_starts[run];
        const std::size_t end = run + 1 < run_starts.size() ? run_starts[run + 1] : count;
        for (std::size_t r = begin; r < end; ++r) {
            const uint8_t* above = r == 0 ? above_first : rows[r - 1] + 1;
            if (!unfilter_png_row(rows[r][0], {rows[r] + 1, row_bytes}, above,
                                  shape_.pixel_bytes)) {
                known = false;
                return;
            }
            // The row above stays in file order until this one is done.
            if (shape_.swap_to_host && r > begin)
                big_endian_samples_to_host({rows[r - 1] + 1, row_bytes});
        }
        if (end == count) std::memcpy(keep_last, rows[count - 1] + 1, row_bytes);
        if (shape_.swap_to_host) big_endian_samples_to_host({rows[end - 1] + 1, row_bytes});
    });
    last_row_index_ = 1 - last_row_index_;
    return known;
}

int ParallelPngRows::take_rows(int count, std::span<uint8_t> out) {
    const std::size_t row_bytes = shape_.row_bytes;
    int done = 0;
    std::unique_lock lock(mutex_);
    while (done < count) {
        if (!ahead_ && ready_ == 0 && !finished_) {
            lock.unlock();
            if (!decode_next()) finish(false);
            lock.lock();
        }
        changed_.wait(lock, [this] { return ready_ > 0 || finished_; });
        if (ready_ == 0) break;
        // The batch is the consumer's until handed back: copied without the lock.
        const std::vector<uint8_t*>& rows = batches_[first_].rows;
        lock.unlock();
        const auto n = std::min(std::size_t(count - done), rows.size() - next_row_);
        for (std::size_t i = 0; i < n; ++i)
            std::memcpy(out.data() + (std::size_t(done) + i) * row_bytes, rows[next_row_ + i] + 1,
                        row_bytes);
        done += int(n);
        next_row_ += n;
        lock.lock();
        if (next_row_ == rows.size()) {
            next_row_ = 0;
            first_ = (first_ + 1) % kBatches;
            --ready_;
            changed_.notify_all();
        }
    }
    return done;
}

}  // namespace engine
