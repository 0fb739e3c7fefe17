// Dialogs and message boxes: the modal loop over a disabled owner, WM_INITDIALOG, the dialog
// manager's keys, the system close command, message box buttons, keys, focus and the log.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/windows.h"
#include "user/testing.h"

namespace {

using namespace win;
namespace wt = win::testing;

// Control IDs shared by the item table, the dialog procedure and the assertions.
constexpr int kEdit = 10, kApply = 11;
// The order of items is the tab order: edit, Apply, OK, Cancel, since the static has no
// WS_TABSTOP. The "&Name:" label comes just before the edit, so Alt+N moves the focus to the edit.
// BS_DEFPUSHBUTTON makes OK the button that Enter presses while the focus is not on a push button.
constexpr std::array<DialogItemTemplate, 5> kItems = {{
    {"static", "&Name:", -1, 4, 4, 30, 8, SS_LEFT},
    {"edit", "", kEdit, 36, 4, 60, 12, WS_TABSTOP | WS_BORDER},
    {"button", "&Apply", kApply, 4, 30, 40, 14, WS_TABSTOP},
    {"button", "OK", IDOK, 50, 30, 40, 14, WS_TABSTOP | BS_DEFPUSHBUTTON},
    {"button", "Cancel", IDCANCEL, 96, 30, 40, 14, WS_TABSTOP},
}};
// Registered as "TestDialog" in SetUp; every DialogBox call here loads it by that name.
constexpr DialogTemplate kTemplate{
    WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 10, 150, 60, "Test", "MS Sans Serif", 8, kItems};

// State written by TestDialogProc and read by the tests; SetUp replaces it with a fresh value
// before each test.
struct DialogLog {
    std::vector<int> commands;
    UINT number = 0;
    // When false, IDCANCEL is still recorded but does not end the dialog.
    bool end_on_cancel = true;
    // Starts true, so a false value proves the owner was already disabled when WM_INITDIALOG
    // arrived.
    bool owner_enabled_inside = true;
    HWND owner = nullptr;
} dlog;

BOOL TestDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        dlog.owner_enabled_inside = IsWindowEnabled(dlog.owner) != FALSE;
        return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == kEdit) return TRUE;  // the edit's notifications
        // Every command apart from the edit's is appended in arrival order, so tests compare whole
        // sequences such as {kApply, IDOK}.
        dlog.commands.push_back(id);
        if (id == IDOK) {
            // Read before EndDialog, while the edit still exists; FALSE parses the text as
            // unsigned, and bad text yields 0.
            dlog.number = GetDlgItemInt(dlg, kEdit, nullptr, FALSE);
            EndDialog(dlg, IDOK);
        }
        if (id == IDCANCEL && dlog.end_on_cancel) EndDialog(dlg, IDCANCEL);
        return TRUE;
    }
    case WM_SYSCOMMAND:
        // The low four bits of the command word are masked off before comparing. Ending with 99
        // keeps the close path apart from IDOK and IDCANCEL.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            EndDialog(dlg, 99);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        wt::StartHeadless();
        // Registered again after a test has restarted the layer.
        if (WNDCLASS known; !GetClassInfo(nullptr, "DialogOwner", &known)) {
            RegisterDialogResource("TestDialog", &kTemplate);
            WNDCLASS wc;
            wc.lpfnWndProc = DefWindowProc;
            wc.lpszClassName = "DialogOwner";
            RegisterClass(&wc);
        }
        owner_ = CreateWindow("DialogOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                              200, nullptr, nullptr, nullptr, nullptr);
        // A child button with ID 5 holds the owner's focus, so the tests can check that the focus
        // comes back to it after a box.
        holder_ = CreateWindow("button", "Hold", WS_CHILD | WS_VISIBLE, 5, 5, 60, 20, owner_,
                               reinterpret_cast<HMENU>(intptr_t(5)), nullptr, nullptr);
        SetFocus(holder_);
        // Reset before the owner is stored, so the fresh value keeps the handle.
        dlog = DialogLog{};
        dlog.owner = owner_;
        // Drops any log left by earlier boxes, so the log test sees only its own.
        wt::TakeMessageBoxLog();
    }
    void TearDown() override {
        // Cleared first so leftover steps cannot run while the owner is destroyed and the queue
        // drained.
        wt::SetIdleHook(nullptr);
        DestroyWindow(owner_);
        PumpPendingMessages();
    }
    // Runs the steps one per idle call of the modal loop.
    void Script(std::vector<std::function<void()>> steps) {
        // Heap-held so the copied hook lambda owns the steps and the position after Script
        // returns; the index survives between idle calls.
        auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
        auto next = std::make_shared<size_t>(0);
        wt::SetIdleHook([shared, next] {
            // Each idle call runs at most one step; once all have run, further calls do nothing.
            if (*next < shared->size()) (*shared)[(*next)++]();
        });
    }
    HWND owner_ = nullptr, holder_ = nullptr;
};

