// The message queue: posted and input messages in arrival order, then WM_QUIT, then WM_PAINT for
// invalid windows, then due timers. Also SendMessage, translation of keys into characters,
// dispatching, the modal loops and the pump tests use.
#include <algorithm>

#include "user/user.h"
#include "user/window_store.h"

namespace win {
namespace user {

using Clock = std::chrono::steady_clock;

static DWORD now_ms() {
    return DWORD(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count());
}

void post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, uint8_t mods, bool input) {
    QueuedMessage qm;
    qm.msg = MSG{hwnd, msg, wParam, lParam, now_ms(), state().cursor_pos};
    qm.mods = mods;
    qm.input = input;
    state().queue.push_back(qm);
}

void post_chosen_command(HWND hwnd, UINT id) {
    post(hwnd, WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0, state().mods, false);
    state().queue.back().chosen = true;
    if (state().backend) state().backend->wake();
}

static bool in_range(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

static bool matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
    if (hwnd && !is_descendant(hwnd, m.hwnd)) return false;
    return in_range(m.message, first, last);
}

// GetKeyState answers for the input message being handled, as it was when it arrived.
static void note_input_state(const QueuedMessage& qm) {
    State& s = state();
    s.mods = qm.mods;
    s.key_down[VK_SHIFT] = (qm.mods & kModShift) != 0;
    s.key_down[VK_CONTROL] = (qm.mods & kModControl) != 0;
    s.key_down[VK_MENU] = (qm.mods & kModAlt) != 0;
    s.key_down[VK_LBUTTON] = (qm.mods & kModLButton) != 0;
    UINT m = qm.msg.message;
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) s.key_down[qm.msg.wParam & 0xFF] = 1;
    if (m == WM_KEYUP || m == WM_SYSKEYUP) s.key_down[qm.msg.wParam & 0xFF] = 0;
}

// [SECTION] Input addressed to a disabled window
// Input is addressed when it is read: to the focus window, or to the window under the pointer.
// Keys typed ahead of a dialog's opening, or during a long command, were addressed to a window
// that the dialog has since disabled. At delivery they go to the modal window in front (keys to
// its focus, so that they are typed there); mouse input and menu commands for a disabled window
// are dropped, a press or a command with a beep.
static bool is_key_message(UINT m) { return m >= WM_KEYDOWN && m <= WM_SYSCHAR; }

static bool is_press(UINT m) {
    return m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK ||
           m == WM_RBUTTONDOWN;
}

static HWND innermost_modal_window() {
    const State& s = state();
    for (auto it = s.modal_stack.rbegin(); it != s.modal_stack.rend(); ++it)
        if (HWND__* w = find(*it); w && !(w->style & WS_DISABLED)) return *it;
    return nullptr;
}

static bool in_disabled_top_level(HWND hwnd) {
    HWND__* top = find(top_level_of(hwnd));
    return top && (top->style & WS_DISABLED);
}

// False when the message is to be dropped.
static bool address_input(QueuedMessage& qm) {
    if (!(qm.input || qm.chosen) || !qm.msg.hwnd || !in_disabled_top_level(qm.msg.hwnd))
        return true;
    HWND modal = innermost_modal_window();
    if (modal && is_key_message(qm.msg.message)) {
        const HWND focus = state().focus;
        qm.msg.hwnd = focus && is_descendant(modal, focus) ? focus : modal;
        return true;
    }
    if (qm.chosen || is_press(qm.msg.message)) MessageBeep(0);
    return false;
}

static bool take_due_timer(MSG* msg, HWND hwnd, UINT first, UINT last, bool remove) {
    if (!in_range(WM_TIMER, first, last)) return false;
    auto now = Clock::now();
    for (Timer& t : state().timers) {
        if (t.due > now || (hwnd && !is_descendant(hwnd, t.hwnd))) continue;
        *msg = MSG{t.hwnd, WM_TIMER, t.id, 0, now_ms(), state().cursor_pos};
        if (remove) t.due = now + t.interval;
        return true;
    }
    return false;
}

