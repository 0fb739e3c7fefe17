// The window manager: message order on create and destroy, the queue, focus and activation,
// subclassing, input routing, invalidation and painting.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "backend/backend.h"
#include "platform/windows.h"
#include "user/testing.h"

namespace {

using namespace win;
namespace wt = win::testing;

// One message as RecordingProc saw it: the target window, the message and both parameters, so
// tests can check order, target and arguments together.
struct Record {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A function-local static, so every test shares one list; SetUp clears it, and tests clear it
// again after setting up so that only the step under test is checked.
std::vector<Record>& log() {
    static std::vector<Record> records;
    return records;
}

// WM_PAINT stays out of the log unless a test turns this on, so paints caused by creating windows
// do not break the expected sequences; SetUp sets it back to false.
bool log_paint = false;

// Only the messages listed here are ever recorded, so an expected sequence names only these;
// others such as WM_CLOSE, WM_TIMER or the system-key messages pass unseen.
bool logged(UINT msg) {
    if (msg == WM_PAINT) return log_paint;
    return msg == WM_CREATE || msg == WM_DESTROY || msg == WM_NCDESTROY || msg == WM_SIZE ||
           msg == WM_MOVE || msg == WM_SHOWWINDOW || msg == WM_ACTIVATE || msg == WM_SETFOCUS ||
           msg == WM_KILLFOCUS || msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR ||
           msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_USER || msg == WM_USER + 1 ||
           msg == WM_COMMAND || msg == WM_LBUTTONDBLCLK;
}

// GetKeyState for Shift, read during the last WM_CHAR; a negative value means the key was down.
int16_t shift_state_at_char = 0;

// Records first and then answers: WM_USER + 1 returns 42 so a direct SendMessage is visible, and
// WM_PAINT draws a 10x10 red square at the client origin, which the painting test reads at (0, 0);
// all else goes to DefWindowProc.
LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (logged(msg)) log().push_back({hwnd, msg, wParam, lParam});
    // Read inside the WM_CHAR itself, because Shift is up again once the typing helper returns.
    if (msg == WM_CHAR) shift_state_at_char = GetKeyState(VK_SHIFT);
    if (msg == WM_USER + 1) return 42;
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint validate the update region; without them the window stays
        // invalid and WM_PAINT keeps coming, and the queue would not be empty after a paint.
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT r{0, 0, 10, 10};
        HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(hdc, &r, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The log filtered to one window, keeping the order of arrival.
std::vector<UINT> messages_of(HWND hwnd) {
    std::vector<UINT> out;
    for (const Record& r : log())
        if (r.hwnd == hwnd) out.push_back(r.msg);
    return out;
}

class WindowTest : public ::testing::Test {
protected:
    // The layer is started for each test, and the class is registered only when it is not already
    // known, because the shutdown test drops all classes.
    void SetUp() override {
        wt::StartHeadless();
        // Registered again after a test has restarted the layer.
        if (WNDCLASS known; !GetClassInfo(nullptr, "RecordingWindow", &known)) {
            WNDCLASS wc;
            // CS_DBLCLKS is needed for a second quick click to arrive as WM_LBUTTONDBLCLK.
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = RecordingProc;
            // COLOR_BTNFACE + 1 as the brush selects the system face colour, which the painting
            // tests expect as RGB(192, 192, 192).
            wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
            wc.lpszClassName = "RecordingWindow";
            ASSERT_NE(RegisterClass(&wc), 0);
        }
        // Messages left over from creation or earlier tests are handled before the log is cleared,
        // so they cannot show up in this test's log.
        PumpPendingMessages();
        log().clear();
        log_paint = false;
    }
    // Destroys each top-level window the test made (their children go with them), then clears the
    // idle hook so a hook set by one test never presses keys in the next.
    void TearDown() override {
        for (HWND w : made_) DestroyWindow(w);
        PumpPendingMessages();
        wt::SetIdleHook(nullptr);
    }
    // Placed at (10, 10) with size 200x150; being visible by default, it is also activated and
    // focused on creation.
    HWND Top(const char* title = "top", DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
        HWND w = CreateWindow("RecordingWindow", title, style, 10, 10, 200, 150, nullptr, nullptr,
                              nullptr, nullptr);
        made_.push_back(w);
        return w;
    }
    // The id travels in the HMENU argument, as for any child window, and GetDlgCtrlID reads it
    // back; children are not tracked because destroying the parent destroys them.
    HWND Child(HWND parent, int id, int x, int y, int w = 50, int h = 20) {
        return CreateWindow("RecordingWindow", "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                            reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
    }
    // Top-level windows to destroy in TearDown; the shutdown test empties it because those handles
    // no longer exist.
    std::vector<HWND> made_;
};

TEST_F(WindowTest, CreateAndDestroySendMessagesInOrder) {
    HWND top = Top();
    EXPECT_EQ(messages_of(top), (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                                                   WM_ACTIVATE, WM_SETFOCUS}));
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(GetFocus(), top);
    HWND child = Child(top, 7, 5, 5);
    EXPECT_EQ(GetDlgCtrlID(child), 7);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetWindow(top, GW_CHILD), child);
    // The focus is moved to the child so that destruction has a focused descendant to take the
    // focus from.
    SetFocus(child);
    log().clear();
    DestroyWindow(top);
    std::vector<UINT> order;
    for (const Record& r : log()) order.push_back(r.msg);
    // The activation and the focus leave first; WM_DESTROY goes parent first, WM_NCDESTROY
    // child first.
    EXPECT_EQ(order, (std::vector<UINT>{WM_ACTIVATE, WM_KILLFOCUS, WM_DESTROY, WM_DESTROY,
                                        WM_NCDESTROY, WM_NCDESTROY}));
    // Entries 2 and 3 are the two WM_DESTROYs (top, then child) and entries 4 and 5 the two
    // WM_NCDESTROYs (child, then top).
    EXPECT_EQ(log()[2].hwnd, top);
    EXPECT_EQ(log()[4].hwnd, child);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(SendMessage(child, WM_USER + 1, 0, 0), 0) << "a dead handle answers nothing";
}

TEST_F(WindowTest, PostedMessagesComeInOrderBeforePaintAndSendIsDirect) {
    HWND top = Top();
    PumpPendingMessages();
    log().clear();
    log_paint = true;
    // The paint is asked for before the posts but comes last: WM_PAINT is produced only when no
    // posted message is waiting.
    InvalidateRect(top, nullptr, TRUE);
    PostMessage(top, WM_USER, 1, 0);
    PostMessage(top, WM_USER, 2, 0);
    // SendMessage calls the procedure at once, so its 42 and its log entry come before both posted
    // messages.
    EXPECT_EQ(SendMessage(top, WM_USER + 1, 0, 0), 42);
    PumpPendingMessages();
    std::vector<std::pair<UINT, WPARAM>> seen;
    for (const Record& r : log()) seen.push_back({r.msg, r.wParam});
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, WPARAM>>{
                        {WM_USER + 1, 0}, {WM_USER, 1}, {WM_USER, 2}, {WM_PAINT, 0}}));
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) << "the paint validated the window";

    PostMessage(top, WM_USER, 3, 0);
    // The quit is posted after WM_USER 3, yet GetMessage returns WM_USER first, then returns false
    // with WM_QUIT carrying the exit code 5 in wParam.
    PostQuitMessage(5);
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(WindowTest, ActivationAndFocusFollowTheBackend) {
    HWND a = Top("a");
    HWND child = Child(a, 1, 0, 0);
    SetFocus(child);
    // Creating the visible window b activates it and takes the activation from a.
    HWND b = Top("b");
    EXPECT_EQ(GetActiveWindow(), b);
    PumpPendingMessages();
    log().clear();
    // Four messages in order: b loses the activation, b loses the focus, a gains the activation
    // and then the focus; the focus goes to a itself, not back to the child that had it.
    wt::Activate(a);
    ASSERT_EQ(log().size(), 4u);
    EXPECT_EQ(log()[0].hwnd, b);
    EXPECT_EQ(log()[0].msg, UINT(WM_ACTIVATE));
    EXPECT_EQ(LOWORD(log()[0].wParam), WA_INACTIVE);
    EXPECT_EQ(log()[1].msg, UINT(WM_KILLFOCUS));
    EXPECT_EQ(log()[2].hwnd, a);
    EXPECT_EQ(LOWORD(log()[2].wParam), WA_ACTIVE);
    EXPECT_EQ(log()[3].msg, UINT(WM_SETFOCUS));  // DefWindowProc focuses the window itself
    EXPECT_EQ(log()[3].hwnd, a);
    log().clear();
    // Once the backend deactivates a, no window of the program is active or focused.
    wt::Deactivate(a);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(messages_of(a), (std::vector<UINT>{WM_ACTIVATE, WM_KILLFOCUS}));
    log().clear();
    // A click on the inactive window b activates it with WA_CLICKACTIVE before its button messages
    // arrive.
    wt::Click(b, 100, 100);
    ASSERT_FALSE(log().empty());
    EXPECT_EQ(log()[0].msg, UINT(WM_ACTIVATE));
    EXPECT_EQ(LOWORD(log()[0].wParam), WA_CLICKACTIVE);
}