// On the desktop a message box and a dialog are dialogs of their owner (above it, modal for
// it); a box over a dialog belongs to the dialog; the owner itself belongs to nobody.
TEST_F(DialogTest, BoxesAndDialogsAreNativeDialogsOfTheirOwner) {
    HWND dialog = nullptr, dialog_owner = nullptr, inner_box_owner = nullptr;
    // The first idle call opens a message box from inside the hook. Its nested modal loop calls
    // the same hook again, now with the box active, and Enter dismisses it. The next call finds
    // the dialog active again and sends Escape.
    wt::SetIdleHook([&] {
        HWND active = GetActiveWindow();
        if (!dialog) {
            dialog = active;
            dialog_owner = wt::NativeDialogOwner(dialog);
            MessageBox(dialog, "inner", "Box", MB_OK);
        } else if (active != dialog) {
            inner_box_owner = wt::NativeDialogOwner(active);
            wt::KeyPress(VK_RETURN);
        } else {
            wt::KeyPress(VK_ESCAPE);
        }
    });
    DialogBox(nullptr, "TestDialog", owner_, TestDialogProc);
    EXPECT_EQ(dialog_owner, owner_);
    EXPECT_EQ(inner_box_owner, dialog);
    EXPECT_EQ(wt::NativeDialogOwner(owner_), nullptr);
}

TEST_F(DialogTest, TabEnterAndMnemonicsWorkOverADisabledOwner) {
    int seen_focus[4] = {};
    bool owner_disabled = false;
    Script({[&] {
                owner_disabled = !IsWindowEnabled(owner_);
                seen_focus[0] =
                    GetDlgCtrlID(GetFocus());  // first tab stop: WM_INITDIALOG gave TRUE
                wt::TypeText("42");
                wt::KeyPress(VK_TAB);
                seen_focus[1] = GetDlgCtrlID(GetFocus());
                wt::KeyPress(VK_TAB);
                wt::KeyPress(VK_TAB, true);  // Shift+Tab back to Apply
                seen_focus[2] = GetDlgCtrlID(GetFocus());
                wt::KeyPress(VK_RETURN);  // a focused push button is the one Enter presses
                wt::KeyPress('N', false, false, true);  // Alt+N: the label sends the focus on
                seen_focus[3] = GetDlgCtrlID(GetFocus());
            },
            [] { wt::KeyPress(VK_RETURN); }});
    EXPECT_EQ(DialogBox(nullptr, "TestDialog", owner_, TestDialogProc), IDOK);
    EXPECT_FALSE(dlog.owner_enabled_inside);
    EXPECT_TRUE(owner_disabled);
    EXPECT_EQ(seen_focus[0], kEdit);
    EXPECT_EQ(seen_focus[1], kApply);
    EXPECT_EQ(seen_focus[2], kApply);
    EXPECT_EQ(seen_focus[3], kEdit);
    // Enter on the focused Apply button gives kApply. Alt+N then only moves the focus, so the
    // second step's Enter reaches the default OK, which reads "42".
    EXPECT_EQ(dlog.commands, (std::vector<int>{kApply, IDOK}));
    EXPECT_EQ(dlog.number, 42u);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(GetActiveWindow(), owner_);
}

TEST_F(DialogTest, EscapeSendsCancelAndAPlainMnemonicClicksAButton) {
    Script({[] {
        wt::KeyPress(VK_TAB);  // from the edit to Apply: a button does not want characters
        // The focus is on a button, so a plain 'A' acts as the &Apply mnemonic and clicks it.
        wt::KeyPress('A');
        wt::KeyPress(VK_ESCAPE);
    }});
    EXPECT_EQ(DialogBox(nullptr, "TestDialog", owner_, TestDialogProc), IDCANCEL);
    EXPECT_EQ(dlog.commands, (std::vector<int>{kApply, IDCANCEL}));
}

