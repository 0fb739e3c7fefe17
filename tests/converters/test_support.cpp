/*
 * Helpers for the converter tests that run a program in a forked child, send its standard output
 * and error to files in a scratch directory, and read them back after it exits. Targa and BMP
 * files are built in memory by encoding header records with the engine encoders and appending the
 * other parts in file order, and headers are decoded back with a gtest failure recorded when
 * decoding fails. ScratchTest makes a fresh temporary directory before each test and removes it
 * afterwards. ConverterTest writes its input file into that directory, runs the converter on the
 * input and output names, and checks truncation messages.
 */
#include "test_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace converters_test {

namespace {

// A file that cannot be opened gives an empty string, because the stream yields no characters.
std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void append(Bytes& bytes, std::span<const uint8_t> more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

}  // namespace

const std::vector<engine::RGBQUAD> kDepthPalette = {
    {0, 0, 0, 0},       {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
    {128, 0, 0, 0},     {128, 0, 128, 0}, {128, 128, 0, 0}, {128, 128, 128, 0},
    {192, 192, 192, 0}, {0, 0, 255, 0},   {0, 255, 0, 0},   {0, 255, 255, 0},
    {255, 0, 0, 0},     {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0},
};

// argv is built before fork, so the child only opens, redirects and execs; the pointers point into
// strings the caller owns and execv does not write through them.
RunResult run_program(const std::string& program, const std::string& argv0,
                      const std::vector<std::string>& args, const std::filesystem::path& scratch) {
    const std::filesystem::path out_path = scratch / "stdout.txt";
    const std::filesystem::path err_path = scratch / "stderr.txt";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(argv0.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    RunResult result;
    const pid_t child = fork();
    if (child == 0) {
        // Both files are truncated on every run, so output from an earlier run in the same scratch
        // directory never leaks into this result.
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A failed open or dup2 exits with 127, as a failed execv does, so the parent sees an
        // ordinary exit status and not a test failure.
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    // A failed fork, a failed wait or a child ended by a signal records a failure and returns
    // exit_status -1 with empty out and err.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        ADD_FAILURE() << program << " did not run to its end";
        return result;
    }
    result.exit_status = WEXITSTATUS(status);
    // The files are read only after waitpid returns, when the child has finished writing them.
    result.out = read_text(out_path);
    result.err = read_text(err_path);
    return result;
}

Bytes read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes targa_file(const engine::TARGAFILEHEADER& header, std::span<const uint8_t> id,
                 std::span<const uint8_t> color_map, std::span<const uint8_t> pixels) {
    // The header fills the first kTargaHeaderSize bytes. Nothing checks id_length or the colour
    // map fields against the spans, so tests can build inconsistent or cut files on purpose.
    Bytes bytes(engine::kTargaHeaderSize);
    engine::encode_targa_header(header, bytes);
    append(bytes, id);
    append(bytes, color_map);
    append(bytes, pixels);
    return bytes;
}

Bytes bmp_file(const engine::BITMAPFILEHEADER& file_header,
               const engine::BITMAPINFOHEADER& info_header,
               std::span<const engine::RGBQUAD> palette, std::span<const uint8_t> rows) {
    Bytes bytes(engine::kBitmapFileHeaderSize + engine::kBitmapInfoHeaderSize);
    engine::encode_bitmap_file_header(file_header, bytes);
    // The info header is encoded right after the file header; palette entries then follow, each
    // encoded to kRgbQuadSize bytes.
    engine::encode_bitmap_info_header(info_header,
                                      std::span(bytes).subspan(engine::kBitmapFileHeaderSize));
    for (const engine::RGBQUAD& entry : palette) {
        std::array<uint8_t, engine::kRgbQuadSize> quad;
        engine::encode_rgb_quad(entry, quad);
        append(bytes, quad);
    }
    append(bytes, rows);
    return bytes;
}

engine::TARGAFILEHEADER decode_targa(std::span<const uint8_t> file) {
    engine::TARGAFILEHEADER header;
    // EXPECT rather than ASSERT: a failed decode is recorded, but the header is still returned so
    // the test goes on.
    EXPECT_TRUE(engine::decode_targa_header(file, header));
    return header;
}

engine::BITMAPFILEHEADER decode_bmp_file_header(std::span<const uint8_t> file) {
    engine::BITMAPFILEHEADER header;
    EXPECT_TRUE(engine::decode_bitmap_file_header(file, header));
    return header;
}

engine::BITMAPINFOHEADER decode_bmp_info_header(std::span<const uint8_t> file) {
    engine::BITMAPINFOHEADER header;
    // The size check comes first because subspan with an offset past the end is undefined
    // behaviour.
    EXPECT_TRUE(
        file.size() >= engine::kBitmapFileHeaderSize &&
        engine::decode_bitmap_info_header(file.subspan(engine::kBitmapFileHeaderSize), header));
    return header;
}

// Fields not set here keep the values of a default-constructed TARGAFILEHEADER.
engine::TARGAFILEHEADER targa_header(uint8_t type, uint16_t width, uint16_t height, uint8_t bits) {
    engine::TARGAFILEHEADER header;
    header.image_type = type;
    header.width = width;
    header.height = height;
    header.pixel_depth = bits;
    return header;
}

// The input file is rewritten on each call, and the arguments are the input name, the output name,
// then extra.
RunResult ConverterTest::convert(const Bytes& input, const std::vector<std::string>& extra) {
    write_file(in(), input);
    std::vector<std::string> args = {in(), out()};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_with(args);
}

void ConverterTest::expect_cuts_reported(const Bytes& whole, std::span<const Cut> cuts) {
    for (const Cut& cut : cuts) {
        // Each cut keeps only the first cut.length bytes of whole; the error is expected on
        // standard output with exit status 1.
        const RunResult result = convert(Bytes(whole.begin(), whole.begin() + long(cut.length)));
        EXPECT_EQ(result.exit_status, 1) << cut.length;
        EXPECT_NE(
            result.out.find("\nERROR: Input file '" + in() + "' ends before " + cut.part + "!\n"),
            std::string::npos)
            << cut.length << result.out;
    }
}

void ScratchTest::SetUp() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "converters_test_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the mutable buffer of pattern. On failure
    // ASSERT ends the test with dir_ still empty.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
}

// remove_all deletes the directory with everything the run left in it, output files included.
void ScratchTest::TearDown() { std::filesystem::remove_all(dir_); }

}  // namespace converters_test
