// A top-level window that records what its controls tell it, for the controls' tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/windows.h"
#include "user/testing.h"

namespace controls_test {

namespace wt = win::testing;

// One WM_COMMAND: control id from the low word, notification code from the high word, sender from
// lParam.
struct Command {
    int id;
    win::WORD code;
    win::HWND control;
};
struct DrawItem {
    win::UINT action;
    win::UINT state;
    win::UINT id;
};

// What the parent window received, shared between RecordingProc and the tests.
struct Recorder {
    std::vector<Command> commands;
    std::vector<DrawItem> draw_items;
    std::vector<win::UINT> ctlcolor_types;
    int wheel_delta = 0;                   // WM_MOUSEWHEEL distances that reached the parent
    win::HBRUSH ctlcolor_brush = nullptr;  // returned for WM_CTLCOLOR when set

    // Keeps the order in which the codes arrived, and only those from the given id.
    std::vector<win::WORD> CodesFrom(int id) const {
        std::vector<win::WORD> codes;
        for (const Command& c : commands)
            if (c.id == id) codes.push_back(c.code);
        return codes;
    }
    // Leaves wheel_delta and ctlcolor_brush as they are. Only SetUp and TearDown reset those.
    void Clear() {
        commands.clear();
        draw_items.clear();
        ctlcolor_types.clear();
    }
};

// One instance shared by every test and by RecordingProc. SetUp and TearDown overwrite it with a
// fresh Recorder.
inline Recorder& recorder() {
    static Recorder r;
    return r;
}

inline win::LRESULT RecordingProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                  win::LPARAM lParam) {
    switch (msg) {
    case win::WM_COMMAND:
        recorder().commands.push_back(
            {win::LOWORD(wParam), win::HIWORD(wParam), reinterpret_cast<win::HWND>(lParam)});
        return 0;
    case win::WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const win::DRAWITEMSTRUCT*>(lParam);
        recorder().draw_items.push_back({item->itemAction, item->itemState, item->CtlID});
        return win::TRUE;
    }
    // The cast makes the high word signed: a downward 0xFF10 becomes -240 and is subtracted.
    case win::WM_MOUSEWHEEL: recorder().wheel_delta += int16_t(win::HIWORD(wParam)); return 0;
    case win::WM_CTLCOLOR:
        recorder().ctlcolor_types.push_back(reinterpret_cast<const win::CTLCOLOR*>(lParam)->type);
        if (recorder().ctlcolor_brush != nullptr)
            return reinterpret_cast<win::LRESULT>(recorder().ctlcolor_brush);
        // With no brush set, the default handling picks the colour.
        return win::DefWindowProc(hwnd, msg, wParam, lParam);
    default: return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Each test gets a fresh visible, active parent window of 400 x 300.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The headless layer is started before any class is looked up or registered.
        wt::StartHeadless();
        // Registered again after a test has restarted the layer.
        if (win::WNDCLASS known; !win::GetClassInfo(nullptr, "ControlsTestParent", &known)) {
            win::WNDCLASS wc;
            wc.lpfnWndProc = RecordingProc;
            wc.hbrBackground = win::GetSysColorBrush(win::COLOR_BTNFACE);
            wc.lpszClassName = "ControlsTestParent";
            win::RegisterClass(&wc);
        }
        parent = win::CreateWindow("ControlsTestParent", "Controls",
                                   win::WS_OVERLAPPED | win::WS_VISIBLE, 10, 10, 400, 300, nullptr,
                                   nullptr, win::GetProgramInstance(), nullptr);
        ASSERT_NE(parent, nullptr);
        wt::Activate(parent);
        // The messages from creating the parent are pumped before the recorder is reset, so none
        // of them are counted.
        win::PumpPendingMessages();
        recorder() = Recorder{};
    }
    void TearDown() override {
        win::DestroyWindow(parent);
        win::PumpPendingMessages();
        // Clears the idle hook so a later test's message loop does not run steps that reference
        // this test's locals, which no longer exist.
        wt::SetIdleHook(nullptr);
        recorder() = Recorder{};
    }
    // Adds WS_CHILD and WS_VISIBLE, passes the id through the menu argument, and pumps so the
    // control's first messages are handled before the test reads anything.
    win::HWND Make(const char* cls, const char* text, win::DWORD style, int x, int y, int w, int h,
                   int id) {
        win::HWND hwnd = win::CreateWindow(cls, text, win::WS_CHILD | win::WS_VISIBLE | style, x, y,
                                           w, h, parent, reinterpret_cast<win::HMENU>(intptr_t(id)),
                                           win::GetProgramInstance(), nullptr);
        win::PumpPendingMessages();
        return hwnd;
    }
    // Reads up to 511 characters into a zeroed buffer.
    static std::string Text(win::HWND hwnd) {
        char buffer[512] = {};
        win::GetWindowText(hwnd, buffer, int(sizeof buffer));
        return buffer;
    }

    win::HWND parent = nullptr;
};

}  // namespace controls_test
