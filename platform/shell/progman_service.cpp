// The Program Manager service: a hidden window that answers a DDE conversation for
// application and topic "PROGMAN" and runs the execute strings it receives.
//
// Protocol (the client's side is the installer's):
// - WM_DDE_INITIATE (wParam client, lParam atoms app | topic << 16): answered at once with
//   WM_DDE_ACK sent to the client (wParam this window, lParam fresh atoms that the client
//   deletes).
// - WM_DDE_EXECUTE (wParam client, high word of lParam the block with the command string):
//   answered with WM_DDE_ACK posted to the client, status 0x8000 when every command worked,
//   0 otherwise, and the same block in the high word (the client frees it).
// - "[exitprogman(1)]": acknowledged, then the service posts WM_DDE_TERMINATE to its partners
//   and closes.
// - WM_DDE_TERMINATE from a partner: answered with WM_DDE_TERMINATE.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/ascii_text.h"
#include "kernel/kernel.h"
#include "shell/progman_groups.h"
#include "shell/shell.h"
#include "user/user.h"

namespace win {

namespace {

constexpr const char* SERVICE_CLASS = "TervixProgramManager";
constexpr const char* SERVICE_NAME = "PROGMAN";
constexpr WORD ACK_POSITIVE = 0x8000;
constexpr size_t MAX_EXECUTE_BYTES = size_t{64} * 1024;

struct Service {
    HWND window = nullptr;
    detail::ProgmanSession session;
    std::vector<HWND> partners;
    bool closing = false;
};

Service& State() {
    static Service service;
    return service;
}

// Atom 0 asks for any application or topic.
bool AtomNames(ATOM atom, const char* name) {
    if (atom == 0) return true;
    char text[256];
    UINT length = GlobalGetAtomName(atom, text, sizeof text);
    return detail::SameTextCaseBlind(std::string_view(text, length), name);
}

bool IsPartner(HWND client) {
    const auto& partners = State().partners;
    return std::find(partners.begin(), partners.end(), client) != partners.end();
}

std::string BlockText(WORD block_word) {
    HGLOBAL block = GlobalHandleFromWord(block_word);
    const char* data = static_cast<const char*>(GlobalLock(block));
    if (data == nullptr) return {};
    std::string text(data, strnlen(data, std::min(GlobalSize(block), MAX_EXECUTE_BYTES)));
    GlobalUnlock(block);
    return text;
}

void Initiate(HWND self, HWND client, LPARAM atoms) {
    Service& service = State();
    if (client == nullptr || client == self || service.closing ||
        !AtomNames(LOWORD(uintptr_t(atoms)), SERVICE_NAME) ||
        !AtomNames(HIWORD(uintptr_t(atoms)), SERVICE_NAME))
        return;
    if (!IsPartner(client)) service.partners.push_back(client);
    SendMessage(client, WM_DDE_ACK, WPARAM(self),
                MAKELPARAM(GlobalAddAtom(SERVICE_NAME), GlobalAddAtom(SERVICE_NAME)));
}

void Execute(HWND self, HWND client, LPARAM lParam) {
    Service& service = State();
    const WORD block = HIWORD(uintptr_t(lParam));
    const bool ok = IsPartner(client) && !service.closing &&
                    detail::ExecuteProgmanCommands(BlockText(block), &service.session);
    PostMessage(client, WM_DDE_ACK, WPARAM(self), MAKELPARAM(ok ? ACK_POSITIVE : 0, block));
    if (!service.session.exit_requested || service.closing) return;
    service.closing = true;
    for (HWND partner : service.partners) PostMessage(partner, WM_DDE_TERMINATE, WPARAM(self), 0);
    service.partners.clear();
    PostMessage(self, WM_CLOSE, 0, 0);
}

void Terminate(HWND self, HWND client) {
    Service& service = State();
    if (!IsPartner(client)) return;  // also the answer to our own terminate
    std::erase(service.partners, client);
    PostMessage(client, WM_DDE_TERMINATE, WPARAM(self), 0);
}

LRESULT ServiceProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A client shows and raises its partner as it would a visible Program Manager; this one
    // has nothing to show and stays hidden (and, being disabled, never takes activation).
    if (message >= WM_DDE_FIRST && message <= WM_DDE_EXECUTE && IsWindowVisible(hwnd))
        ShowWindow(hwnd, SW_HIDE);
    switch (message) {
    case WM_DDE_INITIATE: Initiate(hwnd, reinterpret_cast<HWND>(wParam), lParam); return 0;
    case WM_DDE_EXECUTE: Execute(hwnd, reinterpret_cast<HWND>(wParam), lParam); return 0;
    case WM_DDE_TERMINATE: Terminate(hwnd, reinterpret_cast<HWND>(wParam)); return 0;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_DESTROY:
        if (State().window == hwnd) State() = Service{};
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

BOOL StartProgramManagerService() {
    Service& service = State();
    if (service.window != nullptr && IsWindow(service.window)) return TRUE;
    WNDCLASS wc;
    if (!GetClassInfo(GetProgramInstance(), SERVICE_CLASS, &wc)) {
        wc = WNDCLASS{};
        wc.lpfnWndProc = ServiceProc;
        wc.hInstance = GetProgramInstance();
        wc.lpszClassName = SERVICE_CLASS;
        if (RegisterClass(&wc) == 0) return FALSE;
    }
    service = Service{};
    service.session.places = detail::DefaultMenuPlaces();
    service.window = CreateWindow(SERVICE_CLASS, "Program Manager", WS_POPUP | WS_DISABLED, 0, 0, 0,
                                  0, nullptr, nullptr, GetProgramInstance(), nullptr);
    return service.window != nullptr ? TRUE : FALSE;
}

void StopProgramManagerService() {
    if (State().window != nullptr && IsWindow(State().window)) DestroyWindow(State().window);
    State() = Service{};
}

}  // namespace win
