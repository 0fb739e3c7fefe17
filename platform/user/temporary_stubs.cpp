// TODO: menus' drawing and tracking, dialogs and message boxes land next.
#include "user/user.h"
#include "user/window_store.h"

namespace win {
namespace user {
void draw_menu_bar(HWND) {}
bool menu_is_tracking() { return false; }
bool menu_take_input(const QueuedMessage&) { return false; }
void menu_start_from_keyboard(HWND, int) {}
void menu_start_from_mouse(HWND, POINT) {}
void menu_cancel() {}
void on_window_destroyed_menu(HWND) {}
LRESULT dialog_window_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
void register_internal_classes() {}
}  // namespace user
BOOL IsDialogMessage(HWND, MSG*) { return FALSE; }
}  // namespace win
