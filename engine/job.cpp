// The job, step by step. Each step that can fail shows the summary message after the message of
// the part that failed; the Job record releases whatever was obtained when it goes out of scope.
#include "engine/job.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <new>
#include <span>

#include "engine/atomic_destination.h"
#include "engine/background_reader.h"
#include "engine/color_setup.h"
#include "engine/depth_line.h"
#include "engine/destination_writer.h"
#include "engine/dual_line_generator.h"
#include "engine/file_handle.h"
#include "engine/fine_line.h"
#include "engine/line_batches.h"
#include "engine/line_generator.h"
#include "engine/png_destination.h"
#include "engine/shift_table.h"
#include "engine/source_reader.h"
#include "engine/trace.h"
#include "engine/working_blocks.h"

namespace engine {
namespace {

// Everything a job holds from its start to its return.
struct Job {
    FileHandle source_file;
    AtomicDestination destination;   // replaces the destination only when the job succeeds
    bool destination_given = false;  // the caller's file, not one the job makes
    FileHandle background_file;      // Dual-Image Stereogram only
    std::unique_ptr<BackgroundImage> background;  // its header
    ZeroedBlock<uint32_t> background_rows;        // the background row of every line in flight
    ZeroedBlock<uint8_t> image_line;  // scratch for headers, colour maps, background rows
    SourceImage source;
    ShiftTable shifts{};
    LineBatches batches;
    PngDestination png;  // a PNG destination's encoder
    FineLine fine;       // oversampled or symmetric lines

