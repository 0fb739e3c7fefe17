// The JPEG source through libjpeg-turbo: grey pictures decoded as grey, the rest as RGB, one
// scan line at a time. The library reports errors by a long jump: every call into it is made in
// a function that sets the jump point and holds no object that needs destroying. A damaged file
// is refused, warnings included (a file cut short is a warning to the library, which would
// otherwise fill the missing rows with grey).
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

#include "engine/source_decoder.h"
#include "engine/source_reader_internal.h"

namespace engine {

namespace {

constexpr std::size_t kInputBufferBytes = std::size_t{64} * 1024;

struct JpegErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
};

struct JpegDecoder final : SourceDecoder {
    jpeg_decompress_struct info{};
    JpegErrors errors;
    jpeg_source_mgr input{};
    SourceStream stream;
    std::array<uint8_t, kInputBufferBytes> buffer{};
    bool created = false;
    std::size_t row_bytes = 0;
    std::size_t coefficients = 0;  // bytes of the whole picture's coefficients, when held

    ~JpegDecoder() override {
        if (created) jpeg_destroy_decompress(&info);
    }
    int read_rows(int count, std::span<uint8_t> rows, std::string& problem) override;
    std::size_t held_bytes() const override { return coefficients; }
};

JpegDecoder& decoder_of(j_decompress_ptr info) {
    return *static_cast<JpegDecoder*>(info->client_data);
}

[[noreturn]] void exit_on_error(j_common_ptr info) {
    auto& errors = decoder_of(reinterpret_cast<j_decompress_ptr>(info)).errors;
    info->err->format_message(info, errors.message);
    std::longjmp(errors.jump, 1);
}

// Level -1 is a warning about damaged data: refused like an error. Other levels are tracing.
void refuse_warnings(j_common_ptr info, int level) {
    if (level < 0) exit_on_error(info);
}

void start_input(j_decompress_ptr) {}

boolean fill_input(j_decompress_ptr info) {
    JpegDecoder& decoder = decoder_of(info);
    const std::size_t got = decoder.stream.read(decoder.buffer.data(), decoder.buffer.size());
    if (got == 0) ERREXIT(info, JERR_INPUT_EOF);
    info->src->next_input_byte = decoder.buffer.data();
    info->src->bytes_in_buffer = got;
    return TRUE;
}

void skip_input(j_decompress_ptr info, long count) {
    while (count > 0) {
        if (info->src->bytes_in_buffer == 0) fill_input(info);
        const std::size_t step =
            std::min<std::size_t>(std::size_t(count), info->src->bytes_in_buffer);
        info->src->next_input_byte += step;
        info->src->bytes_in_buffer -= step;
        count -= long(step);
    }
}

void end_input(j_decompress_ptr) {}

// The calls that may jump; each returns false with the library's message in decoder.errors.
bool start_decoding(JpegDecoder& decoder) {
    jpeg_decompress_struct& info = decoder.info;
    if (setjmp(decoder.errors.jump)) return false;
    info.err = jpeg_std_error(&decoder.errors.manager);
    decoder.errors.manager.error_exit = exit_on_error;
    decoder.errors.manager.emit_message = refuse_warnings;
    info.client_data = &decoder;
    jpeg_create_decompress(&info);
    decoder.created = true;
    info.client_data = &decoder;
    decoder.input.init_source = start_input;
    decoder.input.fill_input_buffer = fill_input;
    decoder.input.skip_input_data = skip_input;
    decoder.input.resync_to_restart = jpeg_resync_to_restart;
    decoder.input.term_source = end_input;
    info.src = &decoder.input;
    // A bound the library keeps too, should a picture need more than counted here.
    info.mem->max_memory_to_use = long(kMaxHeldDecodeBytes + (std::size_t(64) << 20));
    jpeg_read_header(&info, TRUE);
    return true;
}

// Grey stays grey; YCbCr and RGB become RGB; other colour spaces (CMYK) are not depth maps.
bool choose_output(JpegDecoder& decoder) {
    jpeg_decompress_struct& info = decoder.info;
    if (info.jpeg_color_space == JCS_GRAYSCALE) {
        info.out_color_space = JCS_GRAYSCALE;
        return true;
    }
    if (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB) {
        info.out_color_space = JCS_RGB;
        return true;
    }
    return false;
}

// A picture in several scans (progressive) is decoded from coefficients of the whole picture,
// held in memory: one block of 64 two-byte coefficients per 8 x 8 samples of each component.
uint64_t coefficient_bytes(jpeg_decompress_struct& info) {
    if (!jpeg_has_multiple_scans(&info)) return 0;
    uint64_t total = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const auto round_up = [](uint64_t value, uint64_t step) {
            return (value + step - 1) / step * step;
        };
        total += round_up(component.width_in_blocks, uint64_t(component.h_samp_factor)) *
                 round_up(component.height_in_blocks, uint64_t(component.v_samp_factor)) *
                 sizeof(JBLOCK);
    }
    return total;
}

