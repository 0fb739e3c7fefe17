#include "depthmap/text_depth.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "depthmap/bevel.h"
#include "depthmap/layout_text.h"
#include "tests/cli/caught_output.h"

extern char** environ;

namespace depthmap {
namespace {

struct Ink {
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    int rows_with_ink = 0;
};

Ink find_ink(const DepthImage& image) {
    Ink ink;
    for (int y = 0; y < image.height; ++y) {
        bool any = false;
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y) == 0) continue;
            any = true;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
        ink.rows_with_ink += any;
    }
    return ink;
}

DepthImage render(const TextRequest& request) {
    DepthImage image;
    std::string error;
    EXPECT_TRUE(render_text_depth(request, image, error)) << error;
    return image;
}

TEST(TextDepth, FillsThePictureCentredInsideTheMarginAsANearPlateau) {
    const DepthImage image = render({.text = "HELLO", .width = 400, .height = 300});
    ASSERT_EQ(image.width, 400);
    const Ink ink = find_ink(image);
    const int margin = picture_margin(400, 300);
    EXPECT_GE(ink.left, margin - 1);
    EXPECT_LE(ink.right, 400 - margin);
    // Wide text fills the width; it is centred both ways.
    EXPECT_GT(ink.right - ink.left, 400 - 2 * margin - 8);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 200, 2);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 150, 2);
    const auto plateau = std::count(image.values.begin(), image.values.end(), kNearest);
    EXPECT_GT(plateau, 400 * 300 / 20);
}

TEST(TextDepth, BackslashNStartsANewLine) {
    const DepthImage one = render({.text = "AB", .width = 300, .height = 300});
    const DepthImage two = render({.text = "A\\nB", .width = 300, .height = 300});
    // Two lines stand taller and narrower than one, with a gap of empty rows between them.
    const Ink a = find_ink(one), b = find_ink(two);
    EXPECT_GT(b.bottom - b.top, 2 * (a.bottom - a.top) - 20);
    EXPECT_LT(b.rows_with_ink, b.bottom - b.top + 1);
    EXPECT_EQ(find_ink(render({.text = "A\nB", .width = 300, .height = 300})).top, b.top);
}

TEST(TextDepth, BevelRisesFromTheOutlineToThePlateau) {
    const DepthImage flat = render({.text = "I", .width = 200, .height = 200});
    const DepthImage bevelled = render({.text = "I", .width = 200, .height = 200, .bevel = 10});
    // Along the middle row: sharp sides when flat; with the bevel, the height grows over the
    // first 10 pixels inside and reaches the plateau.
    const int y = 100;
    int first = 0;
    while (first < 200 && bevelled.at(first, y) == 0) ++first;
    ASSERT_LT(first, 150);
    EXPECT_LT(bevelled.at(first, y), kNearest / 2);
    for (int x = first + 1; x < first + 10; ++x)
        EXPECT_GE(bevelled.at(x, y), bevelled.at(x - 1, y));
    EXPECT_EQ(bevelled.at(first + 11, y), kNearest);
    EXPECT_EQ(flat.at(first + 2, y), kNearest);
}

TEST(TextDepth, RefusesTextWithNothingToDraw) {
    DepthImage image;
    std::string error;
    for (const char* text : {"", "   ", "\\n"}) {
        EXPECT_FALSE(render_text_depth({.text = text}, image, error)) << text;
        EXPECT_EQ(error, "the text has nothing to draw");
    }
}

// Which pixels are ink, cropped to the ink's box.
struct Mask {
    int width = 0, height = 0;
    std::vector<uint8_t> ink;
};