TEST_F(DialogTest, ClipboardKeysInAnEditAreNoMnemonics) {
    std::string clipboard;
    Script({[&] {
        wt::TypeText("42");
        wt::KeyPress('A', false, true);  // select all, not the &Apply button
        wt::KeyPress('X', false, true);
        // Ctrl+X has just cut the selected "42" out of the edit.
        clipboard = GetClipboardText();
        wt::KeyPress('V', false, true);
        // Shift+Insert pastes a second time, after Ctrl+V: "42" + "42" gives 4242 when OK reads
        // the edit.
        wt::KeyPress(VK_INSERT, true);
        wt::KeyPress(VK_RETURN);
    }});
    EXPECT_EQ(DialogBox(nullptr, "TestDialog", owner_, TestDialogProc), IDOK);
    EXPECT_EQ(clipboard, "42");
    EXPECT_EQ(dlog.commands, (std::vector<int>{IDOK}));
    EXPECT_EQ(dlog.number, 4242u);
}

TEST_F(DialogTest, WithoutAScriptTheDialogEndsAsEscapeThenAsCloseWould) {
    // The first call has no idle hook installed at all.
    EXPECT_EQ(DialogBox(nullptr, "TestDialog", owner_, TestDialogProc), IDCANCEL);
    dlog.commands.clear();
    dlog.end_on_cancel = false;  // like a dialog that ignores Escape: the close command ends it
    EXPECT_EQ(DialogBox(nullptr, "TestDialog", owner_, TestDialogProc), 99);
    // An unregistered template name makes DialogBox return -1.
    EXPECT_EQ(DialogBox(nullptr, "NoSuchDialog", owner_, TestDialogProc), -1);
}

TEST_F(DialogTest, ClosingTheNativeWindowIsTheCloseCommand) {
    dlog.end_on_cancel = true;
    // The procedure ends the dialog with 99 on SC_CLOSE; without that, DefDlgProc turns the
    // close into IDCANCEL.
    Script({[] { wt::CloseByUser(GetActiveWindow()); }});
    EXPECT_EQ(DialogBox(nullptr, "TestDialog", owner_, TestDialogProc), 99);
    dlog.commands.clear();
    Script({[] { wt::CloseByUser(GetActiveWindow()); }});
    // For an OK/Cancel box, the user's close gives IDCANCEL.
    EXPECT_EQ(MessageBox(owner_, "Close me", "Box", MB_OKCANCEL), IDCANCEL);
}

TEST_F(DialogTest, DialogItemsAndUnits) {
    int result = 0;
    Script({[&] {
        HWND dlg = GetActiveWindow();
        // 65535 round-trips with ok TRUE. 65536, trailing letters and a minus sign all give 0 and
        // ok FALSE.
        SetDlgItemInt(dlg, kEdit, 65535, FALSE);
        BOOL ok = FALSE;
        EXPECT_EQ(GetDlgItemInt(dlg, kEdit, &ok, FALSE), 65535u);
        EXPECT_TRUE(ok);
        for (const char* bad : {"65536", "12x", "", "-3"}) {
            SetDlgItemText(dlg, kEdit, bad);
            EXPECT_EQ(GetDlgItemInt(dlg, kEdit, &ok, FALSE), 0u) << bad;
            EXPECT_FALSE(ok) << bad;
        }
        // Surrounding blanks and leading zeros are accepted, giving 60. The text length still
        // counts all six characters.
        SetDlgItemText(dlg, kEdit, " 0060 ");
        EXPECT_EQ(GetDlgItemInt(dlg, kEdit, &ok, FALSE), 60u);
        char text[8];
        EXPECT_EQ(GetDlgItemText(dlg, kEdit, text, sizeof text), 6u);
        // Dialog units to pixels. Only lower bounds are checked, since the result depends on the
        // font.
        RECT units{0, 0, 4, 8};
        MapDialogRect(dlg, &units);
        EXPECT_GT(units.right, 2);
        EXPECT_GT(units.bottom, 8);
        EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, IDCANCEL), FALSE), GetDlgItem(dlg, kEdit));
        EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, kEdit), TRUE), GetDlgItem(dlg, IDCANCEL));
        result = 1;
        // Ended from the hook itself; DialogBox returns the 7 given here.
        EndDialog(dlg, 7);
    }});
    EXPECT_EQ(DialogBox(nullptr, "TestDialog", owner_, TestDialogProc), 7);
    EXPECT_EQ(result, 1);
}

