// A fresh main window on the headless backend for each test, driven through the real message
// loop with synthetic input.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "frontend/commands.h"
#include "frontend/front_state.h"
#include "frontend/main_window.h"
#include "platform/user/testing.h"
#include "resources/resources.h"

namespace frontend::testing {

namespace wt = win::testing;

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        wt::StartHeadless();
        resources::register_tervix_resources();
    }

    void SetUp() override {
        working_directory_ = std::filesystem::current_path();
        ASSERT_TRUE(prepare_main_window(win::GetProgramInstance()));
        main = create_main_window(win::SW_SHOWNORMAL);
        ASSERT_NE(main, nullptr);
        // The window took the picture options kept in the settings file beside the test program,
        // which other tests' runs may have changed: every test starts from the plain picture.
        front().settings.oversample = 1;
        front().settings.hidden_surfaces = 0;
        show_picture_options();
        wt::Activate(main);
        win::PumpPendingMessages();
        wt::TakeMessageBoxLog();
        wt::TakeBeepCount();  // a test counts only its own beeps
    }

    void TearDown() override {
        wt::SetIdleHook(nullptr);
        if (win::IsWindow(main)) win::DestroyWindow(main);
        // Take the quit message that the destroyed window posted.
        win::MSG msg;
        while (win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE)) {}
        // Choosers move the working directory to the chosen file's folder, which a test may
        // remove.
        std::error_code ignored;
        std::filesystem::current_path(working_directory_, ignored);
    }

    win::HWND control(int c) const { return control_handle(c); }
    int focused() const { return control_of(win::GetFocus()); }
    std::string field_text(int c) const {
        char buffer[64] = {};
        win::GetWindowText(control(c), buffer, int(sizeof buffer));
        return buffer;
    }
    // Clicks into the middle of a control.
    void click(int c) {
        win::RECT r;
        win::GetClientRect(control(c), &r);
        wt::Click(control(c), r.right / 2, r.bottom / 2);
    }
    // Gives a numeric field the focus, replaces its text and leaves it with Tab.
    void enter_number(int field, const std::string& text) {
        click(field);
        win::SendMessage(control(field), win::EM_SETSEL, 0, -1);
        wt::TypeText(text);
        wt::KeyPress(win::VK_TAB);
    }
    win::UINT menu_state(int id) const {
        return win::GetMenuState(win::GetMenu(main), win::UINT(id), win::MF_BYCOMMAND);
    }
    win::COLORREF pixel(int x, int y) const { return wt::PixelAt(main, x, y); }

    win::HWND main = nullptr;

private:
    std::filesystem::path working_directory_;
};

// With a temporary directory for the test's files.
class FileTest : public MainWindowTest {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("tervix_front_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        MainWindowTest::SetUp();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;
};

inline bool has_color_in(win::HWND hwnd, const win::RECT& r, win::COLORREF color) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (win::testing::PixelAt(hwnd, x, y) == color) return true;
    return false;
}

}  // namespace frontend::testing