TEST_F(WindowTest, SetFocusSendsKillThenSetWithTheOtherWindow) {
    HWND top = Top();
    HWND one = Child(top, 1, 0, 0), two = Child(top, 2, 60, 0);
    SetFocus(one);
    log().clear();
    // SetFocus returns the window that had the focus before.
    EXPECT_EQ(SetFocus(two), one);
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[0].hwnd, one);
    EXPECT_EQ(log()[0].msg, UINT(WM_KILLFOCUS));
    // The wParam of WM_KILLFOCUS names the window gaining the focus, and the wParam of WM_SETFOCUS
    // names the one losing it.
    EXPECT_EQ(reinterpret_cast<HWND>(log()[0].wParam), two);
    EXPECT_EQ(log()[1].hwnd, two);
    EXPECT_EQ(log()[1].msg, UINT(WM_SETFOCUS));
    EXPECT_EQ(reinterpret_cast<HWND>(log()[1].wParam), one);
}

// The procedure SwallowingProc replaced, kept so every message it does not eat can be passed on.
WNDPROC previous_proc = nullptr;
int swallowed_chars = 0;
// Eats WM_CHAR for 'x' by returning before chaining, so such a character never reaches
// RecordingProc or the log; everything else still goes through RecordingProc.
LRESULT SwallowingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CHAR && wParam == 'x') {
        ++swallowed_chars;
        return 0;
    }
    return CallWindowProc(previous_proc, hwnd, msg, wParam, lParam);
}

