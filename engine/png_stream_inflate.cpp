#include "engine/png_stream_inflate.h"

#include <isa-l/igzip_lib.h>

#include <new>

namespace engine {

ZlibStreamInflater::ZlibStreamInflater() : state_(new (std::nothrow) inflate_state) {
    if (!state_) return;
    isal_inflate_init(state_.get());
    state_->crc_flag = ISAL_ZLIB;  // reads the zlib header, checks the Adler-32 at the end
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
    inflate_state& state = *state_;
    state.next_in = const_cast<uint8_t*>(input.data());
    state.avail_in = uint32_t(input.size());
    state.next_out = out.data();
    state.avail_out = uint32_t(out.size());
    const int status = isal_inflate(&state);
    input = input.subspan(input.size() - state.avail_in);
    written = out.size() - state.avail_out;
    if (status == ISAL_INCORRECT_CHECKSUM) return fail(kPngChecksumWrong);
    if (status != ISAL_DECOMP_OK) return fail(kPngDataDamaged);
    if (state.block_state != ISAL_BLOCK_FINISH) return InflateStatus::More;
    ended_ = true;
    return input.empty() ? InflateStatus::End : fail(kPngDataAfterStream);
}

}  // namespace engine
