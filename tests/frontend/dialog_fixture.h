// Running tervix's dialogs from the main window with a script: each step runs once, at the next
// moment a modal loop (the dialog, a chooser or a message box in it) waits for the user.
#pragma once

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "main_window_fixture.h"

namespace frontend::testing {

class DialogTest : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        // A working directory that stays: choosers move it to the folder of the file chosen.
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        // The settings file of the test, and the program directory that gives the defaults.
        settings = dir / "tervix.ini";
        front().preferences.settings_file = settings.string();
        front().preferences.program_directory = dir.string();
    }

    void script(std::vector<std::function<void()>> steps) {
        auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
        auto next = std::make_shared<size_t>(0);
        wt::SetIdleHook([shared, next] {
            if (*next < shared->size()) (*shared)[(*next)++]();
        });
    }
    // Sends a main window command and lets the script answer what it opens.
    void command(int id) { win::SendMessage(main, win::WM_COMMAND, win::WPARAM(id), 0); }

    static std::string caption(win::HWND hwnd) {
        char text[128] = {};
        win::GetWindowText(hwnd, text, int(sizeof text));
        return text;
    }
    static std::string item_text(win::HWND dialog, int id) {
        char text[win::MAX_PATH_LEN + 1] = {};
        win::GetDlgItemText(dialog, id, text, int(sizeof text));
        return text;
    }
    // Gives a field the focus and replaces its text by typing (the field keeps the focus).
    static void retype(win::HWND dialog, int id, const std::string& text) {
        win::HWND field = win::GetDlgItem(dialog, id);
        wt::Click(field, 2, 2);
        win::SendMessage(field, win::EM_SETSEL, 0, -1);
        if (text.empty())
            wt::KeyPress(win::VK_DELETE);
        else
            wt::TypeText(text);
    }
    static void press(win::HWND dialog, int id) {
        win::RECT r;
        win::GetClientRect(win::GetDlgItem(dialog, id), &r);
        wt::Click(win::GetDlgItem(dialog, id), r.right / 2, r.bottom / 2);
    }
    std::string settings_text() const {
        std::ostringstream text;
        text << std::ifstream(settings).rdbuf();
        return text.str();
    }

    void TearDown() override {
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        FileTest::TearDown();
    }

    std::filesystem::path settings;
    std::error_code ignored;
};

}  // namespace frontend::testing