TEST_F(WindowTest, KeysGoToTheFocusThroughASubclassedProcedure) {
    HWND top = Top();
    HWND child = Child(top, 1, 0, 0);
    // SetWindowProc hands back the procedure it replaced, here the class procedure.
    previous_proc = SetWindowProc(child, SwallowingProc);
    EXPECT_EQ(previous_proc, RecordingProc);
    EXPECT_EQ(GetWindowProc(child), SwallowingProc);
    SetFocus(child);
    log().clear();
    swallowed_chars = 0;
    // For 'x' the child sees only the key messages with virtual key 'X'; its WM_CHAR is swallowed,
    // while 'A' gives the full down, character, up sequence.
    wt::TypeText("xA");
    EXPECT_EQ(swallowed_chars, 1);
    std::vector<std::pair<UINT, WPARAM>> seen;
    for (const Record& r : log())
        if (r.hwnd == child) seen.push_back({r.msg, r.wParam});
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, 'X'},
                                                          {WM_KEYUP, 'X'},
                                                          {WM_KEYDOWN, 'A'},
                                                          {WM_CHAR, 'A'},
                                                          {WM_KEYUP, 'A'}}));
    EXPECT_LT(shift_state_at_char, 0) << "Shift was down when the 'A' was typed";
    wt::KeyPress(VK_TAB);
    EXPECT_EQ(log().back().msg, UINT(WM_KEYUP));
    // The last two entries are the WM_CHAR for Tab and its WM_KEYUP, so the one before the last
    // carries the tab character.
    EXPECT_EQ(log()[log().size() - 2].wParam, WPARAM('\t')) << "Tab types a tab character";
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
}