template <typename IsInk>
Mask crop_ink(int width, int height, IsInk is_ink) {
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (is_ink(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    Mask mask;
    if (right < 0) return mask;
    mask.width = right - left + 1;
    mask.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) mask.ink.push_back(is_ink(x, y));
    return mask;
}

Mask ink_of(const DepthImage& image) {
    return crop_ink(image.width, image.height,
                    [&](int x, int y) { return image.at(x, y) >= kNearest / 2; });
}

// The share of ink the two masks have in common (intersection over union), each scaled to the
// same box; 0 when either has no ink.
double overlap(const Mask& a, const Mask& b) {
    if (a.ink.empty() || b.ink.empty()) return 0;
    constexpr int kWidth = 240, kHeight = 80;
    int both = 0, either = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const auto sample = [&](const Mask& m) {
                return m.ink[std::size_t((y * 2 + 1) * m.height / (2 * kHeight)) *
                                 std::size_t(m.width) +
                             std::size_t((x * 2 + 1) * m.width / (2 * kWidth))] != 0;
            };
            const bool in_a = sample(a), in_b = sample(b);
            both += in_a && in_b;
            either += in_a || in_b;
        }
    }
    return double(both) / double(either);
}

// The text as the desktop's own text viewer lays it out, in black on white (a greymap).
Mask reference_layout(const std::string& text, const std::string& font) {
    const std::string path = cli::temp_path("depthmap", "reference.pgm");
    const std::string font_option = "--font=" + font + " 96";
    const std::string text_option = "--text=" + text;
    const std::string output_option = "--output=" + path;
    std::vector<std::string> args = {"pango-view",     "-q",        "--backend=ft2", "--pixels",
                                     "--hinting=none", font_option, text_option,     output_option};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = -1;
    if (posix_spawnp(&child, "pango-view", nullptr, nullptr, argv.data(), environ) == 0)
        waitpid(child, &status, 0);
    EXPECT_EQ(status, 0) << "pango-view (from pango1.0-tools) could not draw " << text;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, top = 0;
    in >> magic >> width >> height >> top;
    in.get();
    const std::string grey((std::istreambuf_iterator<char>(in)), {});
    std::remove(path.c_str());
    if (magic != "P5" || grey.size() != std::size_t(width) * std::size_t(height)) return {};
    return crop_ink(width, height, [&](int x, int y) {
        return uint8_t(grey[std::size_t(y) * std::size_t(width) + std::size_t(x)]) < 128;
    });
}

// The characters of `text` in the opposite order: what a layout that ignores the direction of a
// right-to-left script, or reverses a left-to-right one, would show.
std::string reversed_characters(const std::string& text) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t next = i + 1;
        while (next < text.size() && (uint8_t(text[next]) & 0xC0) == 0x80) ++next;
        characters.push_back(text.substr(i, next - i));
        i = next;
    }
    std::string out;
    for (auto it = characters.rbegin(); it != characters.rend(); ++it) out += *it;
    return out;
}

TEST(TextDepth, EveryScriptIsLaidOutAsTheDesktopLaysItOut) {
    // Shaping (Arabic joined, Devanagari conjuncts and vowel signs), right-to-left order, and
    // characters the default font does not have (Devanagari, Chinese, Japanese) taken from
    // another installed font.
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"Latin with accents", "Çà déjà vu, Ørsted"},
        {"Greek", "Καλημέρα κόσμε"},
        {"Cyrillic", "Съешь же ещё"},
        {"Hebrew", "שָׁלוֹם עולם"},
        {"Arabic", "مرحبا بالعالم"},
        {"Devanagari", "नमस्ते दुनिया"},
        {"Chinese", "你好世界"},
        {"Japanese", "日本語のテキスト"},
    };
    for (const auto& [script, text] : texts) {
        const Mask ours = ink_of(render({.text = text, .width = 720, .height = 160}));
        const Mask reference = reference_layout(text, "DejaVu Sans Bold");
        const double same = overlap(ours, reference);
        const double reversed =
            overlap(ours, reference_layout(reversed_characters(text), "DejaVu Sans Bold"));
        std::printf("%-20s ink overlap with the reference %.3f, with the reversed text %.3f\n",
                    script, same, reversed);
        EXPECT_GE(same, 0.8) << script;
        EXPECT_LT(reversed, same - 0.3) << script;
    }
}

