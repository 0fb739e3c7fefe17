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
void register_menu_popup_class() {}
}  // namespace user
}  // namespace win