TEST_F(DialogTest, MessageBoxKeysResultsFocusAndLog) {
    struct Case {
        UINT type;
        int key;
        int expected;
    };
    const Case cases[] = {
        {MB_YESNO | MB_ICONEXCLAMATION, 'N', IDNO},
        {MB_YESNO, 'Y', IDYES},
        {MB_YESNO, VK_RETURN, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, VK_RETURN, IDNO},
        {MB_OK | MB_ICONSTOP, VK_ESCAPE, IDOK},
        {MB_OKCANCEL, VK_ESCAPE, IDCANCEL},
        {MB_YESNOCANCEL, VK_ESCAPE, IDCANCEL},
    };
    for (const Case& c : cases) {
        bool owner_disabled = false;
        // Installed afresh for every case, so each box gets exactly one key. The hook captures c
        // by reference and is cleared at 256 before c goes away.
        Script({[&] {
            owner_disabled = !IsWindowEnabled(owner_);
            wt::KeyPress(c.key);
        }});
        EXPECT_EQ(MessageBox(owner_, "Line one\nLine two", "Caption", c.type), c.expected)
            << "type " << c.type << " key " << c.key;
        EXPECT_TRUE(owner_disabled);
        EXPECT_EQ(GetFocus(), holder_) << "the focus comes back";
    }
    wt::SetIdleHook(nullptr);
    // With no key sent, a Yes/No box answers IDNO.
    EXPECT_EQ(MessageBox(owner_, "Go on?", "Ask", MB_YESNO), IDNO) << "no script: the safe answer";
    std::string log = wt::TakeMessageBoxLog();
    // Entries follow one another as caption, then the text's lines, each ending in a newline. 8 +
    // 9 + 9 characters cover the first box, and the 27th character, "C", starts the next box's
    // caption.
    EXPECT_EQ(log.substr(0, 27), "Caption\nLine one\nLine two\nC");
    // "\nAsk\nGo on?" is 1 + 3 + 1 + 6 = 11 characters: the last box, with no trailing newline.
    EXPECT_EQ(log.substr(log.size() - 11), "\nAsk\nGo on?");
    // Taking the log empties it.
    EXPECT_EQ(wt::TakeMessageBoxLog(), "");
}

TEST_F(DialogTest, ABoxOverADisabledOwnerLeavesItDisabled) {
    bool disabled_after_box = false;
    HWND focus_after_box = nullptr, dialog_focus = nullptr;
    Script({[&] {
                dialog_focus = GetFocus();
                // This box's nested loop runs the second step, whose Enter answers it. The Escape
                // afterwards then ends the dialog with IDCANCEL.
                EXPECT_EQ(MessageBox(owner_, "inner", "Box", MB_OK), IDOK);
                disabled_after_box = !IsWindowEnabled(owner_);
                focus_after_box = GetFocus();
                wt::KeyPress(VK_ESCAPE);
            },
            [] { wt::KeyPress(VK_RETURN); }});
    EXPECT_EQ(DialogBox(nullptr, "TestDialog", owner_, TestDialogProc), IDCANCEL);
    EXPECT_TRUE(disabled_after_box) << "the dialog is still open over its owner";
    EXPECT_EQ(focus_after_box, dialog_focus);
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(DialogTest, MessageBoxTabMovesBetweenButtonsAndShowsTheIcon) {
    COLORREF icon_pixel = 0, face = 0;
    Script({[&] {
        HWND box = GetActiveWindow();
        // Sampled inside the icon's area near the top left corner; (2, 2) lies on the plain face.
        icon_pixel = wt::PixelAt(box, 16 + 16, 16 + 16);
        face = wt::PixelAt(box, 2, 2);
        wt::KeyPress(VK_TAB);
        wt::KeyPress(VK_SPACE);  // the focused No button
    }});
    EXPECT_EQ(MessageBox(owner_, "Stop here?", "Icon", MB_YESNO | MB_ICONSTOP), IDNO);
    EXPECT_EQ(face, RGB(192, 192, 192));
    EXPECT_NE(icon_pixel, face) << "the stop icon is drawn at the top left";

    // A long line is broken at blanks: the box stays inside the screen, centred on it.
    RECT r{};
    Script({[&] {
        GetWindowRect(GetActiveWindow(), &r);
        wt::KeyPress(VK_RETURN);
    }});
    std::string long_text;
    // Sixty words of about six characters each make a single line far wider than the screen,
    // forcing line breaks.
    for (int i = 0; i < 60; ++i) long_text += "word" + std::to_string(i) + " ";
    MessageBox(owner_, long_text.c_str(), "Long", MB_OK);
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, GetSystemMetrics(SM_CXSCREEN));
    // Centred by integer halving: left = (screen width - box width) / 2.
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2);
    EXPECT_GT(r.bottom - r.top, 100) << "several lines";
}

}  // namespace
