// Dialog items by ID: look-up, text, numbers, messages and check marks.
#include <cctype>
#include <cstdio>
#include <string>

#include "user/user.h"
#include "user/window_store.h"

namespace win {

using namespace user;

// Only direct children are searched, and the first one in child order with the ID wins.
HWND GetDlgItem(HWND dialog, int id) {
    HWND__* d = find(dialog);
    if (!d) return nullptr;
    for (HWND child : d->children)
        if (HWND__* c = find(child); c && c->id == id) return child;
    return nullptr;
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowText(item, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // A missing item leaves an empty string in the buffer and reports 0 characters.
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    return UINT(GetWindowText(item, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
    char text[16];
    // Signed values are printed through an int, so UINT 0xFFFFFFFF becomes "-1".
    if (is_signed)
        std::snprintf(text, sizeof text, "%d", int(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    return SetDlgItemText(dialog, id, text);
}

// The item's whole text as a decimal number (blanks around it allowed) within the 16-bit range
// of the programs' integers; anything else translates to 0 with *translated FALSE.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed) {
    if (translated) *translated = FALSE;
    HWND item = GetDlgItem(dialog, id);
    if (!item) return 0;
    std::string text(size_t(GetWindowTextLength(item)) + 1, '\0');
    GetWindowText(item, text.data(), int(text.size()));
    // The text is cut at the first NUL in case fewer characters were copied than the length
    // reported.
    text.resize(text.find('\0'));
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (is_signed && i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    size_t digits_start = i;
    long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i++] - '0');
        // The check runs on every digit, so long inputs cannot overflow. For example, "70000"
        // fails once it reaches 70000.
        if (value > 65535) return 0;
    }
    bool no_digits = i == digits_start;
    while (i < text.size() && text[i] == ' ') ++i;
    if (no_digits || i != text.size()) return 0;
    if (negative) value = -value;
    // For signed input, "40000" passes the digit loop but fails here, while "-5" returns
    // UINT(int(-5)).
    if (is_signed && (value < -32768 || value > 32767)) return 0;
    if (translated) *translated = TRUE;
    return UINT(int(value));
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? send(item, msg, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    send(item, BM_SETCHECK, check, 0);
    return TRUE;
}

BOOL CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id) {
    if (!find(dialog)) return FALSE;
    // Every ID in the range is set, either checked or cleared. Missing IDs are skipped. A range
    // with first_id above last_id changes nothing but still returns TRUE.
    for (int id = first_id; id <= last_id; ++id)
        if (HWND item = GetDlgItem(dialog, id)) send(item, BM_SETCHECK, id == check_id ? 1 : 0, 0);
    return TRUE;
}

}  // namespace win
