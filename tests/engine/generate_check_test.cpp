// The checks before a job: the same rules for the main window and tervix-batch.
#include "engine/generate_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <span>

#include "image_test_support.h"

namespace {

using engine::JobPaths;

// Empty names count as a clash here: a case with no source, or with no source and no destination,
// gets this message before any check of kinds. Names that differ only in letter case are taken as
// different files.
constexpr const char* kDiffer = "Source, Destination, and Background files must be different";
// The destination's kind must match the source's, or the background's in a Dual-Image job. In the
// cases below, a .jpeg or .jpg source counts as Targa, a .jpg destination counts as BMP, and a PNG
// destination passes beside a BMP or Targa source.
constexpr const char* kLikeSource = "Destination file must be same type as Source.";
constexpr const char* kLikeBackground = "Destination file must be same type as Background.";

// One row of a table: the output style, the four job paths, and the message that generate_check
// must return.
struct CheckCase {
    int16_t style;
    JobPaths paths;
    const char* message;  // nullptr: the job may run
};

// A missing message is compared as "(none)", so a failure shows the expected text beside that
// word. In the else branch, gtest evaluates the streamed operands only when the expectation fails,
// so *message is read only when it holds a value.
void expect_messages(std::span<const CheckCase> cases) {
    for (const CheckCase& c : cases) {
        const auto message = engine::generate_check(c.style, c.paths);
        if (c.message)
            EXPECT_EQ(message.value_or("(none)"), c.message)
                << c.paths.source << " " << c.paths.destination;
        else
            EXPECT_FALSE(message) << *message << " " << c.paths.source << " "
                                  << c.paths.destination;
    }
}

// Only the last path component's extension counts. "/d.tga/a" and "/d/a.tga.bmp" are not Targa
// names, ".tga" on its own is one, and "a.tgax" passes because its first four characters, dot
// included, are ".tga" in any letter case.
TEST(GenerateCheck, TargaNamesGoByTheFirstFourCharactersOfTheExtension) {
    const struct {
        const char* name;
        bool targa;
    } cases[] = {
        {"a.tga", true},         {"a.TGA", true},         {"a.Tga", true}, {"a.tgax", true},
        {"/d/a.tga.bmp", false}, {"a.tg", false},         {"tga", false},  {"a", false},
        {"/d.tga/a", false},     {"/d.tga/a.bmp", false}, {".tga", true},  {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::is_targa_name(c.name), c.targa) << c.name;
}

// The order matters: a clash of names or an empty name is reported before a kind mismatch. A
// Dual-Image job compares the destination with the background, not the source.
TEST(GenerateCheck, TheMainWindowsMessagesInItsOrder) {
    const CheckCase cases[] = {
        {engine::kBlackWhite, {"", "", "", ""}, kDiffer},
        {engine::kBlackWhite, {"a.bmp", "b.bmp", "", ""}, nullptr},
        {engine::kBlackWhite, {"a.bmp", "a.bmp", "", ""}, kDiffer},
        {engine::kBlackWhite, {"", "b.bmp", "", ""}, kDiffer},
        {engine::kBlackWhite, {"a.bmp", "b.bmp", "b.bmp", ""}, kDiffer},
        {engine::kBlackWhite, {"a.BMP", "a.bmp", "", ""}, nullptr},  // letter case counts
        {engine::kBlackWhite, {"a.bmp", "b.TGA", "", ""}, kLikeSource},
        {engine::kBlackWhite, {"a.bmp", "b.tgax", "", ""}, kLikeSource},
        {engine::kBlackWhite, {"a.tgax", "b.tga", "", ""}, nullptr},
        {engine::kRandomColor, {"a.Tga", "b.tga", "", ""}, nullptr},
        {engine::kCustomColor, {"a.tga", "b.bmp", "", ""}, kLikeSource},
        {engine::kDualImage, {"a.bmp", "b.tga", "c.tga", ""}, nullptr},
        {engine::kDualImage, {"a.tga", "b.tga", "c.bmp", ""}, kLikeBackground},
    };
    expect_messages(cases);
}

// PNG is a third kind. A PNG destination is accepted beside a BMP, Targa or PNG source, and "-"
// names the standard streams, which generate_check does not treat as one file.
TEST(GenerateCheck, PngIsTheThirdKind) {
    const CheckCase cases[] = {
        {engine::kBlackWhite, {"a.bmp", "b.png", "", ""}, nullptr},
        {engine::kRandomColor, {"a.tga", "b.PNG", "", ""}, nullptr},
        {engine::kBlackWhite, {"a.png", "b.png", "", ""}, nullptr},
        {engine::kBlackWhite, {"a.jpeg", "b.tga", "", ""}, nullptr},  // acts as a Targa source
        {engine::kBlackWhite, {"a.png", "b.bmp", "", ""}, kLikeSource},
        {engine::kBlackWhite,
         {"a.jpg", "b.jpg", "", ""},
         kLikeSource},  // a .jpg destination is a BMP
        {engine::kBlackWhite, {"a.bmp", "b.jpg", "", ""}, nullptr},
        {engine::kBlackWhite, {"-", "-", "", ""}, nullptr},  // standard input to standard output
        {engine::kBlackWhite, {"-", "b.bmp", "", ""}, nullptr},
        {engine::kBlackWhite, {"a.bmp", "-", "", ""}, nullptr},
        {engine::kDualImage, {"a.bmp", "b.png", "c.bmp", ""}, nullptr},
        {engine::kDualImage, {"a.bmp", "b.tga", "c.jpg", ""}, nullptr},
        {engine::kDualImage, {"a.bmp", "b.bmp", "c.png", ""}, kLikeBackground},
    };
    expect_messages(cases);
}

// same_file goes by the file itself, not by the spelling of the path. "." and "..", a symbolic
// link and a hard link all reach depth.tga, while a copy with equal bytes or a file that does not
// exist does not.
TEST(GenerateCheck, OneFileUnderTwoNamesIsTheSameFile) {
    namespace fs = std::filesystem;
    const fs::path dir = engine_test::scratch_path("dir");
    fs::create_directories(dir / "sub");
    const std::string depth = engine_test::write_file("dir/depth.tga", {1, 2, 3});
    const std::string other = engine_test::write_file("dir/other.tga", {1, 2, 3});
    fs::create_symlink(depth, dir / "link.tga");
    fs::create_hard_link(depth, dir / "hard.tga");
    const struct {
        std::string destination;
        bool same;
    } cases[] = {
        {(dir / "." / "depth.tga").string(), true},
        {(dir / "sub" / ".." / "depth.tga").string(), true},
        {(dir / "link.tga").string(), true},
        {(dir / "hard.tga").string(), true},
        {other, false},  // equal bytes, another file
        {(dir / "new.tga").string(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::same_file(depth, c.destination), c.same) << c.destination;
        const auto message =
            engine::generate_check(engine::kBlackWhite, {depth, c.destination, "", ""});
        // A destination that is the source file must give a message, and any other destination
        // must give none.
        EXPECT_EQ(message.has_value(), c.same) << c.destination;
        // The background is checked against both.
        const auto dual = engine::generate_check(
            engine::kDualImage, {(dir / "src.tga").string(), depth, c.destination, ""});
        // In a Dual-Image job, the background, given the case's path here, is checked against the
        // destination depth.tga as well as the source.
        EXPECT_EQ(dual.has_value(), c.same) << c.destination;
    }
    // Clears the scratch folder so that the links and files are made afresh on the next run.
    fs::remove_all(dir);
}

}  // namespace