TEST_F(WindowTest, AltLettersGiveSystemCharactersAndLateTextIsNoTyping) {
    HWND top = Top();
    HWND child = Child(top, 1, 0, 0);
    SetFocus(child);
    log().clear();
    // An Alt+G press, as the expectation below names it.
    wt::KeyPress('G', false, false, true);
    // Some displays send the text of an Alt combination on its own, after the keys.
    backend::Event text;
    text.kind = backend::EventKind::Text;
    text.text[0] = 'g';
    backend::headless::push_event(text);
    PumpPendingMessages();
    // The log holds neither system-key message, so this checks only that no plain key or character
    // message reached the child, even from the late text.
    EXPECT_TRUE(messages_of(child).empty()) << "no WM_KEYDOWN and no WM_CHAR for Alt+G";
    // A plain key's text arriving apart from its key still types.
    backend::Event down;
    // A bare key event with no text; its character arrives in a separate text event afterwards.
    down.kind = backend::EventKind::KeyDown;
    down.key = 'H';
    backend::headless::push_event(down);
    PumpPendingMessages();
    text.text[0] = 'h';
    backend::headless::push_event(text);
    PumpPendingMessages();
    EXPECT_EQ(messages_of(child), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR}));
}

// The child covers (20, 30) to (70, 70) of the top's client area, and the grandchild covers (30,
// 40) to (40, 50).
TEST_F(WindowTest, MouseGoesToTheDeepestEnabledChildInClientCoordinates) {
    HWND top = Top();
    HWND child = Child(top, 1, 20, 30, 50, 40);
    HWND grandchild = Child(child, 2, 10, 10, 10, 10);
    PumpPendingMessages();
    log().clear();
    // (25, 35) is inside the child but outside the grandchild, so the child gets the click at its
    // own client point (5, 5).
    wt::Click(top, 25, 35);
    EXPECT_EQ(messages_of(child), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(GET_X_LPARAM(log()[0].lParam), 5);
    EXPECT_EQ(GET_Y_LPARAM(log()[0].lParam), 5);
    log().clear();
    // (32, 42) is the grandchild's point (2, 2); with CS_DBLCLKS the second press arrives as
    // WM_LBUTTONDBLCLK.
    wt::DoubleClick(top, 32, 42);
    EXPECT_EQ(messages_of(grandchild),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    log().clear();
    EnableWindow(child, FALSE);
    wt::Click(top, 25, 35);
    wt::Click(top, 32, 42);
    // Neither point reaches anything, not even the top or the grandchild below the disabled child.
    EXPECT_TRUE(log().empty()) << "a click on a disabled window goes nowhere";
    EnableWindow(child, TRUE);
    SetCapture(grandchild);
    // With the capture set, a click at the top's (0, 0) goes to the grandchild at (-30, -40) in
    // its own coordinates.
    wt::Click(top, 0, 0);
    EXPECT_EQ(messages_of(grandchild), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(GET_X_LPARAM(log()[0].lParam), -30);
    ReleaseCapture();
}

TEST_F(WindowTest, MinimiseAndRestoreSendSizeMessages) {
    HWND top = Top();
    log().clear();
    ShowWindow(top, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(top));
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsIconic(top));
    wt::MinimizeByUser(top);
    EXPECT_TRUE(IsIconic(top));
    wt::RestoreByUser(top);
    EXPECT_FALSE(IsIconic(top));
    std::vector<WPARAM> sizes;
    for (const Record& r : log())
        if (r.msg == WM_SIZE) sizes.push_back(r.wParam);
    EXPECT_EQ(sizes,
              (std::vector<WPARAM>{SIZE_MINIMIZED, SIZE_RESTORED, SIZE_MINIMIZED, SIZE_RESTORED}));
    // The user's close sends WM_CLOSE, which the recording procedure leaves to DefWindowProc, and
    // that destroys the window.
    wt::CloseByUser(top);
    EXPECT_FALSE(IsWindow(top)) << "the close button reaches DefWindowProc's WM_CLOSE";
}

TEST_F(WindowTest, ShowMaximizedFillsTheScreenFromAnyState) {
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    // Each pass makes a fresh window, hidden at first, then sets it to the state being traced
    // before maximising.
    for (int before : {SW_HIDE, SW_SHOWNORMAL, SW_MINIMIZE}) {
        SCOPED_TRACE(before);
        HWND top = Top("top", WS_OVERLAPPEDWINDOW);
        ShowWindow(top, before);
        log().clear();
        ShowWindow(top, SW_SHOWMAXIMIZED);
        RECT r;
        GetWindowRect(top, &r);
        // The window rect is the whole screen, and so is the client area below: a maximised window
        // has no frame here.
        EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<int>{0, 0, cx, cy}));
        EXPECT_FALSE(IsIconic(top));
        EXPECT_TRUE(IsWindowVisible(top));
        RECT client;
        GetClientRect(top, &client);
        EXPECT_EQ(client.right, cx);
        EXPECT_EQ(client.bottom, cy);
        std::vector<Record> sizes;
        for (const Record& rec : log())
            if (rec.msg == WM_SIZE) sizes.push_back(rec);
        // Exactly one WM_SIZE with SIZE_MAXIMIZED, carrying the client width in the low word and
        // the height in the high word.
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_EQ(sizes[0].wParam, SIZE_MAXIMIZED);
        EXPECT_EQ(sizes[0].lParam, MAKELPARAM(WORD(client.right), WORD(client.bottom)));
        UpdateWindow(top);
        EXPECT_EQ(wt::Screen(top).width, cx);
        EXPECT_EQ(wt::Screen(top).height, cy);
    }
}

