// Pictures of kinds that are not read (GIF, WebP, TIFF), text and empty files: told from their
// first bytes and refused with a message that names them, as sources and as backgrounds. Files
// that could be Targa or BMP files, cut ones included, are left to those readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/file_kinds.h"
#include "engine/job.h"
#include "engine/picture.h"
#include "image_test_support.h"
#include "recording_host.h"

namespace engine {
namespace {

using engine_test::Bytes;

Bytes text_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes with_tail(std::string_view head, std::size_t size) {
    Bytes bytes(head.begin(), head.end());
    bytes.resize(size, 0);
    return bytes;
}

Bytes webp() {
    Bytes bytes = with_tail("RIFF", 40);  // then the size, little-endian
    bytes[4] = 0x24;
    bytes[5] = 0x10;
    const std::string_view kind = "WEBPVP8 ";
    std::copy(kind.begin(), kind.end(), bytes.begin() + 8);
    return bytes;
}

Bytes grey_targa() { return engine_test::disc_targa(40, 8); }

TEST(ForeignKind, IsToldOnlyWhereNoTargaOrBmpFileCouldStartSo) {
    const struct {
        const char* name;
        Bytes first;
        ForeignKind kind;
    } cases[] = {
        {"empty", {}, ForeignKind::Empty},
        {"GIF87a", with_tail("GIF87a", 40), ForeignKind::Gif},
        {"GIF89a", with_tail("GIF89a", 40), ForeignKind::Gif},
        {"WebP", webp(), ForeignKind::WebP},
        {"RIFF of another kind", with_tail("RIFF\x24\x10\x01\x01WAVEfmt ", 40), ForeignKind::None},
        {"TIFF, little-endian", with_tail(std::string_view("II*\0\x08", 5), 40), ForeignKind::Tiff},
        {"TIFF, big-endian", with_tail(std::string_view("MM\0*\0", 5), 40), ForeignKind::Tiff},
        {"text", text_bytes("P3\n# a picture as text\n"), ForeignKind::Text},
        {"UTF-8 text", text_bytes("H\xC3\xB6he der Tiefe\r\n"), ForeignKind::Text},
        {"text shorter than a header", text_bytes("hello\n"), ForeignKind::None},
        {"text after BM", text_bytes("BMW and other cars\n"), ForeignKind::None},
        {"grey Targa", grey_targa(), ForeignKind::None},
        {"Targa cut to two bytes", with_tail("", 2), ForeignKind::None},
        {"text with a NUL", with_tail("a line", 20), ForeignKind::None},
    };
    for (const auto& c : cases) EXPECT_EQ(foreign_kind(c.first), c.kind) << c.name;
}

struct ForeignFiles : ::testing::Test {
    testing::RecordingHost host;
    Settings settings;
    EngineState engine;
    JobPaths paths;
    ForeignFiles() { engine.worker_threads = 1; }

    // The first message the job shows with `file` as its file `role`.
    std::string first_message(const Bytes& file, std::string JobPaths::*role) {
        host = {};
        paths.*role = engine_test::write_file("foreign", file);
        paths.destination = engine_test::scratch_path("out.tga");
        EXPECT_EQ(run_job(host, settings, engine, paths), 0);
        EXPECT_FALSE(std::filesystem::exists(paths.destination));
        return host.messages.empty() ? "" : host.messages[0].caption + ": " + host.messages[0].text;
    }
};

const std::string kRead = ": only PNG, JPEG, BMP and Targa pictures can be read";

TEST_F(ForeignFiles, AreRefusedAsSourcesAndBackgroundsByName) {
    settings.destination_is_targa = true;
    const struct {
        Bytes file;
        std::string what;
    } cases[] = {
        {with_tail("GIF89a", 800), "a GIF picture"},
        {webp(), "a WebP picture"},
        {with_tail(std::string_view("II*\0", 4), 800), "a TIFF picture"},
        {text_bytes("stereogram notes, not a picture\n"), "text, not a picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings.output_style = kBlackWhite;
        EXPECT_EQ(first_message(c.file, &JobPaths::source),
                  "Source File Error: The source file is " + c.what + kRead);
        settings.output_style = kDualImage;
        paths.source = engine_test::write_file("source.tga", grey_targa());
        EXPECT_EQ(first_message(c.file, &JobPaths::background),
                  "Background File Error: The background file is " + c.what + kRead);
    }
}

// The main window's readers keep their messages for an empty file; a reader of whole pictures
// names it.
TEST_F(ForeignFiles, AnEmptyFileKeepsTheReadersMessage) {
    EXPECT_EQ(first_message({}, &JobPaths::source),
              "Source File Error: Unable to read source BITMAPFILEHEADER");
    Picture picture;
    std::string problem;
    EXPECT_FALSE(read_picture(engine_test::write_file("empty.png", {}), picture, problem));
    EXPECT_EQ(problem, "The picture file is empty" + kRead);
}

}  // namespace
}  // namespace engine
