// The About dialog: Escape leaves it open, Enter, OK and the close command end it; it shows the
// current style's icon and a sunken border around its text.
#include "frontend/about_dialog.h"
#include "dialog_fixture.h"
#include "dialogs/dialog_frames.h"

namespace frontend::testing {

using namespace win;

// Each script step runs once, at the next moment the dialog's modal loop waits for input. The
// first records the caption and presses Escape; the second runs only if a loop waits again. If
// Escape had closed the dialog, the second step would either never run or would see another active
// window, leaving the flag false.
TEST_F(DialogTest, AboutIgnoresEscapeAndEndsWithEnter) {
    bool open_after_escape = false;
    std::string title;
    script({[&] {
                title = caption(GetActiveWindow());
                wt::KeyPress(VK_ESCAPE);
            },
            [&] {
                open_after_escape = caption(GetActiveWindow()) == "About TERVIX";
                wt::KeyPress(VK_RETURN);
            }});
    // command sends WM_COMMAND synchronously and returns only after the dialog's modal loop ends,
    // so the checks below see what both steps recorded.
    command(kCmdAbout);
    EXPECT_EQ(title, "About TERVIX");
    EXPECT_TRUE(open_after_escape);
    // After Enter the main window is active again, and the focus is back on its Exit button.
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(focused(), kExitButton);
}

TEST_F(DialogTest, AboutEndsWithOkAndWithTheCloseCommand) {
    // Way 0 clicks OK at the centre of its client area; way 1 presses F4 with the fourth KeyPress
    // argument set.
    for (int way = 0; way < 2; ++way) {
        HWND dialog = nullptr;
        script({[&] {
            dialog = GetActiveWindow();
            RECT r;
            GetClientRect(GetDlgItem(dialog, IDOK), &r);
            if (way == 0)
                wt::Click(GetDlgItem(dialog, IDOK), r.right / 2, r.bottom / 2);
            else
                wt::KeyPress(VK_F4, false, false, true);
        }});
        command(kCmdAbout);
        // The handle is taken inside the step. It must no longer be a window afterwards, so the
        // dialog was destroyed, not just hidden.
        EXPECT_FALSE(IsWindow(dialog));
    }
}

TEST_F(DialogTest, AboutShowsTheCurrentStyleIconAndFramesItsText) {
    // The Custom Color style is chosen first, and the dialog's icon is compared with the
    // TervixIcon3 resource.
    click(kCustomColorButton);
    const win::ImageResource* icon = FindIconResource("TervixIcon3");
    ASSERT_NE(icon, nullptr);
    int compared = 0, differing = 0;
    COLORREF left_shadow = 0, bottom_light = 0;
    bool has_text = false;
    script({[&] {
        HWND dialog = GetActiveWindow();
        const RECT at = dialogs::item_rect_in_client(dialog, kAboutIcon);
        for (int y = 0; y < icon->height; ++y)
            for (int x = 0; x < icon->width; ++x) {
                const uint32_t p = icon->pixels[size_t(y * icon->width + x)];
                // The loop treats the top byte as opacity and compares only fully opaque pixels.
                if ((p >> 24) != 0xFF) continue;
                ++compared;
                // The low three bytes give red, green and blue; for example, 0xFF102030 becomes
                // RGB(0x10, 0x20, 0x30).
                const COLORREF want = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
                if (wt::PixelAt(dialog, at.left + x, at.top + y) != want) ++differing;
            }
        const RECT text = dialogs::item_rect_in_client(dialog, kAboutText);
        // These probe the sunken border: a shadow column two pixels left of the text item, and a
        // light row on text.bottom, just below it.
        left_shadow = wt::PixelAt(dialog, text.left - 2, text.top + 10);
        bottom_light = wt::PixelAt(dialog, text.left + 10, text.bottom);
        has_text = has_color_in(dialog, text, RGB(0, 0, 0));
    }});
    command(kCmdAbout);
    // This guard stops an icon with no opaque pixels from passing with zero differences.
    EXPECT_GT(compared, 0);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(left_shadow, RGB(128, 128, 128));
    EXPECT_EQ(bottom_light, RGB(255, 255, 255));
    EXPECT_TRUE(has_text);
}

}  // namespace frontend::testing
