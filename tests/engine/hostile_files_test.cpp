// Hostile files through the whole job: sources and backgrounds cut at every header field, in
// the palette and in a line; sizes at and past the limits; palettes and colour maps the readers
// refuse; colour files of odd lines. Each gives its message, leaves no descriptor open, and
// leaves a destination, whole as its header says, only when the job succeeded.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/job.h"
#include "engine/source_reader.h"
#include "image_test_support.h"
#include "recording_host.h"

namespace engine {
namespace {

using engine_test::Bytes;

// In the tables below, a header or size failure shows the reader's message followed by this
// summary, while a short line shows kLineRead alone.
const std::string kJobSummaryHeader = "Error Message: Error trying to read Source File header";
const std::string kLineRead = "Source File Error: Unable to read source image line";
// The BMP and Targa readers word this message differently by one word, so each is kept as its own
// constant and compared exactly.
const std::string kTooLargeBmp =
    "Source File Error: Image to large...\nMax Width = 8191\nMax Height = 32767";
const std::string kTooLargeTarga =
    "Source File Error: Image too large...\nMax Width = 8191\nMax Height = 32767";

// Counts the entries under /proc/self/fd. The listing's own descriptor is counted on every call,
// so only a change between two counts means a descriptor was left open.
int open_descriptors() {
    using std::filesystem::directory_iterator;
    return int(std::distance(directory_iterator("/proc/self/fd"), directory_iterator()));
}

// Uses the standard 16-colour palette when none is given. A negative height still builds -height
// rows, so the file stays whole and only its header field is out of range.
Bytes bmp_source(int32_t width, int32_t height, std::vector<RGBQUAD> palette = {}) {
    engine_test::BmpFixture fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.palette = palette.empty() ? engine_test::standard_16_palette() : palette;
    const int32_t rows = height < 0 ? -height : height;
    fixture.rows.assign(size_t(rows), Bytes(size_t(width), 7));
    return engine_test::make_bmp(fixture);
}

// A colour-mapped picture gets map type 1 and a map of length × bits / 8 bytes; 256 entries of 24
// bits give 768 bytes. The pixel bytes are width × height × bits / 8; 16 × 4 at 8 bits gives 64.
Bytes targa_source(uint8_t type, uint16_t width, uint16_t height, uint8_t bits,
                   uint16_t map_length = 0, uint8_t map_bits = 0) {
    engine_test::TargaFixture fixture;
    fixture.header = engine_test::targa_header(type, width, height, bits);
    if (type == kTargaColorMapped) {
        fixture.header.color_map_type = 1;
        fixture.header.color_map_length = map_length;
        fixture.header.color_map_entry_size = map_bits;
        fixture.color_map = Bytes(size_t(map_length) * map_bits / 8, 0x60);
    }
    fixture.pixels = Bytes(size_t(width) * height * (bits / 8), 0x20);
    return engine_test::make_targa(fixture);
}

// Truncates to `length` bytes. Every use here cuts inside the file, to end it at a chosen field.
Bytes cut(Bytes bytes, size_t length) {
    bytes.resize(length);
    return bytes;
}

// Declared here so that expect_job can use it before its definition further down.
size_t claimed_size(const Bytes& file);

struct Hostile {
    std::string name;
    Bytes file;
    // The exact sequence of caption and text pairs. An empty list also means run_job must return 1
    // and leave a whole destination.
    std::vector<std::string> messages;  // all the job shows; none for success
};

struct HostileJob : ::testing::Test {
    testing::RecordingHost host;
    Settings settings;
    EngineState engine;
    JobPaths paths;

    // One worker thread keeps the job's message order fixed, so the lists below can be compared as
    // a whole.
    HostileJob() { engine.worker_threads = 1; }

