#include "engine/png_stream_rows.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/png_image_data.h"
#include "engine/png_unfilter.h"

namespace engine {

namespace {

// A batch holds about this many bytes (at least one row): small enough that the first rows come
// soon and stay in the cache while the caller reads them.
constexpr std::size_t kBatchBytes = std::size_t(1) << 19;

}  // namespace

std::unique_ptr<StreamPngRows> StreamPngRows::start(PieceStream stream, const PngRowShape& shape) {
    if (shape.height <= 0 || shape.row_bytes == 0) return nullptr;
    std::unique_ptr<StreamPngRows> rows(new (std::nothrow) StreamPngRows(std::move(stream), shape));
    if (!rows || !rows->inflater_.ready() || !rows->above_.reserve(shape.row_bytes)) return nullptr;
    const std::size_t stride = shape.row_bytes + 1;
    for (Batch& batch : rows->batches_)
        if (!batch.bytes.reserve(rows->batch_rows_ * stride)) return nullptr;
    std::memset(rows->above_.data(), 0, shape.row_bytes);  // above the top row: zeros
    rows->stage_.emplace("png stream rows");
    rows->ahead_ = rows->reader_.start([reader = rows.get()] { reader->decode_all(); });
    return rows;
}

StreamPngRows::StreamPngRows(PieceStream stream, const PngRowShape& shape)
    : stream_(std::move(stream)), shape_(shape) {
    batch_rows_ =
        std::clamp<std::size_t>(kBatchBytes / (shape.row_bytes + 1), 1, std::size_t(shape.height));
}

StreamPngRows::~StreamPngRows() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    reader_.join();
}

void StreamPngRows::finish() {
    stage_.reset();
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

void StreamPngRows::decode_all() {
    for (;;) {
        {
            // Wait for the batch's place to be free: every earlier batch in it handed out.
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || ready_ < kBatches; });
            if (stopping_) return;
        }
        if (!decode_next()) break;
    }
    finish();
}

bool StreamPngRows::decode_next() {
    const auto height = std::size_t(shape_.height);
    if (rows_decoded_ == height) return false;
    Batch& batch = batches_[next_place_];
    const std::size_t rows = std::min(batch_rows_, height - rows_decoded_);
    if (!decode_batch(batch, rows)) return false;
    rows_decoded_ += rows;
    // The last rows wait for the stream's end to be checked.
    if (rows_decoded_ == height && !check_stream_end()) return false;
    {
        const std::lock_guard lock(mutex_);
        ++ready_;
    }
    changed_.notify_all();
    next_place_ = (next_place_ + 1) % kBatches;
    return true;
}

// Inflates exactly out.size() bytes; false with the problem set when the stream gives fewer.
bool StreamPngRows::inflate_into(std::span<uint8_t> out) {
    while (!out.empty()) {
        if (input_.empty() && piece_ < stream_.pieces.size()) input_ = stream_.pieces[piece_++];
        const bool more_input = !input_.empty();
        std::size_t written = 0;
        const InflateStatus status = inflater_.inflate(input_, out, written);
        out = out.subspan(written);
        if (status == InflateStatus::Damaged) {
            problem_ = inflater_.problem();
            return false;
        }
        if (!out.empty() && (status == InflateStatus::End || (!more_input && written == 0))) {
            problem_ = kPngDataCutShort;
            return false;
        }
    }
    return true;
}

// After the last row: the stream ends, with the right checksum, and nothing follows it.
bool StreamPngRows::check_stream_end() {
    uint8_t extra = 0;
    for (;;) {
        if (input_.empty() && piece_ < stream_.pieces.size()) input_ = stream_.pieces[piece_++];
        const bool more_input = !input_.empty();
        std::size_t written = 0;
        const InflateStatus status = inflater_.inflate(input_, {&extra, 1}, written);
        if (status == InflateStatus::Damaged) {
            problem_ = inflater_.problem();
            return false;
        }
        if (written > 0) {
            problem_ = kPngDataTooLong;
            return false;
        }
        if (status == InflateStatus::End) {
            if (input_.empty() && piece_ == stream_.pieces.size()) return true;
            problem_ = kPngDataAfterStream;
            return false;
        }
        if (!more_input) {
            problem_ = kPngDataCutShort;
            return false;
        }
    }
}

bool StreamPngRows::decode_batch(Batch& batch, std::size_t rows) {
    batch.rows = rows;
    return inflate_into({batch.bytes.data(), rows * (shape_.row_bytes + 1)});
}

// Undoes a row's filter where it lies and copies it out in host order. The row stays in file
// order, for the row below.
bool StreamPngRows::give_row(Batch& batch, std::size_t index, uint8_t* out) {
    const std::size_t stride = shape_.row_bytes + 1, row_bytes = shape_.row_bytes;
    uint8_t* row = batch.bytes.data() + index * stride;
    const uint8_t* above = index == 0 ? above_.data() : row - stride + 1;
    if (!unfilter_png_row(row[0], {row + 1, row_bytes}, above, shape_.pixel_bytes)) {
        unfilter_problem_ = "a row has an unknown filter";
        return false;
    }
    std::memcpy(out, row + 1, row_bytes);
    if (shape_.swap_to_host) big_endian_samples_to_host({out, row_bytes});
    // The batch goes back after its last row: that row is kept for the next batch's first.
    if (index + 1 == batch.rows) std::memcpy(above_.data(), row + 1, row_bytes);
    return true;
}

int StreamPngRows::take_rows(int count, std::span<uint8_t> out) {
    const std::size_t row_bytes = shape_.row_bytes;
    int done = 0;
    std::unique_lock lock(mutex_);
    while (done < count) {
        if (!ahead_ && ready_ == 0 && !finished_) {
            lock.unlock();
            if (!decode_next()) finish();
            lock.lock();
        }
        changed_.wait(lock, [this] { return ready_ > 0 || finished_; });
        if (ready_ == 0) break;
        // The batch is the consumer's until handed back: copied without the lock.
        Batch& batch = batches_[first_];
        lock.unlock();
        const auto n = std::min(std::size_t(count - done), batch.rows - next_row_);
        for (std::size_t i = 0; i < n; ++i) {
            if (!give_row(batch, next_row_, out.data() + std::size_t(done) * row_bytes))
                return done;
            ++done;
            ++next_row_;
        }
        lock.lock();
        if (next_row_ == batch.rows) {
            next_row_ = 0;
            first_ = (first_ + 1) % kBatches;
            --ready_;
            changed_.notify_all();
        }
    }
    return done;
}

}  // namespace engine
