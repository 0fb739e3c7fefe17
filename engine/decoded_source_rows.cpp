// PNG and JPEG sources: telling them from their first bytes, the stream their decoders read, and
// the depth of a decoded row (grey level or chosen channel, transparency, inversion).
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/source_decoder.h"
#include "engine/source_reader_internal.h"

namespace engine {

std::size_t SourceStream::read(uint8_t* out, std::size_t size) {
    const std::size_t kept = std::min(size, first_size - first_used);
    std::memcpy(out, first.data() + first_used, kept);
    first_used += kept;
    if (kept == size) return size;
    return kept + file->read_up_to({out + kept, size - kept});
}

bool starts_like_png(std::span<const uint8_t> first) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return first.size() >= sizeof kSignature &&
           std::equal(kSignature, kSignature + 8, first.begin());
}

bool starts_like_jpeg(std::span<const uint8_t> first) {
    return first.size() >= 3 && first[0] == 0xFF && first[1] == 0xD8 && first[2] == 0xFF;
}

void act_as_top_to_bottom_targa(SourceImage& source, bool colour) {
    TARGAFILEHEADER& header = source.targa_header;
    header = TARGAFILEHEADER{};
    header.image_type = colour ? kTargaTrueColor : kTargaGreyscale;
    header.pixel_depth = colour ? 24 : 8;
    header.width = uint16_t(source.width);
    header.height = uint16_t(source.height);
    header.image_descriptor = 0x20;
}

namespace {

template <class Sample>
Sample load(const uint8_t* bytes) {
    Sample value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The depth of every pixel of a decoded row as `Sample` values (8- or 16-bit samples), before
// the scaling to the caller's range: grey level, or the chosen channel; fully transparent
// pixels are the far plane whatever the inversion.
template <class Sample, class Out, class Convert>
void decoded_row_depths(const SourceImage& source, const Settings& settings,
                        std::span<const uint8_t> row, Out* out, Convert convert) {
    constexpr uint32_t kFull = Sample(~Sample(0));
    const std::size_t width = std::size_t(source.width);
    const std::size_t step = std::size_t(source.channels) * sizeof(Sample);
    const int channel = source.channels == 1
                            ? 0
                            : std::clamp<int>(settings.depth_channel, kChannelRed, kChannelBlue);
    const uint32_t flip = settings.invert_depth ? kFull : 0;
    const uint8_t* in = row.data() + std::size_t(channel) * sizeof(Sample);
    if (source.channels == 1) {  // the usual depth map: samples side by side
        for (std::size_t x = 0; x < width; ++x)
            out[x] = convert(load<Sample>(in + x * sizeof(Sample)) ^ flip);
    } else if (source.channels == 4) {
        const uint8_t* alpha = row.data() + 3 * sizeof(Sample);
        for (std::size_t x = 0; x < width; ++x) {
            const uint32_t value = load<Sample>(in + x * step) ^ flip;
            out[x] = load<Sample>(alpha + x * step) == 0 ? Out(0) : convert(value);
        }
    } else {
        for (std::size_t x = 0; x < width; ++x)
            out[x] = convert(load<Sample>(in + x * step) ^ flip);
    }
}

// A 16-bit value as the 8-bit level it stands for: round(v / 257), that is (v + 128) / 257, by
// a 16-bit high multiply that vector loops do eight at a time.
constexpr uint32_t kLevelScale = 65281;
constexpr int16_t level_of_16_bits(uint32_t value) {
    return int16_t((((value * kLevelScale) >> 16) + 128) >> 8);
}

constexpr bool levels_of_16_bits_exact() {
    for (uint32_t value = 0; value <= 0xFFFF; ++value)
        if (level_of_16_bits(value) != int16_t((value + 128) / 257)) return false;
    return true;
}
static_assert(levels_of_16_bits_exact());

// The levels of a 16-bit grey row, the usual depth map: eight at a time as level_of_16_bits
// does one, since the optimised build's compiler makes no vector loop of it by itself.
void grey_levels_of_16_bits(const Settings& settings, const uint8_t* in, std::size_t width,
                            int16_t* out) {
    const uint16_t flip = settings.invert_depth ? 0xFFFF : 0;
    std::size_t x = 0;
#if defined(__SSE2__)
    const __m128i flips = _mm_set1_epi16(int16_t(flip)),
                  scale = _mm_set1_epi16(int16_t(kLevelScale)), half = _mm_set1_epi16(128);
    for (; x + 8 <= width; x += 8) {
        const __m128i values =
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * x)), flips);
        const __m128i levels =
            _mm_srli_epi16(_mm_add_epi16(_mm_mulhi_epu16(values, scale), half), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), levels);
    }
#endif
    for (; x < width; ++x) out[x] = level_of_16_bits(load<uint16_t>(in + 2 * x) ^ flip);
}

}  // namespace

void decode_decoded_source_row(const SourceImage& source, const Settings& settings,
                               std::span<const uint8_t> row, std::span<int16_t> overlay) {
    const int lead_in = source_lead_in(settings);
    int16_t* out = overlay.data() + lead_in;
    if (source.sample_bits == 16 && source.channels == 1)
        grey_levels_of_16_bits(settings, row.data(), std::size_t(source.width), out);
    else if (source.sample_bits == 16)
        decoded_row_depths<uint16_t>(source, settings, row, out, level_of_16_bits);
    else
        decoded_row_depths<uint8_t>(source, settings, row, out,
                                    [](uint32_t v) { return int16_t(v); });
    finish_depth_line(source, lead_in, overlay);
}

void decode_decoded_source_row_precise(const SourceImage& source, const Settings& settings,
                                       std::span<const uint8_t> row, std::span<uint16_t> depth) {
    if (source.sample_bits == 16)
        decoded_row_depths<uint16_t>(source, settings, row, depth.data(),
                                     [](uint32_t v) { return uint16_t(v); });
    else
        decoded_row_depths<uint8_t>(source, settings, row, depth.data(),
                                    [](uint32_t v) { return uint16_t(v * 257); });
}

}  // namespace engine
