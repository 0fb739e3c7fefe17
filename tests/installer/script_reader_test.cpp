// The install script reader: the compact image and the look-ups on it.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "installer/script_reader.h"
#include "installer_fixture.h"

namespace installer {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// Runs compact_script over the raw characters of the text, with no terminating zero, and returns
// the image it fills.
ScriptImage Compact(const std::string& text) {
    ScriptImage image;
    compact_script(std::span<const char>(text.data(), text.size()), &image);
    return image;
}

// Copies the image bytes into a string, so expected images, which hold zero bytes, can be written
// as std::string literals with the s suffix.
std::string Bytes(const ScriptImage& image) {
    return std::string(image.bytes.begin(), image.bytes.end());
}

// The buffer is filled with 'x' first, so the result reads back correctly only if find_section_key
// writes its own terminating zero. A failed look-up gives "<missing>".
std::string Key(const ScriptImage& image, const char* section, const char* key) {
    std::array<char, kTextBufferSize> out;
    out.fill('x');
    return find_section_key(&image, section, key, out) ? std::string(out.data()) : "<missing>";
}

// "untouched" is written first so a field that extract_field leaves alone (field 0 of "a,b") can
// be told apart from one it empties (field 3 of "a,b").
std::string nth_field(const char* text, int field, bool* ok = nullptr) {
    std::array<char, kTextBufferSize> out;
    std::snprintf(out.data(), out.size(), "untouched");
    const bool found = extract_field(text, field, out);
    if (ok) *ok = found;
    return out.data();
}

TEST(ScriptImage, CompactsCommentsBlanksQuotesAndSections) {
    const std::string text =
        "; leading comment\r\n"
        "[data]\r\n"
        "  def dir = /opt/tervix   ; where\r\n"
        "\r\n"
        "label = \"two words\"\r\n"
        "[Other] trailing text\r\n"
        "a,\"b c\",d\r\n";
    // Blanks outside quotes go, as do semicolon comments and the blank line, while quotes stay in
    // the image. Each line ends in a zero byte. A section header that follows other lines gets one
    // extra zero before it, as before [Other]. The image closes with an extra zero and a Ctrl+Z
    // byte.
    EXPECT_EQ(Bytes(Compact(text)),
              "\0\0[data]\0defdir=/opt/tervix\0label=\"two words\"\0\0[Other]trailingtext\0"
              "a,\"b c\",d\0\0\x1a"s);
}

TEST(ScriptImage, FinalByteAndEndMarks) {
    // The last byte is never handled: a line without a line break loses its last character.
    EXPECT_EQ(Bytes(Compact("[s]\r\nk=123")), "[s]\0k=12\0\0\x1a"s);
    EXPECT_EQ(Bytes(Compact("[s]\r\nk=123\r\n")), "[s]\0k=123\0\0\x1a"s);
    // A Ctrl+Z already ending the input adds nothing to the image.
    EXPECT_EQ(Bytes(Compact("[s]\r\nk=123\r\n\x1a")), "[s]\0k=123\0\0\x1a"s);
    EXPECT_EQ(Bytes(Compact("[s]\nk=1\n")), "[s]\0k=1\0\0\x1a"s);  // lone line feeds
    // Even empty input gets the closing marks.
    EXPECT_EQ(Bytes(Compact("")), "\0\0\x1a"s);
    // A semicolon between quotes still starts a comment.
    EXPECT_EQ(Bytes(Compact("k=\"a;b\"\r\n")), "k=\"a\0\0\x1a"s);
}

TEST(ScriptLookup, KeysSectionsAndCase) {
    const ScriptImage image = Compact(
        "[DATA] comment\r\n"
        "  de fdir = C:/tervix  ; blanks go\r\n"
        "label=\"TERVIX Disk 1\"\r\n"
        "list=\"a b\",c\r\n"
        "defdirx=no\r\n"
        "[data]\r\n"
        "second=1\r\n"
        "[empty]\r\n"
        "[database]\r\n"
        "k=v\r\n"
        "[last]\r\n"
        "only=here\r\n");
    EXPECT_EQ(Key(image, "data", "defdir"), "C:/tervix");
    // The image holds no blanks outside quotes, so a key written with a blank never matches.
    EXPECT_EQ(Key(image, "data", "de fdir"), "<missing>");
    // Section and key names match without regard to case, and a single quoted value loses its
    // quotes.
    EXPECT_EQ(Key(image, "Data", "LABEL"), "TERVIX Disk 1");
    EXPECT_EQ(Key(image, "data", "list"), "\"a b\",c");    // a list value keeps its quotes
    EXPECT_EQ(Key(image, "data", "second"), "<missing>");  // only the first section counts
    EXPECT_EQ(Key(image, "data", "only"), "<missing>");    // stops at the section's end
    EXPECT_EQ(Key(image, "empty", "k"), "<missing>");
    // "datab" is only a prefix of "database", so a section name must match whole.
    EXPECT_EQ(Key(image, "datab", "k"), "<missing>");
    EXPECT_EQ(Key(image, "database", "k"), "v");
    EXPECT_EQ(Key(image, "nothere", "k"), "<missing>");

    // [data] holds four lines, defdir through defdirx. line_count stops at the next header.
    LinePosition data = find_section(&image, "data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(line_count(data), 4);
    LinePosition last = find_section(&image, "last");
    EXPECT_EQ(line_count(last), 1);
    // The last line of the last section has no next line.
    EXPECT_EQ(next_line(last), nullptr);
    EXPECT_EQ(line_count(nullptr), 0);
}

TEST(ScriptLookup, CtrlZStartingALineEndsSectionLookups) {
    // The Ctrl+Z line ends the search, so [b] after it is never reached.
    const ScriptImage image = Compact("[a]\r\nk=1\r\n\x1a\r\n[b]\r\nk=2\r\n");
    EXPECT_EQ(Key(image, "a", "k"), "1");
    EXPECT_EQ(Key(image, "b", "k"), "<missing>");
}

TEST(ScriptLookup, DottedNamesUseTheDefaultScript) {
    // find_dotted splits at the last dot: "needed.space.minspace" gives section "needed.space" and
    // key "minspace".
    const ScriptImage image = Compact("[needed.space]\r\nminspace=1500000\r\n");
    set_default_script(&image);
    std::array<char, kTextBufferSize> out;
    ASSERT_TRUE(find_dotted("needed.space.minspace", out));
    EXPECT_EQ(decimal_value(out.data()), 1500000);
    EXPECT_FALSE(find_dotted("nodots", out));
    EXPECT_STREQ(out.data(), "");
    // The image is a local that ends with the test, so the default is cleared before later tests
    // can use it.
    set_default_script(nullptr);
}

TEST(ScriptLookup, FieldExtraction) {
    bool ok = false;
    // Field 0 is the key before the "=". Later fields are counted by commas after it, and quotes
    // around a field are removed.
    EXPECT_EQ(nth_field("1=.,\"TERVIX Disk 1\"", 0, &ok), "1");
    EXPECT_EQ(nth_field("1=.,\"TERVIX Disk 1\"", 1), ".");
    EXPECT_EQ(nth_field("1=.,\"TERVIX Disk 1\"", 2), "TERVIX Disk 1");
    EXPECT_EQ(nth_field("\"a b\",c", 1), "a b");
    EXPECT_EQ(nth_field("\"a b\",c", 2), "c");
    EXPECT_EQ(nth_field(" x , y ", 2), "y");
    EXPECT_EQ(nth_field("\"x=y\",z", 1), "x=y");  // the "=" stands between quotes
    // Text without "=" has no field 0, so the call returns false and leaves the output alone.
    EXPECT_EQ(nth_field("a,b", 0, &ok), "untouched");
    EXPECT_FALSE(ok);
    // Field 3 of two fields is missing. With a trailing comma, field 3 exists and is empty.
    EXPECT_EQ(nth_field("a,b", 3, &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(nth_field("a,b,", 3, &ok), "");
    EXPECT_TRUE(ok);

    // The same buffer as input and output, and a field cut to the buffer's size.
    char same[] = "k=first,second";
    ASSERT_TRUE(extract_field(same, 2, same));
    EXPECT_STREQ(same, "second");
    char small[4];
    // A 4-byte buffer holds only the first three characters beside the terminating zero.
    ASSERT_TRUE(extract_field("abcdefgh", 1, small));
    EXPECT_STREQ(small, "abc");
}

TEST(ScriptLookup, DecimalValues) {
    EXPECT_EQ(decimal_value("123abc"), 123);
    // Only leading digits count, so a sign or a blank in front gives 0.
    EXPECT_EQ(decimal_value("-5"), 0);
    EXPECT_EQ(decimal_value(" 5"), 0);
    // 4294967297 is 2^32 + 1, so the 32-bit result is 1.
    EXPECT_EQ(decimal_value("4294967297"), 1);  // wraps in 32 bits
}

TEST(ScriptLoad, ReadsLargeScriptsWholeAndLocatesInTheCurrentDirectory) {
    const testing::ScratchDir scratch("script");
    const fs::path& dir = scratch.path;
    {
        std::ofstream out(dir / "install.inf", std::ios::binary);
        out << "[pad]\r\n";
        // 10000 lines of at least 21 bytes each push the file past 65536 bytes, so the size check
        // shows the whole file is read.
        for (int i = 0; i < 10000; ++i) out << "key" << i << "=value number " << i << "\r\n";
        out << "[tail]\r\nlast=found\r\n";
    }
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    const std::string found = locate_script("install.inf");
    // The current directory is restored before any assertion can end the test.
    fs::current_path(before);
    EXPECT_EQ(found, (dir / "install.inf").string());
    const ScriptImage* image = load_script(found.c_str(), "");
    ASSERT_NE(image, nullptr);
    EXPECT_GT(image->bytes.size(), 65536u);
    EXPECT_EQ(Key(*image, "tail", "last"), "found");
    EXPECT_EQ(line_count(find_section(image, "pad")), 10000);
    EXPECT_EQ(load_script((dir / "missing.inf").c_str(), ""), nullptr);
    // The default script is cleared so later tests start without one.
    set_default_script(nullptr);
}

}  // namespace
}  // namespace installer
