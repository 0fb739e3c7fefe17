#include "engine/png_stream_inflate.h"

#include <algorithm>
#include <new>

// ISA-L is x86 code: where it is missing (WebAssembly) zlib inflates the stream, with the same
// results and messages.
#if __has_include(<isa-l/igzip_lib.h>)
#include <isa-l/igzip_lib.h>
#define TERVIX_HAS_ISAL 1
#else
#include <zlib.h>
#define TERVIX_HAS_ISAL 0
struct inflate_state {
    z_stream zlib{};
    bool ready = false;
    inflate_state() = default;
    inflate_state(const inflate_state&) = delete;
    inflate_state& operator=(const inflate_state&) = delete;
    ~inflate_state() {
        if (ready) inflateEnd(&zlib);
    }
};
#endif

namespace engine {

ZlibStreamInflater::ZlibStreamInflater() : state_(new (std::nothrow) inflate_state) {
    if (!state_) return;
#if TERVIX_HAS_ISAL
    isal_inflate_init(state_.get());
    state_->crc_flag = ISAL_ZLIB;  // reads the zlib header, checks the Adler-32 at the end
#else
    state_->ready = inflateInit(&state_->zlib) == Z_OK;
    if (!state_->ready) state_.reset();
#endif
}

ZlibStreamInflater::~ZlibStreamInflater() = default;

InflateStatus ZlibStreamInflater::fail(std::string_view problem) {
    problem_ = problem;
    return InflateStatus::Damaged;
}

InflateStatus ZlibStreamInflater::inflate(std::span<const uint8_t>& input, std::span<uint8_t> out,
                                          std::size_t& written) {
    written = 0;
    if (!problem_.empty()) return InflateStatus::Damaged;
    if (ended_) return input.empty() ? InflateStatus::End : fail(kPngDataAfterStream);
#if TERVIX_HAS_ISAL
    inflate_state& state = *state_;
    state.next_in = const_cast<uint8_t*>(input.data());
    state.avail_in = uint32_t(input.size());
    state.next_out = out.data();
    state.avail_out = uint32_t(out.size());
    const int status = isal_inflate(&state);
    // At the stream's end ISA-L gives back the whole bytes it read ahead, which may be more than
    // this call's input: then bytes of an earlier piece follow the stream too.
    const bool gave_back_more = state.avail_in > input.size();
    input = input.subspan(input.size() - std::min<std::size_t>(state.avail_in, input.size()));
    written = out.size() - state.avail_out;
    if (status == ISAL_INCORRECT_CHECKSUM) return fail(kPngChecksumWrong);
    if (status != ISAL_DECOMP_OK) return fail(kPngDataDamaged);
    if (state.block_state != ISAL_BLOCK_FINISH) return InflateStatus::More;
#else
    z_stream& stream = state_->zlib;
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = uInt(input.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    const int status = ::inflate(&stream, Z_NO_FLUSH);
    const bool gave_back_more = false;  // zlib reads no further than the stream's end
    input = input.subspan(input.size() - stream.avail_in);
    written = out.size() - stream.avail_out;
    if (status == Z_DATA_ERROR && stream.msg != nullptr &&
        std::string_view(stream.msg) == "incorrect data check")
        return fail(kPngChecksumWrong);
    // Z_BUF_ERROR: no progress without more input or room, which the caller gives.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
        return fail(kPngDataDamaged);
    if (status != Z_STREAM_END) return InflateStatus::More;
#endif
    ended_ = true;
    return input.empty() && !gave_back_more ? InflateStatus::End : fail(kPngDataAfterStream);
}

}  // namespace engine