TEST(TextDepth, CharacterMissingFromTheFontComesFromAnotherFont) {
    // The default font has no Han characters: they are drawn from a font that has them, the
    // same as when that font is asked for by name, and not as the box of a missing character.
    const Mask fallback = ink_of(render({.text = "日本", .width = 300, .height = 150}));
    const Mask named = ink_of(
        render({.text = "日本", .font = "Noto Sans CJK JP:bold", .width = 300, .height = 150}));
    // A character of a private plane that no installed font has shows how a box looks.
    const Mask boxes =
        ink_of(render({.text = "\U0010FFFD\U0010FFFD", .width = 300, .height = 150}));
    std::printf("fallback: overlap %.3f with the named font, %.3f with boxes\n",
                overlap(fallback, named), overlap(fallback, boxes));
    EXPECT_GE(overlap(fallback, named), 0.9);
    EXPECT_LT(overlap(fallback, boxes), 0.5);
}

TEST(TextDepth, UnknownFontIsAnErrorThatNamesIt) {
    DepthImage image;
    std::string error;
    EXPECT_FALSE(render_text_depth({.text = "A", .font = "No Such Font:bold"}, image, error));
    EXPECT_EQ(error,
              "no font named \"No Such Font:bold\" is installed (fc-list shows the installed "
              "fonts)");
    // Installed families, whatever their letter case and spacing, generic families, aliases
    // that the configuration maps onto an installed font, and a style alone are all fonts.
    for (const char* name : {"DejaVu Serif", "dejavusans:italic", "monospace", "sans-serif:bold",
                             ":bold", "No Such Font,DejaVu Sans"}) {
        EXPECT_TRUE(
            render_text_depth({.text = "A", .font = name, .width = 40, .height = 40}, image, error))
            << name << ": " << error;
    }
}

TEST(LayoutText, ResolvesEscapesTabsAndControlCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\\nb", "a\nb"},       // backslash n breaks the line
        {"a\\\\nb", "a\\nb"},    // a doubled backslash is one: "\\n" is text
        {"C:\\dir", "C:\\dir"},  // a backslash before anything else stays
        {"a\\", "a\\"},          // and so does one at the end
        {"ab\tc", "ab      c"},  // a tab reaches the next eighth column
        {"\tx\n12345678\ty", "        x\n12345678        y"},
        {"a\r\nb\x01\x7f", "a\nb"},                // carriage returns and control characters go
        {"\xff\xc3", "\xef\xbf\xbd\xef\xbf\xbd"},  // bytes that are not UTF-8: U+FFFD each
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate is not a character
        {"\xc3\xa9\xe6\x97\xa5", "\xc3\xa9\xe6\x97\xa5"},
    };
    for (const auto& [text, laid_out] : cases) EXPECT_EQ(layout_text(text), laid_out) << text;
}

TEST(DistanceTransform, MatchesBruteForceOnAnIrregularShape) {
    constexpr int w = 13, h = 9;
    std::vector<uint8_t> inside(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) inside[y * w + x] = (x * 7 + y * 3) % 11 != 0 && x > 0;
    const std::vector<float> got = squared_distance_to_outside(inside, w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The border counts as outside: the pixels just beyond the picture.
            float best = float(std::min(
                {(x + 1) * (x + 1), (w - x) * (w - x), (y + 1) * (y + 1), (h - y) * (h - y)}));
            for (int v = 0; v < h; ++v)
                for (int u = 0; u < w; ++u)
                    if (!inside[v * w + u])
                        best = std::min(best, float((u - x) * (u - x) + (v - y) * (v - y)));
            EXPECT_FLOAT_EQ(got[y * w + x], inside[y * w + x] ? best : 0.0f) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace depthmap
