// Opening the source, telling its format from its first bytes, and the accepted colours table.
#include "engine/source_reader.h"

#include <fcntl.h>

#include <algorithm>

#include "engine/file_kinds.h"
#include "engine/source_decoder.h"
#include "engine/source_reader_internal.h"
#include "engine/trace.h"

namespace engine {

namespace {

// One table entry: the packed colour key and the depth level returned for it.
struct AcceptedColor {
    uint8_t key;
    uint8_t depth;
};

// Key = top four bits of blue, top two bits of green and of red.
constexpr AcceptedColor kAcceptedColors[] = {
    {0x00, 0},   {0x02, 16},  {0x08, 32},  {0x0A, 48},  {0x80, 64},  {0xB0, 64},  {0x82, 80},
    {0xB2, 80},  {0x88, 96},  {0xB8, 96},  {0x8A, 112}, {0xBA, 112}, {0xCF, 128}, {0x03, 144},
    {0x0C, 160}, {0x0F, 176}, {0xF0, 192}, {0xF3, 208}, {0xFC, 224}, {0xFF, 240},
};

}  // namespace

// The colour is packed into an 8-bit key and the table is searched in order, so the low bits of
// each component never matter and nearby colours share a key. For red 0xC0, green 0x40, blue 0x00:
// blue gives 0x00, green 0x40 >> 4 gives 0x04, red 0xC0 >> 6 gives 0x03, so the key is 0x07. A key
// absent from the table gives -1.
int accepted_color_depth(uint8_t red, uint8_t green, uint8_t blue) {
    const uint8_t key = uint8_t((blue & 0xF0) | ((green >> 4) & 0x0C) | ((red >> 6) & 0x03));
    for (const AcceptedColor& color : kAcceptedColors)
        if (color.key == key) return color.depth;
    return -1;
}

// Every source error goes through here, so each shows the same caption and the stop icon.
void show_source_error(Host& host, std::string_view text) {
    host.message_box(text, kSourceErrorCaption, MessageIcon::Stop);
}

// Standard input is duplicated with close-on-exec, so the handle gets a descriptor of its own,
// distinct from 0. A failed open or duplicate is judged by is_open like any other path.
bool open_source(Host& host, FileHandle& file, std::string_view path) {
    // "-" is standard input.
    file = path == "-" ? FileHandle(::fcntl(0, F_DUPFD_CLOEXEC, 0)) : open_for_reading(path);
    if (file.is_open()) return true;
    show_source_error(host, "Unable to open source file");
    return false;
}

namespace {

// BMP and Targa files are read with seeks: one that comes through a pipe is first copied whole
// into an unnamed temporary file, which then stands for it. True when `file` can be read from
// its start.
bool at_start_of_seekable_copy(FileHandle& file, const SourceStream& stream) {
    // A seekable file is used in place; it already stands past the kind bytes, the same position
    // the copy is given below.
    if (file.is_seekable()) return true;
    // The copy starts with the kind bytes, because they were already taken from the pipe and
    // cannot be read again. The rest of the pipe follows in 64 KiB pieces until read_up_to gives
    // 0.
    FileHandle copy = open_unnamed_temporary();
    if (!copy.is_open() || !copy.write_all({stream.first.data(), stream.first_size})) return false;
    std::array<uint8_t, 1 << 16> buffer;
    for (std::size_t got; (got = file.read_up_to(buffer)) > 0;)
        if (!copy.write_all({buffer.data(), got})) return false;
    if (!copy.seek(stream.first_size)) return false;  // where the kind bytes leave a file
    // The copy replaces the pipe in the caller's own handle, so every later read and seek uses the
    // temporary file.
    file = std::move(copy);
    return true;
}

}  // namespace

// A decoder's own path name wins when it gives one. Otherwise the name follows the format, which
// is how BMP and Targa, having no decoder, are named, and how PNG gets the library name.
std::string_view source_decoder_name(const SourceImage& source) {
    if (source.decoder && !source.decoder->path_taken().empty())
        return source.decoder->path_taken();
    switch (source.format) {
    case SourceFormat::Bmp: return kTraceBmp;
    case SourceFormat::Targa: return kTraceTarga;
    case SourceFormat::Png: return kTracePngLibrary;
    case SourceFormat::Jpeg: return kTraceJpeg;
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

bool read_source_header(Host& host, FileHandle& file, std::span<uint8_t> image_line,
                        SourceImage& source) {
    // Reset first, so a failed read keeps no field, the decoder above all, from an earlier source.
    source = SourceImage{};
    // A pipe cannot seek: it is read from where it stands, which is its start.
    SourceStream stream;
    stream.file = &file;
    // A seekable file is rewound to 0. If that seek fails, no kind bytes are kept, and the source
    // is refused with the BITMAPFILEHEADER message unless an earlier test matches the empty start.
    const bool at_start = !file.is_seekable() || file.seek(0);
    stream.first_size = at_start ? file.read_up_to(stream.first) : 0;
    const std::span<const uint8_t> first(stream.first.data(), stream.first_size);
    bool ok = false;
    // PNG and JPEG are told by their signatures and read without seeking, and a foreign kind is
    // refused next. Only then may a pipe be copied, so a PNG or JPEG source is never copied. BMP
    // is told by 'B','M', and anything else is taken as Targa.
    if (starts_like_png(first)) {
        ok = read_png_source_header(host, stream, source);
    } else if (starts_like_jpeg(first)) {
        ok = read_jpeg_source_header(host, stream, source);
    } else if (const ForeignKind kind = job_foreign_kind(file, first); kind != ForeignKind::None) {
        show_source_error(host, foreign_kind_message("source", kind));
    } else if (first.size() < kSourceKindBytes || !at_start_of_seekable_copy(file, stream)) {
        show_source_error(host, "Unable to read source BITMAPFILEHEADER");
    } else if (first[0] == 'B' && first[1] == 'M') {
        source.format = SourceFormat::Bmp;
        // The kind bytes are exactly kBitmapFileHeaderSize long, so they serve the BMP reader as
        // the file header.
        ok = read_bmp_source_header(host, file, stream.first, source);
    } else {
        source.format = SourceFormat::Targa;
        ok = read_targa_source_header(host, file, image_line, source);
    }
    return ok;
}

// BMP entries follow the row bytes, which hold 4-bit pixels, two per byte: a 6-byte row gives 12
// entries even at width 11. Other formats give one entry per pixel. A negative lead-in counts as 0
// here. With pattern width 100 and a style other than Dual-Image, a 640-wide Targa needs 50 + 640
// = 690 entries.
std::size_t depth_line_entries(const SourceImage& source, const Settings& settings) {
    const std::size_t pixels = source.format == SourceFormat::Bmp
                                   ? std::size_t(source.file_row_bytes) * 2
                                   : std::size_t(source.width);
    return std::size_t(std::max(source_lead_in(settings), 0)) + pixels;
}

// All size checks happen here, before any decoder writes, so the per-format row decoders index
// without bounds checks of their own.
bool source_row_fits(const SourceImage& source, const Settings& settings,
                     std::span<const uint8_t> row, std::span<const int16_t> overlay) {
    return source_lead_in(settings) >= 0 && source.file_row_bytes <= row.size() &&
           depth_line_entries(source, settings) <= overlay.size();
}

int read_source_rows(Host& host, FileHandle& file, const SourceImage& source, int count,
                     std::span<uint8_t> rows) {
    const std::size_t row_bytes = std::size_t(source.file_row_bytes);
    // A non-positive count, a zero row size, or a buffer too small for `count` rows shows the line
    // message and gives 0 rows. Dividing the buffer size by row_bytes avoids overflowing the
    // product.
    if (count <= 0 || row_bytes == 0 || rows.size() / row_bytes < std::size_t(count)) {
        show_source_error(host, kLineReadMessage);
        return 0;
    }
    // PNG and JPEG rows come from the decoder in stream order. Its problem text is added to the
    // message in parentheses, labelled PNG or, for any other format, JPEG.
    if (source.decoder) {
        std::string problem;
        const int got = source.decoder->read_rows(count, rows, problem);
        if (got < count) {
            show_source_error(host, std::string(kLineReadMessage) + " (" +
                                        (source.format == SourceFormat::Png ? "PNG" : "JPEG") +
                                        ": " + problem + ")");
        }
        return got;
    }
    // BMP and Targa rows are raw file bytes. A short read still counts every whole row it got: 2.5
    // rows' worth of bytes returns 2.
    const std::size_t wanted = row_bytes * std::size_t(count);
    const std::size_t got = file.read_up_to(rows.first(wanted));
    if (got < wanted) show_source_error(host, kLineReadMessage);
    return int(got / row_bytes);
}

void decode_source_row(const SourceImage& source, const Settings& settings,
                       std::span<const uint8_t> row, std::span<int16_t> overlay) {
    if (!source_row_fits(source, settings, row, overlay)) return;  // sized by the caller
    // Decoded rows are tested first, because a PNG or JPEG source carries a Targa header but has
    // its own row layout. Only BMP is left for the last branch.
    if (source.decoder)
        decode_decoded_source_row(source, settings, row, overlay);
    else if (source.format == SourceFormat::Targa)
        decode_targa_source_row(source, settings, row, overlay);
    else
        decode_bmp_source_row(source, settings, row, overlay);
}

// The default settings with the Dual-Image style have no lead-in. The two extra entries leave room
// for the two positions past the row that finish_depth_line writes when there is no lead-in.
std::size_t precise_depth_entries(const SourceImage& source) {
    Settings no_lead_in;
    no_lead_in.output_style = kDualImage;
    return depth_line_entries(source, no_lead_in) + 2;
}

void decode_source_row_precise(const SourceImage& source, const Settings& settings,
                               std::span<const uint8_t> row, std::span<uint16_t> depth) {
    // A short depth buffer or row returns with nothing written.
    if (depth.size() < precise_depth_entries(source) || row.size() < source.file_row_bytes) return;
    if (source.decoder) {
        decode_decoded_source_row_precise(source, settings, row, depth);
        return;
    }
    // BMP and Targa levels are 8-bit: decoded as a depth line without lead-in, then widened.
    Settings no_lead_in = settings;
    no_lead_in.output_style = kDualImage;
    // The same storage is viewed as int16_t levels: each level 0..255 is written there, then read
    // back and widened in place.
    const std::span<int16_t> levels(reinterpret_cast<int16_t*>(depth.data()), depth.size());
    // The caller's row may be a whole line buffer; the BMP decoder reads every byte it is given.
    decode_source_row(source, no_lead_in, row.first(source.file_row_bytes), levels);
    // Every entry, the spare ones too, is masked to its low byte and multiplied by 257. Level 200
    // becomes 51400 and 255 becomes 65535, so round(v / 257) gives the level back.
    for (uint16_t& value : depth) value = uint16_t(uint16_t(value & 0xFF) * 257);
}

// Only the lead-in and, with no lead-in, the two entries past the width are written, so the pixel
// entries must already be decoded. With lead-in 3 and a first depth of 40, entries 0..2 become 40.
// The std::min keeps the trailing writes inside the overlay.
void finish_depth_line(const SourceImage& source, int lead_in, std::span<int16_t> overlay) {
    const std::size_t width = std::size_t(source.width);
    int16_t* out = overlay.data() + lead_in;
    std::fill(overlay.begin(), overlay.begin() + lead_in, out[0]);
    if (lead_in == 0) {
        for (std::size_t i = width; i < std::min(width + 2, overlay.size()); ++i)
            overlay[i] = out[width - 1];
    }
}

// Integer division: a pattern width of 101 gives a lead-in of 50.
int source_lead_in(const Settings& settings) {
    return settings.output_style == kDualImage ? 0 : settings.pattern_width / 2;
}

// `text` must hold two %d, taking the width limit and then the height limit. snprintf cuts the
// result at 95 characters.
std::string format_too_large(const char* text) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, text, kMaxImageWidth, kMaxImageHeight);
    return buffer;
}

}  // namespace engine
