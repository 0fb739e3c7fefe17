// A display of twice the density: the program keeps its own coordinates while its windows are
// drawn at twice the size, text rasterised at that size, and the mouse comes back scaled down.
// A process of its own, as the layer starts once per process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gdi/surface.h"
#include "platform/windows.h"
#include "user/testing.h"

namespace {

using namespace win;
namespace wt = win::testing;

constexpr int kScale = 2;
constexpr int kWidth = 200, kHeight = 110;
constexpr int kButtonOne = 101, kButtonTwo = 102;
constexpr RECT kBlueBox{10, 10, 30, 20};
constexpr int kTextX = 40, kTextY = 4;
constexpr const char* kText = "Agile Wx";
constexpr POINT kIconAt{150, 70};
constexpr uint32_t kWhite = 0xFFFFFF, kBlue = 0x0000FF;

std::vector<int> commands;
std::vector<POINT> clicks;

HFONT TextFont() {
    static HFONT font = [] {
        LOGFONT lf;
        lf.lfHeight = 16;
        std::strcpy(lf.lfFaceName, "MS Sans Serif");
        return CreateFontIndirect(&lf);
    }();
    return font;
}

void DrawScene(HDC dc) {
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &kBlueBox, blue);
    DeleteObject(blue);
    HGDIOBJ old = SelectObject(dc, TextFont());
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, kTextX, kTextY, kText, -1);
    SelectObject(dc, old);
    DrawIcon(dc, kIconAt.x, kIconAt.y, LoadIcon(nullptr, IDI_EXCLAMATION));
}

LRESULT SceneProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        DrawScene(BeginPaint(hwnd, &ps));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_COMMAND: commands.push_back(LOWORD(wParam)); return 0;
    case WM_LBUTTONDOWN: clicks.push_back(POINT{LOWORD(lParam), HIWORD(lParam)}); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// The scene drawn at the plain size, as a display of scale 1 shows it.
gdi::Surface PlainSizeScene() {
    gdi::Surface plain;
    plain.resize(kWidth, kHeight, kWhite);
    HDC dc = gdi::create_dc(&plain, POINT{}, plain.logical_bounds());
    DrawScene(dc);
    gdi::destroy_dc(dc);
    return plain;
}

// Widens `r` to take in pixel (x, y).
void Grow(RECT* r, int x, int y) {
    r->left = std::min<int>(r->left, x);
    r->top = std::min<int>(r->top, y);
    r->right = std::max<int>(r->right, x + 1);
    r->bottom = std::max<int>(r->bottom, y + 1);
}

class DisplayScaleTest : public ::testing::Test {
protected:
    HWND top = nullptr, one = nullptr, two = nullptr;

    void SetUp() override {
        wt::StartHeadless(640, 480, kScale);
        WNDCLASS wc;
        if (!GetClassInfo(GetProgramInstance(), "ScaleScene", &wc)) {
            wc = WNDCLASS{};
            wc.lpfnWndProc = SceneProc;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            wc.lpszClassName = "ScaleScene";
            ASSERT_NE(RegisterClass(&wc), 0);
        }
        top = CreateWindow("ScaleScene", "Scale", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                           nullptr, nullptr, GetProgramInstance(), nullptr);
        one = CreateWindow("BUTTON", "One", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 40, 60, 20,
                           top, reinterpret_cast<HMENU>(kButtonOne), GetProgramInstance(), nullptr);
        two = CreateWindow("BUTTON", "Two", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 80, 40, 60, 20,
                           top, reinterpret_cast<HMENU>(kButtonTwo), GetProgramInstance(), nullptr);
        ASSERT_TRUE(top && one && two);
        UpdateWindow(top);
        PumpPendingMessages();
        commands.clear();
        clicks.clear();
    }
    void TearDown() override { DestroyWindow(top); }
    // The layer's shared brushes go with it, so the leak check sees nothing left behind.
    static void TearDownTestSuite() { ShutdownPlatform(); }
};

// The program sees its own sizes; the screen gets twice as many pixels each way, shapes cover
// exactly the doubled area and the icon is its pixels doubled.
TEST_F(DisplayScaleTest, WindowsAreDrawnAtTwiceTheirSize) {
    RECT client;
    GetClientRect(top, &client);
    EXPECT_EQ(client.right, kWidth);
    EXPECT_EQ(client.bottom, kHeight);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    const gdi::Surface& screen = wt::Screen(top);
    ASSERT_EQ(screen.width, kWidth * kScale);
    ASSERT_EQ(screen.height, kHeight * kScale);

    struct Probe {
        int x, y;
        bool blue;
    } probes[] = {
        {20, 20, true}, {59, 39, true}, {19, 20, false}, {60, 20, false}, {20, 40, false}};
    for (const Probe& p : probes)
        EXPECT_EQ(screen.at(p.x, p.y) == kBlue, p.blue) << p.x << "," << p.y;
    EXPECT_EQ(wt::PixelAt(top, 29, 19), RGB(0, 0, 255));

    const gdi::Surface reference = PlainSizeScene();
    int differ = 0;
    for (int y = 0; y < gdi::kIconSize; ++y)
        for (int x = 0; x < gdi::kIconSize; ++x) {
            const uint32_t want = reference.at(kIconAt.x + x, kIconAt.y + y);
            for (int d = 0; d < kScale * kScale; ++d)
                differ += screen.at((kIconAt.x + x) * kScale + d % kScale,
                                    (kIconAt.y + y) * kScale + d / kScale) != want;
        }
    EXPECT_EQ(differ, 0);
}