static bool take_next(MSG* msg, HWND hwnd, UINT first, UINT last, bool remove, bool timers) {
    State& s = state();
    take_backend_events(0);
    for (size_t i = 0; i < s.queue.size();) {
        QueuedMessage& qm = s.queue[i];
        if (qm.msg.hwnd && !find(qm.msg.hwnd)) {  // its window is gone
            s.queue.erase(s.queue.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (!address_input(qm)) {
            s.queue.erase(s.queue.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (qm.input && menu_is_tracking()) {  // an open menu takes all input
            QueuedMessage taken = qm;
            s.queue.erase(s.queue.begin() + std::ptrdiff_t(i));
            note_input_state(taken);
            if (!menu_take_input(taken))
                s.queue.insert(s.queue.begin() + std::ptrdiff_t(i), taken);
            else
                continue;
        }
        if (!matches(s.queue[i].msg, hwnd, first, last)) {
            ++i;
            continue;
        }
        *msg = s.queue[i].msg;
        if (remove) {
            QueuedMessage taken = s.queue[i];
            s.queue.erase(s.queue.begin() + std::ptrdiff_t(i));
            if (taken.input) note_input_state(taken);
        }
        return true;
    }
    if (s.quit_posted) {  // whatever the filter asks for
        *msg = MSG{nullptr, WM_QUIT, WPARAM(s.quit_code), 0, now_ms(), s.cursor_pos};
        if (remove) s.quit_posted = false;
        return true;
    }
    if (in_range(WM_PAINT, first, last)) {
        HWND target = next_window_to_paint();
        if (target && (!hwnd || is_descendant(hwnd, target))) {
            *msg = MSG{target, WM_PAINT, 0, 0, now_ms(), s.cursor_pos};
            return true;
        }
    }
    return timers && take_due_timer(msg, hwnd, first, last, remove);
}

static int ms_to_next_timer() {
    auto& timers = state().timers;
    if (timers.empty()) return -1;
    auto next = std::min_element(timers.begin(), timers.end(), [](const Timer& a, const Timer& b) {
                    return a.due < b.due;
                })->due;
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    return int(std::clamp<long long>(wait, 0, 60000));
}

// How long an idle loop may wait for input: until the next timer or the caret's next blink.
static int ms_to_wait() {
    int timer = ms_to_next_timer(), blink = caret_blink();
    if (timer < 0 || blink < 0) return std::max(timer, blink);
    return std::min(timer, blink);
}

void process_message(MSG* msg) {
    State& s = state();
    ++s.dispatch_count;
    for (auto it = s.modal_stack.rbegin(); it != s.modal_stack.rend(); ++it) {
        if (!find(*it)) continue;
        if (is_descendant(*it, msg->hwnd) && IsDialogMessage(*it, msg)) return;
        break;  // only the innermost open one has a dialog manager at work
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
}

void run_modal_loop(const bool* done, const std::function<void()>& give_up) {
    State& s = state();
    int idle_without_progress = 0;
    while (!*done) {
        MSG m;
        // Headless, timers stay out of modal loops: they would keep an idle script alive.
        if (take_next(&m, nullptr, 0, 0, true, !s.headless)) {
            if (m.message == WM_QUIT) {  // leave it for the outer loop and end this one
                s.quit_posted = true;
                give_up();
                break;
            }
            process_message(&m);
            idle_without_progress = 0;
            continue;
        }
        if (!s.headless) {
            take_backend_events(ms_to_wait());
            continue;
        }
        if (s.idle_hook && idle_without_progress < kIdleHookLimit) {
            uint64_t before = s.dispatch_count;
            auto hook = s.idle_hook;  // the hook may replace itself
            hook();
            bool progress = s.dispatch_count != before || !s.queue.empty();
            idle_without_progress = progress ? 0 : idle_without_progress + 1;
            continue;
        }
        give_up();
        idle_without_progress = 0;
    }
}

}  // namespace user

using namespace user;

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
    State& s = state();
    if (!msg) return FALSE;
    int idle_calls = 0;
    for (;;) {
        if (take_next(msg, hwnd, first, last, true, true))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        if (!s.headless) {
            take_backend_events(ms_to_wait());
            continue;
        }
        // Headless: nothing will ever arrive unless a test's idle hook makes it; without one,
        // a message loop ends instead of waiting forever.
        if (s.idle_hook && idle_calls++ < kIdleHookLimit) {
            auto hook = s.idle_hook;
            hook();
            continue;
        }
        *msg = MSG{nullptr, WM_QUIT, WPARAM(s.quit_code), 0, 0, s.cursor_pos};
        return FALSE;
    }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    if (!msg) return FALSE;
    return take_next(msg, hwnd, first, last, (remove & PM_REMOVE) != 0, true) ? TRUE : FALSE;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !find(hwnd)) return FALSE;
    post(hwnd, msg, wParam, lParam, state().mods, false);
    if (state().backend) state().backend->wake();
    return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return send(hwnd, msg, wParam, lParam);
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    auto ch = WPARAM((uintptr_t(msg->lParam) >> kKeyCharShift) & 0xFF);
    if (!ch) return FALSE;
    UINT char_msg =
        (msg->message == WM_SYSKEYDOWN && (msg->lParam & kAltDownFlag)) ? WM_SYSCHAR : WM_CHAR;
    QueuedMessage qm;
    qm.msg = MSG{msg->hwnd, char_msg, ch, msg->lParam, msg->time, msg->pt};
    qm.mods = state().mods;
    qm.input = true;
    state().queue.push_front(qm);  // the character comes next, before later keys
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg || !msg->hwnd || !find(msg->hwnd)) return 0;
    if (msg->message == WM_PAINT) {
        paint_now(msg->hwnd);
        return 0;
    }
    return send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exit_code) {
    state().quit_posted = true;
    state().quit_code = exit_code;
    if (state().backend) state().backend->wake();
}

void PumpPendingMessages() {
    State& s = state();
    if (!s.started) return;
    MSG m;
    while (take_next(&m, nullptr, 0, 0, true, false)) {
        if (m.message == WM_QUIT) {  // stays posted for the program's own loop
            s.quit_posted = true;
            break;
        }
        process_message(&m);
    }
}

BOOL ServeDisplayWhileBusy() {
    State& s = state();
    if (!s.started) return FALSE;
    return s.backend->serve_while_busy() ? TRUE : FALSE;
}

// [SECTION] Timers
UINT SetTimer(HWND hwnd, UINT id, UINT milliseconds, void*) {
    State& s = state();
    if (hwnd && !find(hwnd)) return 0;
    if (!hwnd) id = s.serials.timer++;
    KillTimer(hwnd, id);
    auto interval = std::chrono::milliseconds(std::max<UINT>(milliseconds, 1));
    s.timers.push_back(Timer{hwnd, id, interval, Clock::now() + interval});
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    return std::erase_if(state().timers,
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; })
               ? TRUE
               : FALSE;
}

}  // namespace win
