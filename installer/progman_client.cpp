/*
 * Acts as a DDE client of the PROGMAN server to build the program groups listed in the install
 * script. A hidden window made by set_up_dde_window receives the server's acknowledgements, and
 * g_dde holds that window, the server found by the last initiate and the conversation used during
 * the group phase. create_program_groups connects on the first group, sends deletegroup,
 * creategroup and additem commands, shows unmarked groups minimized and then sends exitprogman.
 * Each command waits in execute_dde, which serves only DDE messages until an answer arrives.
 */
#include "installer/progman_client.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "installer/copy_engine.h"
#include "installer/copy_paths.h"
#include "installer/installer_state.h"
#include "installer/script_reader.h"

namespace installer {

using namespace win;

namespace {

constexpr const char* kDdeClass = "ddeClass";
constexpr const char* kProgramManager = "PROGMAN";
constexpr UINT kExecStarted = 32;  // WinExec results above 31 mean started

struct DdeState {
    HWND window = nullptr;
    HWND server = nullptr;  // the window that acknowledged the last initiate
    // True only while broadcast_initiate sends, so DDEWNDPROC reads an incoming WM_DDE_ACK as an
    // answer to initiate rather than to execute.
    bool initiating = false;
    WORD ack_result = 0;
    HWND program_manager = nullptr;  // where commands go during the group phase
};
DdeState g_dde;

// WM_DDE_INITIATE goes to every top-level window, as a broadcast would take it.
void broadcast_initiate(ATOM application, ATOM topic) {
    // The window list is copied first, so windows that appear or vanish during the sends do not
    // disturb the walk; IsWindow skips those gone since.
    std::vector<HWND> windows;
    for (HWND w = GetWindow(g_dde.window, GW_HWNDFIRST); w != nullptr;
         w = GetWindow(w, GW_HWNDNEXT))
        if (w != g_dde.window) windows.push_back(w);
    // SendMessage is synchronous, so every reply arrives while the flag is set; if several windows
    // answer, the last one is kept.
    g_dde.initiating = true;
    for (HWND w : windows)
        if (IsWindow(w))
            SendMessage(w, WM_DDE_INITIATE, WPARAM(g_dde.window), MAKELPARAM(application, topic));
    g_dde.initiating = false;
}

// present receives extract_field's result; when it is false the returned text is empty.
std::string nth_field(const char* line, int number, bool* present = nullptr) {
    std::array<char, kSharedTextSize> out;
    const bool found = extract_field(line, number, out);
    if (present != nullptr) *present = found;
    return found ? out.data() : "";
}

bool file_exists(const std::string& path) {
    OFSTRUCT info;
    return OpenFile(path.c_str(), &info, OF_EXIST) != HFILE_ERROR;
}

// Commands are dropped without notice when no conversation is open.
void execute(const std::string& command) {
    if (g_dde.program_manager != nullptr) execute_dde(g_dde.program_manager, command);
}

// Connects on the first group, then deletes and creates the group anew.
bool open_group(const std::string& name) {
    if (g_dde.program_manager == nullptr) {
        HWND server = connect_dde(kProgramManager, kProgramManager);
        if (server == nullptr) return false;
        g_dde.program_manager = server;
        BringWindowToTop(server);
        ShowWindow(server, SW_RESTORE);
        // The server's window stays disabled while groups are built and is enabled again at the
        // end of create_program_groups.
        EnableWindow(server, FALSE);
    }
    // Deleting first makes each run rebuild the group from the script's items.
    execute(delete_group_command(name));
    execute(create_group_command(name));
    return true;
}

void add_group_items(const std::string& group) {
    const std::string& dir = install_directories().installation;
    // The group's name is also the name of the section listing its items: field 1 is the title, 2
    // the program relative to the installation directory, 3 the icon file and 4 the icon index;
    // for example Editor, bin/edit, edit.ico, 2 with installation /opt/t become additem with
    // "/opt/t/bin/edit", "Editor", the resolved icon path and 2.
    for (LinePosition item = find_section(nullptr, group.c_str()); item != nullptr;
         item = next_line(item)) {
        bool has_index = false;
        const std::string index_text = nth_field(item, 4, &has_index);
        const int index = has_index ? decimal_value(index_text.c_str()) : 0;
        const std::string command_line = dir + "/" + nth_field(item, 2);
        execute(add_item_command(command_line, nth_field(item, 1),
                                 item_icon_path(nth_field(item, 3)), index));
    }
}

}  // namespace

bool set_up_dde_window(HINSTANCE instance) {
    WNDCLASS wc;
    if (!GetClassInfo(instance, kDdeClass, &wc)) {
        wc = WNDCLASS{};
        wc.lpfnWndProc = DDEWNDPROC;
        wc.hInstance = instance;
        wc.lpszClassName = kDdeClass;
        if (RegisterClass(&wc) == 0) return false;
    }
    g_dde = DdeState{};
    g_dde.window = CreateWindow(kDdeClass, "", 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    return g_dde.window != nullptr;
}

void tear_down_dde_window() {
    if (g_dde.window != nullptr && IsWindow(g_dde.window)) DestroyWindow(g_dde.window);
    g_dde = DdeState{};
}

LRESULT DDEWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND sender = reinterpret_cast<HWND>(wParam);
    switch (message) {
    case WM_DDE_ACK:
        // An initiate ack carries the application and topic atoms in lParam, which the receiver
        // deletes.
        if (g_dde.initiating) {
            g_dde.server = sender;
            GlobalDeleteAtom(LOWORD(uintptr_t(lParam)));
            GlobalDeleteAtom(HIWORD(uintptr_t(lParam)));
        } else {
            // The command block belongs to the execute that waits for this answer.
            g_dde.ack_result = WORD(LOWORD(uintptr_t(lParam)) & kAckPositive);
        }
        return 0;
    case WM_DDE_TERMINATE:
        // A terminate is answered with one, and the server, if it was the sender, is forgotten.
        PostMessage(sender, WM_DDE_TERMINATE, WPARAM(hwnd), 0);
        if (sender == g_dde.server) g_dde.server = nullptr;
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

HWND connect_dde(const char* application, const char* topic) {
    const ATOM application_atom = GlobalAddAtom(application);
    const ATOM topic_atom = GlobalAddAtom(topic);
    g_dde.server = nullptr;
    broadcast_initiate(application_atom, topic_atom);
    // When nobody answers, PROGMAN is started and asked once more; WinExec results below 32 mean
    // it did not start, so no second broadcast is made.
    if (g_dde.server == nullptr && WinExec(kProgramManager, SW_SHOWNORMAL) >= kExecStarted)
        broadcast_initiate(application_atom, topic_atom);
    GlobalDeleteAtom(application_atom);
    GlobalDeleteAtom(topic_atom);
    return g_dde.server;
}

WORD execute_dde(HWND server, const std::string& command) {
    // A command to no window, or too long to send whole, would never be answered.
    if (server == nullptr || !IsWindow(server) || command.size() >= kMaxCommandBytes) return 0;
    HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, command.size() + 1);
    if (block == nullptr) return 0;
    char* data = static_cast<char*>(GlobalLock(block));
    if (data == nullptr) {
        GlobalFree(block);
        return 0;
    }
    std::memcpy(data, command.c_str(), command.size() + 1);
    GlobalUnlock(block);
    PostMessage(server, WM_DDE_EXECUTE, WPARAM(g_dde.window),
                MAKELPARAM(0, GlobalHandleWord(block)));

    // Only DDE messages are served until the server answers, ends the conversation, or the
    // program quits.
    WORD result = 0;
    bool answered = false;
    MSG msg;
    // The filter covers WM_DDE_FIRST to WM_DDE_EXECUTE; GetMessage returns 0 on WM_QUIT, which
    // ends the loop unanswered.
    while (!answered && GetMessage(&msg, nullptr, WM_DDE_FIRST, WM_DDE_EXECUTE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        // Messages from other windows are dispatched but do not end the wait.
        if (reinterpret_cast<HWND>(msg.wParam) != server) continue;
        answered = msg.message == WM_DDE_ACK || msg.message == WM_DDE_DATA ||
                   msg.message == WM_DDE_TERMINATE;
        // The result is the positive bit of the ack, 1 for WM_DDE_DATA, and 0 after a terminate.
        if (msg.message == WM_DDE_ACK) result = g_dde.ack_result;
        if (msg.message == WM_DDE_DATA) result = 1;
    }
    if (!answered) g_dde.program_manager = nullptr;  // the program quits: nothing more is sent
    GlobalFree(block);
    return result;
}

void create_program_groups() {
    char section[kSharedTextSize];
    const LinePosition groups = find_section(nullptr, load_text(kTextGroupsSection, section));
    if (groups == nullptr) return;
    for (LinePosition line = groups; line != nullptr; line = next_line(line)) {
        const std::string name = nth_field(line, 1);
        if (open_group(name)) add_group_items(name);
    }
    if (g_dde.program_manager == nullptr) return;  // no conversation: nobody to tell the rest
    // Groups with an empty second field are shown minimized.
    for (LinePosition line = groups; line != nullptr; line = next_line(line))
        if (nth_field(line, 2).empty()) execute(show_group_minimized_command(nth_field(line, 1)));
    // Only the first group whose second field is present gets creategroup again.
    for (LinePosition line = groups; line != nullptr; line = next_line(line)) {
        bool marked = false;
        nth_field(line, 2, &marked);
        if (!marked) continue;
        execute(create_group_command(nth_field(line, 1)));
        break;
    }
    if (g_dde.program_manager != nullptr) EnableWindow(g_dde.program_manager, TRUE);
    execute("[exitprogman(1)]");
    g_dde.program_manager = nullptr;
    g_dde.server = nullptr;
}

// Wraps text in quotes and doubles each inner quote: My "App" becomes "My ""App""".
std::string quoted_argument(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string create_group_command(const std::string& name) {
    return "[creategroup(" + quoted_argument(name) + ")]";
}
std::string delete_group_command(const std::string& name) {
    return "[deletegroup(" + quoted_argument(name) + ")]";
}
std::string show_group_minimized_command(const std::string& name) {
    return "[showgroup(" + quoted_argument(name) + ",2)]";
}

std::string add_item_command(const std::string& command_line, const std::string& title,
                             const std::string& icon_path, int icon_index) {
    return "[additem(" + quoted_argument(command_line) + "," + quoted_argument(title) + "," +
           quoted_argument(icon_path) + "," + std::to_string(icon_index) + ")]";
}

// Looks for the icon in the installation directory, then in the system directory, else returns the
// name unchanged; an empty name gives an empty path.
std::string item_icon_path(const std::string& icon_name) {
    if (icon_name.empty()) return {};
    std::string installed = install_directories().installation + "/" + icon_name;
    if (file_exists(installed)) return installed;
    char system_dir[MAX_PATH_LEN + 1];
    GetWindowsDirectory(system_dir, sizeof system_dir);
    std::string in_system = std::string(system_dir) + "/" + icon_name;
    if (file_exists(in_system)) return in_system;
    return icon_name;
}

}  // namespace installer