// Text keeps its place and size in the program's pixels but is rasterised at the display's
// size: its strokes have detail within a doubled pixel, which a pixel-doubled (blurred) 1x
// rendering never has.
TEST_F(DisplayScaleTest, TextIsRasterisedAtTheLargerSize) {
    const gdi::Surface& screen = wt::Screen(top);
    HDC dc = GetDC(top);
    HGDIOBJ old = SelectObject(dc, TextFont());
    SIZE extent;
    GetTextExtentPoint(dc, kText, int(std::strlen(kText)), &extent);
    SelectObject(dc, old);
    ReleaseDC(top, dc);
    const gdi::Surface reference = PlainSizeScene();

    // Ink (black) bounds on the screen, in device pixels, against the 1x ink doubled.
    RECT ink{1 << 20, 1 << 20, -1, -1}, ink1{1 << 20, 1 << 20, -1, -1};
    int mixed_blocks = 0, ink_pixels = 0, ink_pixels1 = 0;
    for (int y = kTextY; y < kTextY + extent.cy; ++y)
        for (int x = kTextX; x < kTextX + extent.cx; ++x) {
            if (reference.at(x, y) == 0) {
                ++ink_pixels1;
                Grow(&ink1, x, y);
            }
            int block_ink = 0;
            for (int d = 0; d < kScale * kScale; ++d) {
                const int sx = x * kScale + d % kScale, sy = y * kScale + d / kScale;
                if (screen.at(sx, sy) != 0) continue;
                ++block_ink;
                Grow(&ink, sx, sy);
            }
            ink_pixels += block_ink;
            mixed_blocks += block_ink > 0 && block_ink < kScale * kScale;
        }
    ASSERT_GT(ink_pixels1, 20);
    EXPECT_GT(mixed_blocks, 20);
    EXPECT_NE(ink_pixels, ink_pixels1 * kScale * kScale);
    // The same place: the ink lies where the doubled 1x ink lies, give or take a device pixel
    // or two of rasterising.
    EXPECT_NEAR(ink.left, ink1.left * kScale, 3);
    EXPECT_NEAR(ink.right, ink1.right * kScale, 3);
    EXPECT_NEAR(ink.top, ink1.top * kScale, 3);
    EXPECT_NEAR(ink.bottom, ink1.bottom * kScale, 3);
    // Nothing of the text outside the area the smaller size gives (device pixels).
    for (int y = 0; y < kTextY * kScale; ++y)
        for (int x = kTextX * kScale; x < (kTextX + extent.cx) * kScale; ++x)
            ASSERT_NE(screen.at(x, y), 0u) << x << "," << y;
}

// The display reports device pixels; windows see their own coordinates, and a click lands on
// the control under it.
TEST_F(DisplayScaleTest, ClicksHitTheControlUnderThePointer) {
    wt::Click(two, 5, 5);
    wt::Click(top, 45, 50);   // inside button one, whose device area starts at (20, 80)
    wt::Click(top, 150, 50);  // right of both buttons
    EXPECT_EQ(commands, (std::vector<int>{kButtonTwo, kButtonOne}));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].x, 150);
    EXPECT_EQ(clicks[0].y, 50);
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 150);  // the window lies at the screen's origin
}

}  // namespace

// The scale the user set: TERVIX_SCALE, else the desktop's GDK_SCALE (a value out of range is
// no setting). The screen the program sees is that many times smaller.
TEST(ScaleFromEnvironment, TervixScaleThenGdkScale) {
    const struct {
        const char* tervix;
        const char* gdk;
        int scale;
    } cases[] = {
        {nullptr, "2", 2}, {"1", "2", 1}, {"3", "2", 3}, {nullptr, "9", 1}, {nullptr, nullptr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tervix ? c.tervix : "-") + " " + (c.gdk ? c.gdk : "-"));
        for (const auto& [name, value] :
             {std::pair{"TERVIX_SCALE", c.tervix}, {"GDK_SCALE", c.gdk}})
            value ? ::setenv(name, value, 1) : ::unsetenv(name);
        ShutdownPlatform();
        ASSERT_TRUE(InitPlatform("headless"));
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024 / c.scale);
        ShutdownPlatform();
    }
    ::unsetenv("TERVIX_SCALE");
    ::unsetenv("GDK_SCALE");
}