    // Writes the hostile file as the job's file `role` (&paths.source, &paths.background or
    // &paths.color_file), runs the job and checks what every hostile file must leave behind.
    void expect_job(const Hostile& c, std::string JobPaths::*role = &JobPaths::source) {
        SCOPED_TRACE(c.name);
        host = {};
        paths.*role = engine_test::write_file("hostile", c.file);
        paths.destination =
            engine_test::scratch_path(settings.destination_is_targa ? "out.tga" : "out.bmp");
        // Removes the previous case's output, so existence after the run reflects this case alone.
        std::filesystem::remove(paths.destination);
        const int before = open_descriptors();
        const int16_t result = run_job(host, settings, engine, paths);
        // A failure part-way through must still close every file the job opened.
        EXPECT_EQ(open_descriptors(), before);
        std::vector<std::string> texts;
        for (const auto& m : host.messages) texts.push_back(m.caption + ": " + m.text);
        EXPECT_EQ(texts, c.messages);
        EXPECT_EQ(result, c.messages.empty() ? 1 : 0);
        // Only a whole picture becomes the destination; a failed job leaves none, and no
        // temporary file either.
        EXPECT_EQ(std::filesystem::exists(paths.destination), result == 1);
        EXPECT_EQ(engine_test::leftovers(paths.destination), 0);
        if (result == 1) {
            const Bytes written = engine_test::read_file(paths.destination);
            // Catches a destination that was cut short but still renamed into place: its length
            // must equal the size its own header claims.
            EXPECT_EQ(written.size(), claimed_size(written));
        }
    }
};

// The size a destination's header says the whole file has (0 when there is no header).
size_t claimed_size(const Bytes& file) {
    if (file.size() >= 6 && file[0] == 'B' && file[1] == 'M') return engine_test::u32_at(file, 2);
    if (file.size() < kTargaHeaderSize) return 0;
    const size_t map_bytes = size_t(engine_test::u16_at(file, 5)) * (file[7] / 8);
    const size_t pixels = size_t(engine_test::u16_at(file, 12)) * engine_test::u16_at(file, 14);
    return kTargaHeaderSize + file[0] + map_bytes + pixels * (file[16] / 8);
}

TEST_F(HostileJob, BmpSourcesCutAnywhereOrOutOfRange) {
    // The file is 150 bytes long: headers 0–53, palette 54–117, and the first line starting at
    // 118.
    const Bytes whole = bmp_source(16, 4);  // headers 54, palette 64, rows of 8 bytes
    const std::string file_header = "Source File Error: Unable to read source BITMAPFILEHEADER";
    const std::string info_header = "Source File Error: Unable to read source BITMAPINFOHEADER";
    const std::string palette = "Source File Error: Unable to read source palette";
    std::vector<Hostile> cases = {{"whole", whole, {}}};
    // Every cut before byte 14 ends inside the file header, and every cut from 14 to 53 ends
    // inside the info header.
    for (size_t at : {0, 1, 2, 6, 10})
        cases.push_back({"cut in file header at " + std::to_string(at),
                         cut(whole, at),
                         {file_header, kJobSummaryHeader}});
    for (size_t at : {14, 18, 22, 26, 28, 30, 34, 38, 42, 46, 50})
        cases.push_back({"cut in info header at " + std::to_string(at),
                         cut(whole, at),
                         {info_header, kJobSummaryHeader}});
    // The cut at 117 ends one byte before the palette's end.
    for (size_t at : {54, 54 + 30, 117})
        cases.push_back({"cut in palette at " + std::to_string(at),
                         cut(whole, at),
                         {palette, kJobSummaryHeader}});
    // 118 + 3 ends inside the first line and 118 + 8 + 5 inside the second. A short line gives
    // only the line message, with no summary.
    for (size_t at : {118, 118 + 3, 118 + 8 + 5})
        cases.push_back({"cut in the lines at " + std::to_string(at), cut(whole, at), {kLineRead}});
    Bytes ninth_colour = bmp_source(16, 4);
    // Byte 54 + 9 × 4 is the blue of palette entry 9, since RGBQUAD begins with blue. Changing it
    // leaves a palette that the reader refuses.
    ninth_colour[54 + 9 * 4] = 0x40;  // a blue the accepted colours do not hold
    const std::string no_pixels =
        "Source File Error: Source image has no pixels (width or height 0)";
    cases.insert(cases.end(),
                 {
                     {"palette colour not accepted",
                      ninth_colour,
                      {"Source File Error: Unable to use this source palette.  Suggest you create "
                       "your drawing "
                       "with Paintbrush and use the TERVIX.PAL palette file.  If you ARE using "
                       "Paintbrush and "
                       "TERVIX.PAL, this means that TERVIX is not capable of working with 16-color "
                       "BMP files "
                       "created using your graphics driver.  Please try another driver.  If this "
                       "doesn't work, "
                       "please contact the authors.",
                       kJobSummaryHeader}},
                     {"width 0", bmp_source(0, 4), {no_pixels, kJobSummaryHeader}},
                     {"height 0", bmp_source(16, 0), {no_pixels, kJobSummaryHeader}},
                     {"negative height", bmp_source(16, -4), {kTooLargeBmp, kJobSummaryHeader}},
                     {"width 8191", bmp_source(8191, 2), {}},
                     {"height 8191", bmp_source(16, 8191), {}},
                     {"height 8192", bmp_source(16, 8192), {}},
                     {"width 8192", bmp_source(8192, 1), {kTooLargeBmp, kJobSummaryHeader}},
                     {"width 65535", bmp_source(65535, 1), {kTooLargeBmp, kJobSummaryHeader}},
                     {"height 65535 with one row",
                      cut(bmp_source(16, 1), 126),
                      {kTooLargeBmp, kJobSummaryHeader}},
                 });
    // The last case is cut to 54 + 64 + 8 = 126 bytes, one line. The two low bytes of biHeight
    // then become 0xFFFF, so the size check must refuse the file before any line is missed.
    cases.back().file[22] = 0xFF, cases.back().file[23] = 0xFF;  // biHeight 65535
    for (const Hostile& c : cases) expect_job(c);
}

TEST_F(HostileJob, TargaSourcesCutAnywhereOrOutOfRange) {
    const std::string short_header = "Source File Error: Unable to read source BITMAPFILEHEADER";
    const std::string header = "Source File Error: Unable to read source TARGAFILEHEADER";
    const std::string map = "Source File Error: Unable to read source Palette data";
    const Bytes grey = targa_source(kTargaGreyscale, 16, 4, 8);
    const Bytes mapped = targa_source(kTargaColorMapped, 16, 4, 8, 256, 24);
    std::vector<Hostile> cases;
    // Fewer bytes than a BMP's file header are taken for one (the format is told from them).
    for (size_t at : {0, 1, 2, 3, 5, 7, 8, 10, 12})
        cases.push_back({"header cut at " + std::to_string(at),
                         cut(grey, at),
                         {short_header, kJobSummaryHeader}});
    for (size_t at : {14, 16, 17})
        cases.push_back(
            {"header cut at " + std::to_string(at), cut(grey, at), {header, kJobSummaryHeader}});
    // The map fills bytes 18 to 785; the cuts fall at its start, at 318, and one byte before its
    // end.
    for (size_t at : {18, 18 + 300, 18 + 767})
        cases.push_back(
            {"colour map cut at " + std::to_string(at), cut(mapped, at), {map, kJobSummaryHeader}});
    // 18 + 16 + 9 ends nine bytes into the second line of a 16-pixel, 8-bit picture.
    cases.push_back({"cut in a line", cut(grey, 18 + 16 + 9), {kLineRead}});
    for (uint8_t bits : {16, 24, 32})
        cases.push_back({std::to_string(bits) + "-bit colour map",
                         targa_source(kTargaColorMapped, 16, 4, 8, 256, bits),
                         {}});
    cases.push_back({"colour map length 0", targa_source(kTargaColorMapped, 16, 4, 8, 0, 24), {}});
    cases.push_back({"colour map length 257",
                     targa_source(kTargaColorMapped, 16, 4, 8, 257, 24),
                     {"Source File Error: Can't handle more than 256 colors.", kJobSummaryHeader}});
    // The header claims a 255-byte ID field, but the file ends right after the header.
    Bytes id_only = cut(grey, 18);
    id_only[0] = 255;
    cases.push_back({"ID length 255 and nothing after",
                     id_only,
                     {"Source File Error: Unable to read Image ID Field", kJobSummaryHeader}});
    const std::string no_pixels =
        "Source File Error: Source image has no pixels (width or height 0)";
    cases.push_back(
        {"width 0", targa_source(kTargaGreyscale, 0, 4, 8), {no_pixels, kJobSummaryHeader}});
    cases.push_back(
        {"height 0", targa_source(kTargaGreyscale, 16, 0, 8), {no_pixels, kJobSummaryHeader}});
    cases.push_back({"width 8191", targa_source(kTargaTrueColor, 8191, 2, 32), {}});
    cases.push_back({"height 8192", targa_source(kTargaGreyscale, 10, 8192, 8), {}});
    cases.push_back({"width 8192",
                     targa_source(kTargaGreyscale, 8192, 1, 8),
                     {kTooLargeTarga, kJobSummaryHeader}});
    // Cut to the header alone, so the width of 65535 must be refused from the header before any
    // pixels are read.
    cases.push_back({"width 65535",
                     cut(targa_source(kTargaGreyscale, 16, 1, 8), 18),
                     {kTooLargeTarga, kJobSummaryHeader}});
    cases.back().file[12] = 0xFF, cases.back().file[13] = 0xFF;
    cases.push_back({"height 65535",
                     cut(targa_source(kTargaGreyscale, 16, 1, 8), 18),
                     {kTooLargeTarga, kJobSummaryHeader}});
    cases.back().file[14] = 0xFF, cases.back().file[15] = 0xFF;
    for (const Hostile& c : cases) expect_job(c);
}

// The Dual-Image Stereogram's background, cut or out of range, beside a sound source.
TEST_F(HostileJob, BackgroundsCutAnywhereOrOutOfRange) {
    settings.output_style = kDualImage;
    paths.source = engine_test::write_file("source.tga", targa_source(kTargaGreyscale, 40, 4, 8));
    const std::string summary = "Error Message: Error trying to read Background File";
    // Every background failure shows its reader's text, followed by the background summary.
    const auto refused = [&](std::string text) {
        return std::vector<std::string>{"Background File Error: " + text, summary};
    };
    const Bytes grey = targa_source(kTargaGreyscale, 12, 3, 8);
    const Bytes mapped = targa_source(kTargaColorMapped, 12, 3, 8, 256, 24);
    // An 8-bit BMP of 12 × 3 with a palette of 256 entries, 1024 bytes, so 54 + 500 ends inside
    // the palette.
    const Bytes bmp = [] {
        engine_test::BmpFixture fixture;
        fixture.width = 12;
        fixture.height = 3;
        fixture.bits = 8;
        fixture.palette.assign(256, RGBQUAD{1, 2, 3, 0});
        fixture.rows.assign(3, Bytes(12, 9));
        return engine_test::make_bmp(fixture);
    }();
    // Unlike a source, a background must be from 10 to 3000 pixels wide, so 9 and 3001 are both
    // refused.
    const std::string width_range = "Background width must be between 10 and 3000";
    std::vector<Hostile> cases = {
        {"whole greyscale", grey, {}},
        {"whole 256-colour BMP", bmp, {}},
        {"cut before a file header's end", cut(grey, 13),
         refused("Unable to read background BITMAPFILEHEADER")},
        {"Targa header cut", cut(grey, 17), refused("Unable to read background TARGAFILEHEADER")},
        {"BMP info header cut", cut(bmp, 40),
         refused("Unable to read background BITMAPINFOHEADER")},
        {"BMP palette cut", cut(bmp, 54 + 500), refused("Unable to read background palette")},
        {"colour map cut", cut(mapped, 18 + 400),
         refused("Unable to read background Palette data")},
        {"cut in a line", cut(grey, 18 + 12 * 2 + 5),
         refused("Background file is shorter than its width and height require")},
        {"BMP cut in a line", cut(bmp, bmp.size() - 1),
         refused("Background file is shorter than its width and height require")},
        {"colour map length 257", targa_source(kTargaColorMapped, 12, 3, 8, 257, 24),
         refused("Can't handle more than 256 colors.")},
        {"width 9", targa_source(kTargaGreyscale, 9, 3, 8), refused(width_range)},
        {"width 3001", targa_source(kTargaGreyscale, 3001, 1, 8), refused(width_range)},
        {"height 0", targa_source(kTargaGreyscale, 12, 0, 8),
         refused("Background image has no pixels (height 0)")},
    };
    for (uint8_t bits : {16, 24, 32})
        cases.push_back({std::to_string(bits) + "-bit colour map",
                         targa_source(kTargaColorMapped, 12, 3, 8, 256, bits),
                         {}});
    cases.push_back({"colour map length 0", targa_source(kTargaColorMapped, 12, 3, 8, 0, 24), {}});
    Bytes id_only = cut(grey, 18);
    id_only[0] = 255;
    cases.push_back({"ID length 255 and nothing after", id_only,
                     refused("Unable to read background Image ID Field")});
    for (const Hostile& c : cases) {
        // The destination's kind must match the background's, so a file starting "BM" gets a BMP
        // destination. Anything else, files under two bytes included, gets a Targa destination.
        settings.destination_is_targa = c.file.size() < 2 || c.file[0] != 'B' || c.file[1] != 'M';
        expect_job(c, &JobPaths::background);
    }
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Colour definition files of odd lines, read by a Custom Color job.
TEST_F(HostileJob, ColorFilesOfOddLines) {
    settings.output_style = kCustomColor;
    paths.source = engine_test::write_file("source.tga", targa_source(kTargaGreyscale, 40, 4, 8));
    // Both failures add the colour-array summary after the colour file's own message.
    const std::vector<std::string> out_of_range = {
        "Color File Error: Color file values out of range",
        "Error Message: Error trying to set up color arrays"};
    const std::vector<std::string> end_before_start = {
        "Color File Error: End line must be larger than Start line",
        "Error Message: Error trying to set up color arrays"};
    // Numbers that are not there keep the band 0 0 0 1, which is sound.
    // A band line padded with blanks to `length` characters before its line end.
    const auto padded = [](size_t length) {
        // Lines of 79, 80 and 300 characters must all succeed, so long lines are not refused.
        std::string line = "red 0 100 0 100";
        return line + std::string(length - line.size(), ' ') + "\n" + "green 0 50 0 100\n";
    };
    const std::vector<Hostile> cases = {
        {"line of 79 characters", text(padded(79)), {}},
        {"line of 80 characters", text(padded(80)), {}},
        {"line of 300 characters", text(padded(300)), {}},
        {"number past 100", text("red 0 101 0 100\n"), out_of_range},
        {"negative number", text("blue -1 0 0 100\n"), out_of_range},
        {"number past 32 bits", text("green 99999999999 0 0 100\n"), out_of_range},
        {"background out of range", text("black 0 0 200\n"), out_of_range},
        {"missing numbers", text("red 10 20\n"), {}},
        {"missing numbers past a start line", text("red 10 20 50\n"), end_before_start},
        {"keywords only", text("red\ngreen\nblue\nblack\n"), {}},
        {"binary junk", Bytes{0x00, 0xFF, 0x13, 0x80, '\n', 0xC3, 0x28}, {}},
        {"keyword then junk", Bytes{'r', 'e', 'd', 0x00, 0xFF, '5', '\n'}, {}},
        {"empty file", Bytes{}, {}},
    };
    for (const Hostile& c : cases) expect_job(c, &JobPaths::color_file);
}

// A destination that cannot be made or written: the job says so and never succeeds.
TEST_F(HostileJob, DestinationsThatCannotBeWritten) {
    // A whole 40 × 4 greyscale source, so that any failure comes from the destination.
    paths.source = engine_test::write_file("source.tga", targa_source(kTargaGreyscale, 40, 4, 8));
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"/dev/full",
         {"Destination File Error: Unable to write destination BITMAPFILEHEADER",
          "Error Message: Error trying to write to Destination File"}},
        {engine_test::scratch_path("missing-folder/out.bmp"),
         {"Destination File Error: Unable to open destination file",
          "Error Message: Error trying to open Destination File"}},
    };
    for (const auto& [destination, messages] : cases) {
        SCOPED_TRACE(destination);
        host = {};
        paths.destination = destination;
        const int before = open_descriptors();
        EXPECT_EQ(run_job(host, settings, engine, paths), 0);
        // The descriptor count must be unchanged even when opening or writing failed.
        EXPECT_EQ(open_descriptors(), before);
        std::vector<std::string> texts;
        for (const auto& m : host.messages) texts.push_back(m.caption + ": " + m.text);
        EXPECT_EQ(texts, messages);
    }
}

// A host that removes the file being written once the first line is written, as another
// program might; the job must not take the lost file as made.
struct RemovingHost final : Host {
    // The path the job writes to, set per run so leftovers of that destination can be removed.
    std::string destination;
    std::vector<std::string> texts;
    void message_box(std::string_view text, std::string_view caption, MessageIcon) override {
        texts.push_back(std::string(caption) + ": " + std::string(text));
    }
    void clear_status_area() override {}
    // At the first line's progress report, the file being written is removed, so the job's later
    // writes go to a file that is no longer there.
    void show_progress(int line_index, int) override {
        if (line_index == 0) engine_test::remove_leftovers(destination);
    }
};

TEST_F(HostileJob, DestinationRemovedWhileWrittenIsAFailure) {
    paths.source = engine_test::write_file("source.tga", targa_source(kTargaGreyscale, 40, 4, 8));
    // Both the single-source path and the Dual-Image path must report the lost file.
    for (const int16_t style : {kBlackWhite, kDualImage}) {
        settings.output_style = style;
        // The greyscale Targa also serves as background, and a Targa destination matches the kind
        // of both.
        paths.background = paths.source;
        settings.destination_is_targa = 1;
        RemovingHost removing;
        removing.destination = paths.destination = engine_test::scratch_path("removed.tga");
        EXPECT_EQ(run_job(removing, settings, engine, paths), 0);
        EXPECT_EQ(removing.texts,
                  (std::vector<std::string>{
                      "Destination File Error: Unable to write destination image line",
                      "Error Message: Error in writing Destination Line"}));
    }
}

}  // namespace
}  // namespace engine
