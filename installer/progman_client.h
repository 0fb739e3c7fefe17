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
bool SetUpDdeWindow(win::HINSTANCE instance);
void TearDownDdeWindow();
win::HWND DdeWindow();
win::LRESULT DDEWNDPROC(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

// Initiates with every top-level window; starts "PROGMAN" when nobody answers. nullptr when
// there is no server.
win::HWND ConnectDde(const char* application, const char* topic);
// Posts the command in a shared block and waits for the server's answer: the acknowledgement's
// positive bit, 1 for data, 0 when the server ends the conversation or the program quits.
win::WORD ExecuteDde(win::HWND server, const std::string& command);

// Every group of the script, its items, which groups stay open, then "[exitprogman(1)]".
// Without a conversation nothing is sent.
void CreateProgramGroups();

// [SECTION] The command strings
// Every name, title and path goes between double quotes, a quote inside written twice, so that
// commas, parentheses, brackets and blanks reach the server as they are.
std::string QuotedArgument(const std::string& text);
std::string CreateGroupCommand(const std::string& name);
std::string DeleteGroupCommand(const std::string& name);
std::string ShowGroupMinimizedCommand(const std::string& name);
std::string AddItemCommand(const std::string& command_line, const std::string& title,
                           const std::string& icon_path, int icon_index);
// The item line's icon: in the installation directory, else in the system directory, else the
// bare name; "" for an empty name.
std::string ItemIconPath(const std::string& icon_name);

}  // namespace installer