bool start_output(JpegDecoder& decoder) {
    if (setjmp(decoder.errors.jump)) return false;
    jpeg_start_decompress(&decoder.info);
    return true;
}

bool read_one_row(JpegDecoder& decoder, uint8_t* out) {
    if (setjmp(decoder.errors.jump)) return false;
    JSAMPROW row = out;
    return jpeg_read_scanlines(&decoder.info, &row, 1) == 1;
}

int JpegDecoder::read_rows(int count, std::span<uint8_t> rows, std::string& problem) {
    int done = 0;
    for (; done < count; ++done) {
        errors.message[0] = '\0';
        if (info.output_scanline >= info.output_height ||
            !read_one_row(*this, rows.data() + std::size_t(done) * row_bytes)) {
            problem = errors.message[0] ? errors.message : "no rows left";
            break;
        }
    }
    return done;
}

void show_jpeg_problem(Host& host, std::string_view problem) {
    std::string text = "Unable to read JPEG source: ";
    text += problem;
    show_source_error(host, text);
}

}  // namespace

bool read_jpeg_source_header(Host& host, const SourceStream& stream, SourceImage& source,
                             const HeldBound& bound) {
    auto decoder = std::shared_ptr<JpegDecoder>(new (std::nothrow) JpegDecoder());
    if (!decoder) {
        show_jpeg_problem(host, "out of memory");
        return false;
    }
    decoder->stream = stream;
    if (!start_decoding(*decoder)) {
        show_jpeg_problem(host, decoder->errors.message);
        return false;
    }
    const jpeg_decompress_struct& info = decoder->info;
    if (info.image_width > JDIMENSION(kMaxImageWidth) ||
        info.image_height > JDIMENSION(kMaxImageHeight)) {
        show_source_error(host,
                          format_too_large("Image too large...\nMax Width = %d\nMax Height = %d"));
        return false;
    }
    if (!choose_output(*decoder)) {
        show_jpeg_problem(host, "only grey and colour (YCbCr or RGB) pictures can be read");
        return false;
    }
    // Before the decoding starts, which reads a picture of several scans whole.
    decoder->coefficients = coefficient_bytes(decoder->info);
    if (!bound.allows(decoder->coefficients, uint64_t(info.image_width) * info.image_height,
                      info.out_color_space == JCS_RGB ? 3 : 1)) {
        show_jpeg_problem(host, kTooMuchMemory);
        return false;
    }
    if (!start_output(*decoder)) {
        show_jpeg_problem(host, decoder->errors.message);
        return false;
    }
    const bool colour = info.out_color_space == JCS_RGB;
    source.format = SourceFormat::Jpeg;
    source.width = int(info.output_width);
    source.height = int(info.output_height);
    source.channels = colour ? 3 : 1;
    source.sample_bits = 8;
    source.file_row_bytes = uint64_t(source.width) * uint64_t(source.channels);
    decoder->row_bytes = std::size_t(source.file_row_bytes);
    act_as_top_to_bottom_targa(source, colour);
    source.decoder = std::move(decoder);
    return true;
}

}  // namespace engine