TEST_F(WindowTest, RestoreFromMaximizedBringsBackTheFormerPlaceAndSize) {
    for (int command : {SW_RESTORE, SW_SHOWNORMAL}) {
        SCOPED_TRACE(command);
        HWND top = Top();
        // Window rect (30, 40, 250, 200), the place a restore must bring back.
        MoveWindow(top, 30, 40, 220, 160, TRUE);
        ShowWindow(top, SW_SHOWMAXIMIZED);
        ShowWindow(top, SW_SHOWMAXIMIZED);  // maximised twice: the place before the first counts
        ShowWindow(top, SW_MINIMIZE);
        ShowWindow(top, command);  // from the icon: maximised as it was
        EXPECT_EQ(wt::Screen(top).width, GetSystemMetrics(SM_CXSCREEN));
        log().clear();
        ShowWindow(top, command);
        RECT r;
        GetWindowRect(top, &r);
        EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<int>{30, 40, 250, 200}));
        RECT client;
        GetClientRect(top, &client);
        std::vector<Record> sizes;
        for (const Record& rec : log())
            if (rec.msg == WM_SIZE) sizes.push_back(rec);
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_EQ(sizes[0].wParam, SIZE_RESTORED);
        EXPECT_EQ(sizes[0].lParam, MAKELPARAM(WORD(client.right), WORD(client.bottom)));
        UpdateWindow(top);
        EXPECT_EQ(wt::Screen(top).width, 220);
        log().clear();
        ShowWindow(top, command);  // already restored: nothing changes
        for (const Record& rec : log()) EXPECT_NE(rec.msg, WM_SIZE);
    }
}

