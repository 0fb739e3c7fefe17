// A top-level window that records what its controls tell it, for the controls' tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/windows.h"
#include "user/testing.h"

namespace controls_test {

using namespace win;
namespace wt = win::testing;

struct Command {
    int id;
    WORD code;
    HWND control;
};
struct DrawItem {
    UINT action;
    UINT state;
    UINT id;
};

struct Recorder {
    std::vector<Command> commands;
    std::vector<DrawItem> draw_items;
    std::vector<UINT> ctlcolor_types;
    int wheel_delta = 0;  // WM_MOUSEWHEEL distances that reached the parent
    HBRUSH ctlcolor_brush = nullptr;  // returned for WM_CTLCOLOR when set

    std::vector<WORD> CodesFrom(int id) const {
        std::vector<WORD> codes;
        for (const Command& c : commands)
            if (c.id == id) codes.push_back(c.code);
        return codes;
    }
    void Clear() {
        commands.clear();
        draw_items.clear();
        ctlcolor_types.clear();
    }
};

inline Recorder& recorder() {
    static Recorder r;
    return r;
}

inline LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
        recorder().commands.push_back(
            {LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
        return 0;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        recorder().draw_items.push_back({item->itemAction, item->itemState, item->CtlID});
        return TRUE;
    }
    case WM_MOUSEWHEEL:
        recorder().wheel_delta += int16_t(HIWORD(wParam));
        return 0;
    case WM_CTLCOLOR:
        recorder().ctlcolor_types.push_back(reinterpret_cast<const CTLCOLOR*>(lParam)->type);
        if (recorder().ctlcolor_brush != nullptr)
            return reinterpret_cast<LRESULT>(recorder().ctlcolor_brush);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Each test gets a fresh visible, active parent window of 400 x 300.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        wt::StartHeadless();
        // Registered again after a test has restarted the layer.
        if (WNDCLASS known; !GetClassInfo(nullptr, "ControlsTestParent", &known)) {
            WNDCLASS wc;
            wc.lpfnWndProc = RecordingProc;
            wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
            wc.lpszClassName = "ControlsTestParent";
            RegisterClass(&wc);
        }
        parent = CreateWindow("ControlsTestParent", "Controls", WS_OVERLAPPED | WS_VISIBLE, 10,
                              10, 400, 300, nullptr, nullptr, GetProgramInstance(), nullptr);
        ASSERT_NE(parent, nullptr);
        wt::Activate(parent);
        PumpPendingMessages();
        recorder() = Recorder{};
    }
    void TearDown() override {
        DestroyWindow(parent);
        PumpPendingMessages();
        wt::SetIdleHook(nullptr);
        recorder() = Recorder{};
    }
    HWND Make(const char* cls, const char* text, DWORD style, int x, int y, int w, int h,
              int id) {
        HWND hwnd = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                 reinterpret_cast<HMENU>(intptr_t(id)), GetProgramInstance(),
                                 nullptr);
        PumpPendingMessages();
        return hwnd;
    }
    static std::string Text(HWND hwnd) {
        char buffer[512] = {};
        GetWindowText(hwnd, buffer, int(sizeof buffer));
        return buffer;
    }

    HWND parent = nullptr;
};

}  // namespace controls_test