    std::span<uint8_t> image_line_span() { return {image_line.get(), kImageLineBytes}; }
};

void show_job_error(Host& host, std::string_view text) {
    host.message_box(text, kJobErrorCaption, MessageIcon::Stop);
}

bool allocate_image_line(Host& host, Job& job) {
    job.image_line = allocate_zeroed<uint8_t>(kImageLineBytes);
    if (!job.image_line) show_job_error(host, "Error trying to allocate memory for Image line");
    return job.image_line != nullptr;
}

int source_descriptor(const SourceImage& source) {
    return is_targa_like(source.format) ? source.targa_header.image_descriptor : 0;
}

// Each thread started costs its start and the pages of its working memory; a share of
// kPixelsPerThread positions repays that. So a small picture is done by the calling thread alone,
// and a larger one by as many threads as it repays, up to one per processor, unless the caller
// asks for a number.
unsigned job_threads(unsigned requested, const Settings& settings, const SourceImage& source) {
    if (requested != 0) return worker_thread_count(requested);
    const int64_t positions =
        int64_t(source.width) * source.height * std::max<int>(settings.oversample, 1);
    return unsigned(std::clamp<int64_t>(positions / kPixelsPerThread, 1, worker_thread_count(0)));
}

LineSizes line_sizes(const Settings& settings, const SourceImage& source,
                     const BackgroundImage* background) {
    LineSizes sizes;
    sizes.width = source.width;
    sizes.height = source.height;
    sizes.pattern_width = settings.pattern_width;
    sizes.subpixels = std::max<int>(settings.oversample, 1);
    // The depth filter and inversion reach width + pattern width entries.
    sizes.depth_entries = std::max(depth_line_entries(source, settings),
                                   std::size_t(source.width) + std::size_t(settings.pattern_width));
    sizes.source_row_bytes = std::size_t(source.file_row_bytes);
    sizes.destination_row_bytes = destination_row_bytes(settings, source, background);
    return sizes;
}

// Opens the background and reads its header; its width becomes the pattern width.
bool prepare_background(Host& host, Settings& settings, const JobPaths& paths, Job& job) {
    job.background.reset(new (std::nothrow) BackgroundImage());
    if (!job.background) {
        show_job_error(host, "Error trying to allocate memory for Background");
        return false;
    }
    if (!open_background(host, job.background_file, paths.background) ||
        !read_background_header(host, job.background_file, job.image_line_span(),
                                *job.background)) {
        show_job_error(host, "Error trying to read Background File");
        return false;
    }
    settings.pattern_width = static_cast<int16_t>(job.background->width);
    return true;
}

// The Dual-Image Stereogram's background rows of the lines in flight.
bool allocate_background_rows(Job& job) {
    if (!job.background) return true;
    job.background_rows = allocate_zeroed<uint32_t>(std::size_t(job.batches.window) *
                                                    std::size_t(job.background->width));
    return job.background_rows != nullptr;
}

bool fine_lines(const Settings& settings) {
    return settings.oversample > 1 || settings.hidden_surfaces;
}

bool prepare_fine_lines(Host& host, const Settings& settings, const EngineState& engine, Job& job) {
    // The colours of the destination the picture stands for: a PNG destination's are those of
    // the source's own kind, whose Random Color palette is the colour arrays when it is a BMP.
    const Settings own = png_picture_settings(settings, job.source, job.background.get());
    const bool arrays = own.output_style == kRandomColor && !own.destination_is_targa;
    std::array<uint32_t, kPaletteSize> palette;
    for (int i = 0; i < kPaletteSize; ++i) {
        const auto at = std::size_t(i);
        palette[at] = arrays ? uint32_t(uint8_t(engine.colors.red[at])) << 16 |
                                   uint32_t(uint8_t(engine.colors.green[at])) << 8 |
                                   uint8_t(engine.colors.blue[at])
                             : targa_palette_color(own, engine.colors, i);
    }
    const bool filter = is_targa_like(job.source.format) && settings.filter;
    job.fine = make_fine_line(settings, job.shifts, palette, job.source.width, job.source.height,
                              job.source.width + settings.pattern_width, filter,
                              true_color_rows_are_grey(settings, job.background.get()));
    const bool prepared = prepare_fine_workspaces(job.batches, job.fine);
    // An oversampled line takes the source's pixels at full precision (16-bit PNG samples).
    if (prepared && settings.oversample > 1) {
        for (FineWorkspace& workspace : job.batches.fine_workspaces)
            workspace.precise.assign(precise_depth_entries(job.source), 0);
    }
    if (!prepared) show_job_error(host, "Error trying to allocate memory for Line array");
    return prepared;
}

// Everything before the line loop: the source and background opened and their headers read,
// the working memory and the colours had, the destination made and its header written. False
// after the messages of a failure. For the Dual-Image Stereogram `settings` takes the
// background's width as its pattern width.
bool prepare_job(Host& host, Settings& settings, EngineState& engine, const JobPaths& paths,
                 Job& job) {
    if (!open_source(host, job.source_file, paths.source)) {
        show_job_error(host, "Error opening Source File");
        return false;
    }
    if (!allocate_image_line(host, job)) return false;
    if (!read_source_header(host, job.source_file, job.image_line_span(), job.source)) {
        show_job_error(host, "Error trying to read Source File header");
        return false;
    }
    if (settings.output_style == kDualImage && !prepare_background(host, settings, paths, job))
        return false;
    // The line batches need the picture's size; they are had before any file is written.
    if (!prepare_line_batches(job.batches, line_sizes(settings, job.source, job.background.get()),
                              job_threads(engine.worker_threads, settings, job.source)) ||
        !allocate_background_rows(job)) {
        show_job_error(host, "Error trying to allocate memory for Line array");
        return false;
    }
    if (settings.output_style == kRandomColor || settings.output_style == kCustomColor) {
        // A PNG destination gets the colours of the destination it stands for.
        if (!set_up_colors(host, png_picture_settings(settings, job.source, nullptr),
                           source_descriptor(job.source), paths.color_file.c_str(), engine.colors,
                           engine.random)) {
            show_job_error(host, "Error trying to set up color arrays");
            return false;
        }
    }
    // An oversampled picture needs a true-colour destination; refused before the file is made,
    // so an existing file of that name is left as it was.
    if (settings.oversample > 1 && !settings.destination_is_targa && !settings.destination_is_png) {
        host.message_box(kOversampleNeedsTrueColorMessage, kDestinationErrorCaption,
                         MessageIcon::Stop);
        show_job_error(host, "Error trying to write to Destination File");
        return false;
    }
    if (fine_lines(settings) && !prepare_fine_lines(host, settings, engine, job)) return false;
    // A destination the background cannot fill is refused before the file is made, so an
    // existing file of that name is left as it was.
    if (settings.output_style == kDualImage && !settings.destination_is_png &&
        !dual_destination_matches_background(host, settings.destination_is_targa,
                                             *job.background)) {
        show_job_error(host, "Error trying to write to Destination File");
        return false;
    }
    const bool destination_open =
        job.destination_given ? job.destination.file().is_open()
                              : create_destination(host, job.destination, paths.destination);
    if (!destination_open) {
        show_job_error(host, "Error trying to open Destination File");
        return false;
    }
    const bool header_written =
        settings.destination_is_png
            ? write_png_destination_header(host, job.destination.file(), settings, job.source,
                                           engine.colors, job.background.get(),
                                           job_threads(engine.worker_threads, settings, job.source),
                                           job.png)
            : write_destination_header(host, job.destination.file(), settings, job.source,
                                       engine.colors, job.background.get(), job.image_line_span());
    if (!header_written) {
        show_job_error(host, "Error trying to write to Destination File");
        return false;
    }
    job.shifts = build_shift_table(settings);
    if (settings.destination_is_png) {  // PNG rows are red, green, blue, upright
        job.fine.red_first = true;
        job.fine.mirror = job.png.mirror;
    }
    return true;
}

// The background row of line y, among those of the lines in flight.
std::span<uint32_t> background_row(const Job& job, int y) {
    const std::size_t width = std::size_t(job.background->width);
    return {job.background_rows.get() + std::size_t(y % job.batches.window) * width, width};
}

// Reads the source rows of lines first.. and, for the Dual-Image Stereogram, their background
// rows; returns the lines read whole. A line's source row is read before its background row, so
// the messages are those of the first read that failed.
int read_lines(Host& host, const Settings& settings, Job& job, int first, int count,
               std::span<uint8_t> rows) {
    if (settings.output_style != kDualImage)
        return read_source_rows(host, job.source_file, job.source, count, rows);
    HeldMessages source_messages;
    const int got = read_source_rows(source_messages, job.source_file, job.source, count, rows);
    for (int i = 0; i < got; ++i) {
        if (!read_background_row(host, job.background_file, first + i, job.image_line_span(),
                                 *job.background, background_row(job, first + i))) {
            show_job_error(host, "Error trying to read Background File");
            return i;
        }
    }
    source_messages.pass_on(host);
    return got;
}

// The file row of a Dual-Image line from its background columns.
void pack_dual_line(const Settings& settings, const Job& job, int y,
                    std::span<const int16_t> columns, std::span<uint8_t> row) {
    const std::span<const uint32_t> pixels = background_row(job, y);
    if (settings.oversample > 1)
        average_dual_row(job.fine, *job.background, pixels, columns, row);
    else if (settings.destination_is_png)
        pack_png_dual_row(job.png, pixels, columns, row);
    else
        pack_dual_row(settings.destination_is_targa, *job.background, pixels, columns, row);
}

// The lines: read, linked, coloured (random-dot styles), made into rows and written.
bool run_lines(Host& host, const Settings& settings, EngineState& engine, Job& job) {
    const LineParams params =
        make_line_params(settings, job.shifts, job.source.width, job.source.height);
    LineLoop loop;
    loop.settings = &settings;
    loop.params = &params;
    loop.guide_lines = guide_dot_count(job.source.height);
    loop.filter = is_targa_like(job.source.format) && settings.filter;
    if (fine_lines(settings)) loop.fine = &job.fine;
    int next_line = 0;  // read in order, by one thread at a time
    loop.read_rows = [&](Host& reader_host, int count, std::span<uint8_t> rows) {
        const int got = read_lines(reader_host, settings, job, next_line, count, rows);
        next_line += got;
        return got;
    };
    loop.decode_row = [&](std::span<const uint8_t> row, std::span<int16_t> depth) {
        decode_source_row(job.source, settings, row, depth);
    };
    if (settings.oversample > 1) {
        loop.decode_precise = [&](std::span<const uint8_t> row, std::span<uint16_t> depth) {
            decode_source_row_precise(job.source, settings, row, depth);
        };
    }
    if (settings.output_style == kDualImage) {
        loop.pack_dual_row = [&](int y, std::span<const int16_t> columns, std::span<uint8_t> row) {
            pack_dual_line(settings, job, y, columns, row);
        };
    } else if (settings.destination_is_png) {
        loop.pack_row = [&](std::span<const int16_t> line, std::span<uint8_t> row) {
            pack_png_destination_row(job.png, line, row);
        };
    } else {
        loop.pack_row = [&](std::span<const int16_t> line, std::span<uint8_t> row) {
            pack_destination_row(settings, job.source, line, row);
        };
    }
    if (settings.destination_is_png)
        loop.write_rows = [&](std::span<const uint8_t> rows) {
            return add_png_destination_rows(job.png, rows);
        };
    else
        loop.write_rows = [&](std::span<const uint8_t> rows) {
            return job.destination.file().write_up_to(rows);
        };
    loop.show_write_failure = [](Host& writer_host) {
        show_destination_line_error(writer_host);
        show_job_error(writer_host, "Error in writing Destination Line");
    };
    return run_line_batches(host, loop, engine.random, job.batches);
}

// The system's reasons behind the messages shown, for the files that have one.
void tell_file_failures(Host& host, const JobPaths& paths, const Job& job) {
    const struct {
        const std::string& path;
        int error;
    } files[] = {
        {paths.source, job.source_file.error()},
        {paths.background, job.background_file.error()},
        {paths.destination, job.destination.error()},
    };
    for (const auto& file : files)
        if (file.error != 0) host.file_failed(file.path, file.error);
}

}  // namespace

int16_t run_job(Host& host, const Settings& requested, EngineState& engine, const JobPaths& paths,
                const FileHandle* destination) {
    if (requested.output_style != kBlackWhite && requested.output_style != kRandomColor &&
        requested.output_style != kCustomColor && requested.output_style != kDualImage) {
        show_job_error(host, "This output style is not available");
        return 0;
    }
    Settings settings = requested;  // the Dual-Image Stereogram takes the background's width
    Job job;
    if (destination) {
        // A descriptor of its own, which the job closes like a file it made.
        job.destination.adopt(FileHandle(::dup(destination->descriptor())));
        job.destination_given = true;
    }
    bool prepared = false;
    {
        const TraceStage stage("prepare");
        prepared = prepare_job(host, settings, engine, paths, job);
    }
    if (!prepared) {
        tell_file_failures(host, paths, job);
        return 0;
    }

    host.clear_status_area();
    const bool all_lines = run_lines(host, settings, engine, job);
    trace_source(paths.source, source_decoder_name(job.source));
    // A PNG destination's last rows and end chunk are written now.
    bool finished = true;
    {
        const TraceStage stage("finish");
        finished = !all_lines || !settings.destination_is_png || finish_png_destination(job.png);
    }
    host.clear_status_area();
    if (!finished) {
        show_destination_line_error(host);
        show_job_error(host, "Error in writing Destination Line");
        tell_file_failures(host, paths, job);
        return 0;
    }

    // Only a whole picture that reached the disk replaces the destination; otherwise the
    // destination (or its absence) stays as it was.
    if (all_lines && !job.destination.commit()) {
        show_destination_line_error(host);
        show_job_error(host, "Error in writing Destination Line");
        tell_file_failures(host, paths, job);
        return 0;
    }
    if (!all_lines) tell_file_failures(host, paths, job);
    return all_lines ? 1 : 0;
}

}  // namespace engine
