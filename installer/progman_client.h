// The Program Manager client: a DDE conversation with "PROGMAN" that creates the program
// groups of the section "progman.groups" and their items.
#pragma once

#include <string>

#include "platform/windows.h"

namespace installer {

// [SECTION] Limits
inline constexpr size_t kMaxCommandBytes = 8192;  // a longer command is not sent
inline constexpr win::WORD kAckPositive = 0x8000;

// [SECTION] The conversation
// The hidden window of class "ddeClass" that every conversation runs through.
bool set_up_dde_window(win::HINSTANCE instance);
void tear_down_dde_window();
win::LRESULT DDEWNDPROC(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

// Initiates with every top-level window; starts "PROGMAN" when nobody answers. nullptr when
// there is no server.
win::HWND connect_dde(const char* application, const char* topic);
// Posts the command in a shared block and waits for the server's answer: the acknowledgement's
// positive bit, 1 for data, 0 when the server ends the conversation or the program quits.
win::WORD execute_dde(win::HWND server, const std::string& command);

// Every group of the script, its items, which groups stay open, then "[exitprogman(1)]".
// Without a conversation nothing is sent.
void create_program_groups();

// [SECTION] The command strings
// Every name, title and path goes between double quotes, a quote inside written twice, so that
// commas, parentheses, brackets and blanks reach the server as they are.
std::string quoted_argument(const std::string& text);
std::string create_group_command(const std::string& name);
std::string delete_group_command(const std::string& name);
std::string show_group_minimized_command(const std::string& name);
std::string add_item_command(const std::string& command_line, const std::string& title,
                             const std::string& icon_path, int icon_index);
// The item line's icon: in the installation directory, else in the system directory, else the
// bare name; "" for an empty name.
std::string item_icon_path(const std::string& icon_name);

}  // namespace installer