// Windows that received WM_CLOSE, in order.
std::vector<HWND> closed;
// When set, WM_CLOSE is answered with 0 without chaining, so DefWindowProc never destroys the
// window.
bool refuse_close = false;
// When set, WM_CLOSE asks with a MessageBox, and any answer but IDYES keeps the window.
bool ask_before_close = false;
// The window whose WM_DESTROY posts quit code 3.
HWND posts_quit_on_destroy = nullptr;

LRESULT TerminableProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        closed.push_back(hwnd);
        if (refuse_close) return 0;
        if (ask_before_close && MessageBox(hwnd, "Close?", "top", MB_YESNO) != IDYES) return 0;
    }
    if (msg == WM_DESTROY && hwnd == posts_quit_on_destroy) PostQuitMessage(3);
    // Calls RecordingProc directly, so every other message is logged and handled as in the class
    // procedure, including DefWindowProc's WM_CLOSE.
    return CallWindowProc(RecordingProc, hwnd, msg, wParam, lParam);
}

// A quit event from the backend, handled by the pump before this returns.
void PushTerminateRequest() {
    backend::Event e;
    e.kind = backend::EventKind::Quit;
    backend::headless::push_event(e);
    PumpPendingMessages();
}

// The range WM_QUIT to WM_QUIT removes only a quit message and leaves any other message queued.
bool TakeQuit(WPARAM* code) {
    MSG msg;
    if (!PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return false;
    *code = msg.wParam;
    return true;
}

TEST_F(WindowTest, ATerminateRequestClosesEveryUnownedWindowAndEndsTheLoop) {
    WPARAM code = 99;
    HWND refusing = Top("refusing");
    SetWindowProc(refusing, TerminableProc);
    refuse_close = true;
    closed.clear();
    PushTerminateRequest();
    refuse_close = false;
    EXPECT_EQ(closed, std::vector<HWND>{refusing});
    EXPECT_TRUE(IsWindow(refusing));
    // The refused close leaves a window open, so no quit is posted.
    EXPECT_FALSE(TakeQuit(&code)) << "a window that stays open keeps the program running";
    DestroyWindow(refusing);

    HWND main = Top("main");
    SetWindowProc(main, TerminableProc);
    // A popup whose owner is main, given through the parent argument.
    HWND owned = CreateWindow("RecordingWindow", "owned", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20,
                              20, 100, 80, main, nullptr, nullptr, nullptr);
    SetWindowProc(owned, TerminableProc);
    HWND hidden = Top("hidden", WS_OVERLAPPEDWINDOW);
    SetWindowProc(hidden, TerminableProc);
    posts_quit_on_destroy = main;
    closed.clear();
    PushTerminateRequest();
    posts_quit_on_destroy = nullptr;
    EXPECT_EQ(closed, std::vector<HWND>{main}) << "owned windows go with their owner";
    EXPECT_FALSE(IsWindow(main));
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_TRUE(IsWindow(hidden));
    // Main's own quit code 3, posted from its WM_DESTROY, is what comes out.
    ASSERT_TRUE(TakeQuit(&code));
    EXPECT_EQ(code, 3u) << "the program's own quit code stands";

    PushTerminateRequest();
    EXPECT_EQ(closed.size(), 1u) << "a hidden window is not asked";
    ASSERT_TRUE(TakeQuit(&code)) << "with no window left the layer ends the loop itself";
    EXPECT_EQ(code, 0u);
    DestroyWindow(hidden);

    HWND asking = Top("asking");
    SetWindowProc(asking, TerminableProc);
    ask_before_close = true;
    // The hook presses Return while the MessageBox waits; TearDown removes the hook.
    wt::SetIdleHook([] { wt::KeyPress(VK_RETURN); });  // Yes, the default answer
    PushTerminateRequest();
    ask_before_close = false;
    EXPECT_FALSE(IsWindow(asking)) << "the question before closing gets the user's answer";
    EXPECT_TRUE(TakeQuit(&code));
}

// A program that ends and starts again in the same process (as the tests do) finds the layer as
// the first start left it: no windows, classes or input state of the earlier run, no input
// queued for it, and no handle of it given out again.
TEST_F(WindowTest, ShutdownLeavesNothingOfTheRunToTheNextStart) {
    HWND top = Top();
    wt::MouseDown(top, 5, 5);  // the button is still down when the program ends
    wt::TypeAhead([] { wt::KeyPress('A'); });
    ShutdownPlatform();
    // Every handle in the list died with the platform.
    made_.clear();
    EXPECT_EQ(wt::LiveWindowCount(), 0u);

    wt::StartHeadless();
    WNDCLASS wc;
    EXPECT_FALSE(GetClassInfo(nullptr, "RecordingWindow", &wc));
    // Registers the class again and clears the log, as at the start of any test.
    SetUp();
    HWND again = Top();
    EXPECT_NE(again, top);
    EXPECT_EQ(wt::LiveWindowCount(), 2u) << "the desktop and the new window";
    wt::KeyPress('B');
    std::vector<WPARAM> keys;
    for (const Record& r : log())
        if (r.msg == WM_KEYDOWN) keys.push_back(r.wParam);
    EXPECT_EQ(keys, std::vector<WPARAM>{'B'}) << "the key typed ahead went with the first run";
    EXPECT_EQ(GetKeyState(VK_LBUTTON), 0) << "the button held in the first run is not held now";
}

TEST_F(WindowTest, PaintingErasesWithTheClassBrushAndClipsChildren) {
    HWND top = Top();
    HWND child = Child(top, 1, 50, 50, 30, 30);
    // Lets the first paint of both windows happen before the pixels are read.
    PumpPendingMessages();
    EXPECT_EQ(wt::PixelAt(top, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(wt::PixelAt(top, 20, 20), RGB(192, 192, 192)) << "class brush COLOR_BTNFACE + 1";
    EXPECT_EQ(wt::PixelAt(child, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(wt::PixelAt(child, 15, 15), RGB(192, 192, 192));

    // GetDC draws at once and stays inside the child.
    HDC hdc = GetDC(child);
    RECT big{-100, -100, 200, 200};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(hdc, &big, blue);
    ReleaseDC(child, hdc);
    DeleteObject(blue);
    EXPECT_EQ(wt::PixelAt(child, 29, 29), RGB(0, 0, 255));
    // (49, 49) and (80, 80) lie just outside the child, which covers 50 to 79, so the fill stayed
    // inside it.
    EXPECT_EQ(wt::PixelAt(top, 49, 49), RGB(192, 192, 192));
    EXPECT_EQ(wt::PixelAt(top, 80, 80), RGB(192, 192, 192));

    // Invalidating the parent repaints the child above it; validating leaves nothing to paint.
    InvalidateRect(top, nullptr, TRUE);
    log().clear();
    log_paint = true;
    PumpPendingMessages();
    EXPECT_EQ(messages_of(top), std::vector<UINT>{WM_PAINT});
    EXPECT_EQ(messages_of(child), std::vector<UINT>{WM_PAINT});
    EXPECT_EQ(wt::PixelAt(child, 29, 29), RGB(192, 192, 192));
    InvalidateRect(child, nullptr, TRUE);
    ValidateRect(child, nullptr);
    log().clear();
    PumpPendingMessages();
    EXPECT_TRUE(log().empty());
}

// The next message, as soon as there is one (a timer's when it falls due); false only when
// nothing came for far longer than any timer of these tests runs.
bool NextMessage(MSG* msg) {
    // A busy loop polling PeekMessage, ending after ten seconds.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!PeekMessage(msg, nullptr, 0, 0, PM_REMOVE))
        if (std::chrono::steady_clock::now() > give_up) return false;
    return true;
}

TEST_F(WindowTest, TimersComeFromTheQueueWhenDue) {
    HWND top = Top();
    PumpPendingMessages();
    // SetTimer returns the timer's id, and WM_TIMER carries it in wParam.
    EXPECT_EQ(SetTimer(top, 5, 1, nullptr), 5u);
    MSG msg;
    ASSERT_TRUE(NextMessage(&msg));
    EXPECT_EQ(msg.message, UINT(WM_TIMER));
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_TRUE(KillTimer(top, 5));
    // A later timer comes first: the killed one never fires again.
    EXPECT_EQ(SetTimer(top, 6, 3, nullptr), 6u);
    ASSERT_TRUE(NextMessage(&msg));
    EXPECT_EQ(msg.wParam, 6u);
    EXPECT_TRUE(KillTimer(top, 6));
    // The timer was already killed, so there is nothing left to kill.
    EXPECT_FALSE(KillTimer(top, 5));
}

TEST_F(WindowTest, TheCaretIsInvertedAndSurvivesDrawingBeneathIt) {
    HWND top = Top();
    HWND child = Child(top, 1, 40, 40, 60, 20);
    PumpPendingMessages();
    // 63 is 255 - 192: the face colour inverted.
    const COLORREF face = RGB(192, 192, 192), inverted = RGB(63, 63, 63);
    ASSERT_TRUE(CreateCaret(child, nullptr, 2, 10));
    // A 2x10 caret at (20, 5) covers x 20 to 21 and y 5 to 14.
    SetCaretPos(20, 5);
    EXPECT_EQ(wt::PixelAt(child, 20, 5), face) << "a new caret is hidden";
    ShowCaret(child);
    // (21, 14) is the caret's last pixel and (22, 5) the first one right of it.
    EXPECT_EQ(wt::PixelAt(child, 21, 14), inverted);
    EXPECT_EQ(wt::PixelAt(child, 22, 5), face);
    InvalidateRect(child, nullptr, TRUE);  // repainting beneath it keeps one caret
    PumpPendingMessages();
    // Still inverted after the repaint: a second inversion would have brought the face colour
    // back.
    EXPECT_EQ(wt::PixelAt(child, 20, 5), inverted);
    SetCaretPos(30, 5);
    EXPECT_EQ(wt::PixelAt(child, 20, 5), face);
    EXPECT_EQ(wt::PixelAt(child, 30, 5), inverted);
    HideCaret(child);
    EXPECT_EQ(wt::PixelAt(child, 30, 5), face);
    DestroyCaret();
}

TEST_F(WindowTest, TextStylesAndLookUp) {
    HWND top = Top("Finder");
    EXPECT_EQ(FindWindow("recordingwindow", "Finder"), top) << "class names are case-blind";
    EXPECT_EQ(FindWindow("RecordingWindow", "nobody"), nullptr);
    SetWindowText(top, "Renamed");
    char text[8];
    // Returns the 7 characters of "Renamed" without the terminator.
    EXPECT_EQ(GetWindowText(top, text, sizeof text), 7);
    EXPECT_STREQ(text, "Renamed");
    // A buffer of 4 holds 3 characters and the terminator.
    EXPECT_EQ(GetWindowText(top, text, 4), 3) << "cut to the buffer";
    EXPECT_STREQ(text, "Ren");
    // EnableWindow returns true only when the window was disabled before it was called.
    EXPECT_FALSE(EnableWindow(top, FALSE));
    EXPECT_FALSE(IsWindowEnabled(top));
    EXPECT_TRUE(EnableWindow(top, TRUE));
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 210);
    HWND child = Child(top, 3, 5, 6);
    POINT p{1, 2};
    ClientToScreen(child, &p);
    // 1 + 5 + 10 = 16 and 2 + 6 + 10 = 18: the top's client origin is its window origin, as there
    // is no caption.
    EXPECT_EQ(p.x, 16);
    EXPECT_EQ(p.y, 18);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYMENU), 20);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 0);
}

}  // namespace
