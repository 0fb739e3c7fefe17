// GetOpenFileName and GetSaveFileName: a modal dialog over the shown directory. Typing a name
// and OK (or a double-click on a file) chooses it; typing a directory goes there; typing a
// wildcard filters; the directory list opens sub-directories and ".."; the type drop-down
// switches the filter; the places drop-down jumps to home, the file system root or the
// program's directory.
//
// [SECTION] Chooser state
// [SECTION] Showing a directory
// [SECTION] Choosing: OK, prompts, results
// [SECTION] Dialog procedure
// [SECTION] Entry points
#include <algorithm>
#include <cstring>

#include "commdlg/file_dialog.h"
#include "commdlg/file_names.h"
#include "controls/control_common.h"
#include "kernel/ascii_text.h"
#include "kernel/kernel.h"
#include "user/commdlg.h"
#include "user/user.h"

namespace win {
namespace commdlg {
namespace {

// [SECTION] Chooser state
struct Place {
    // One entry of the places drop-down: the label shown in the combo box and the directory it
    // jumps to. SelectPlaceOf matches the shown directory against path.
    const char* label;
    std::string path;
};

// State of one running dialog. It lives on RunChooser's stack for as long as DialogBoxParam runs,
// and the dialog procedure reaches it through the window's user data.
struct Chooser {
    // The caller's structure: options are read from it, and StoreResult writes the chosen name
    // back into it.
    OPENFILENAME* ofn = nullptr;
    bool save = false;
    HWND dialog = nullptr;
    std::vector<FilterEntry> filters;
    // Zero-based here, while ofn.nFilterIndex is one-based: OnInitDialog subtracts 1 and
    // StoreResult adds it back.
    int filter = 0;                     // index into filters
    std::vector<std::string> patterns;  // in force (a typed wildcard replaces the filter's)
    std::string directory;              // shown directory, absolute
    // Filled in OnInitDialog in the same order as the places combo's items, so a combo index is an
    // index into this vector.
    std::vector<Place> places;
};

HWND Item(const Chooser& c, int id) { return GetDlgItem(c.dialog, id); }

// Builds the text shown in the File Name field, e.g. {"*.bmp", "*.png"} gives "*.bmp;*.png"; an
// empty vector gives "".
std::string JoinedPatterns(const std::vector<std::string>& patterns) {
    std::string joined;
    for (const std::string& p : patterns) joined += (joined.empty() ? "" : ";") + p;
    return joined;
}

// Message boxes take the dialog's title, which OnInitDialog sets from lpstrTitle or "Open"/"Save
// As".
std::string Caption(const Chooser& c) { return controls::WindowText(c.dialog); }

int Ask(const Chooser& c, const std::string& text, UINT type) {
    return MessageBox(c.dialog, text.c_str(), Caption(c).c_str(), type);
}

// Selecting the whole text (0 to -1) lets the next keystroke replace it.
void SetNameText(const Chooser& c, const std::string& text) {
    HWND edit = Item(c, kFileNameEditId);
    SetWindowText(edit, text.c_str());
    SendMessage(edit, EM_SETSEL, 0, -1);
}

// Falls back to "*" when there are no filters and when the current filter's pattern string splits
// into nothing, so a listing always has a pattern.
void UsePatternsOfFilter(Chooser& c) {
    c.patterns = c.filters.empty() ? std::vector<std::string>{"*"}
                                   : SplitPatterns(c.filters[size_t(c.filter)].patterns);
    if (c.patterns.empty()) c.patterns.push_back("*");
}

// [SECTION] Showing a directory
void FillList(HWND list, const std::vector<std::string>& entries) {
    // Redraw is off while the list is emptied and refilled, so it is painted once at the end.
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& entry : entries)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
}

// Picks the longest place path that contains the shown directory. For /home/user/pics,
// Home=/home/user (9 characters) beats "/" (1 character). When nothing matches, best stays -1 and
// CB_SETCURSEL clears the combo's selection.
void SelectPlaceOf(const Chooser& c) {
    int best = -1;
    size_t best_length = 0;
    for (size_t i = 0; i < c.places.size(); ++i) {
        const std::string& p = c.places[i].path;
        // Requiring a '/' right after the prefix keeps /home/user from claiming /home/user2. The
        // equality test comes first, so indexing at p.size() never reaches past a directory equal
        // to p.
        const bool inside = c.directory == p || p == "/" ||
                            (c.directory.starts_with(p) && c.directory[p.size()] == '/');
        if (inside && (best < 0 || p.size() > best_length)) {
            best = int(i);
            best_length = p.size();
        }
    }
    SendMessage(Item(c, kPlacesComboId), CB_SETCURSEL, WPARAM(best), 0);
}

// The directory path as its label can show it: a long one shows "..." and its end.
std::string FittedPath(HWND label, const std::string& path) {
    // Measures with the label's own font and shortens one character at a time until the text fits
    // the client width. It gives up once keep would drop below 4.
    RECT r;
    GetClientRect(label, &r);
    HDC hdc = GetDC(label);
    // Without a device context nothing can be measured, so the full path is shown.
    if (hdc == nullptr) return path;
    SelectObject(hdc, controls::FontOrDefault(
                          reinterpret_cast<HFONT>(SendMessage(label, WM_GETFONT, 0, 0))));
    std::string shown = path;
    for (size_t keep = path.size(); keep >= 4 && controls::TextWidth(hdc, shown) > r.right; --keep)
        shown = ShortenForDisplay(path, keep);
    ReleaseDC(label, hdc);
    return shown;
}

// Shows `directory`; false (with a message) when it cannot be read, the old one staying.
bool ShowDirectory(Chooser& c, const std::string& directory) {
    Listing listing = ListDirectory(directory, c.patterns);
    if (!listing.readable) {
        Ask(c, directory + "\nThis directory cannot be read.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    c.directory = directory;
    std::vector<std::string> dirs;
    // ".." is offered in every directory except the root.
    if (directory != "/") dirs.push_back("..");
    dirs.insert(dirs.end(), listing.directories.begin(), listing.directories.end());
    FillList(Item(c, kDirectoryListId), dirs);
    FillList(Item(c, kFileListId), listing.files);
    HWND label = Item(c, kDirectoryPathId);
    SetWindowText(label, FittedPath(label, directory).c_str());
    // Keeps the places combo in step with whatever directory is now shown.
    SelectPlaceOf(c);
    return true;
}

// Re-lists the same directory after the patterns change. If it has become unreadable, the message
// appears and the old lists stay.
void Refilter(Chooser& c) { ShowDirectory(c, c.directory); }

// Returns "" when nothing is selected. The buffer has one extra byte for the terminator, which is
// trimmed afterwards; a negative length is treated as 0.
std::string SelectedEntry(HWND list) {
    const LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (index < 0) return {};
    const LRESULT length = SendMessage(list, LB_GETTEXTLEN, WPARAM(index), 0);
    std::string text(size_t(std::max<LRESULT>(length, 0)) + 1, '\0');
    SendMessage(list, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(std::max<LRESULT>(length, 0)));
    return text;
}

// ".." and sub-directory names are resolved against the shown directory. An unreadable target
// leaves the current one shown.
void OpenSelectedDirectory(Chooser& c) {
    const std::string name = SelectedEntry(Item(c, kDirectoryListId));
    if (name.empty()) return;
    ShowDirectory(c, ResolveTyped(c.directory, name));
}

// [SECTION] Choosing: OK, prompts, results
std::string WithDefaultExtension(const Chooser& c, const std::string& path) {
    // The extension is added only when the title has no dot, and in an Open dialog not to an
    // existing file. Example: Save, typed "photo", lpstrDefExt "BMP" gives "photo.bmp".
    const char* ext = c.ofn->lpstrDefExt;
    if (ext == nullptr || ext[0] == '\0' || TitleOf(path).find('.') != std::string::npos)
        return path;
    if (!c.save && IsRegularFile(path)) return path;
    // Default extensions are given in capitals ("BMP"); files here are named in lower case.
    return path + "." + detail::AsciiLower(ext);
}

// Both sizes are checked, counting the terminator, before anything is copied, so a false return
// leaves the caller's buffers untouched. For "/tmp/a.txt", the title is "a.txt" and nFileOffset =
// 10 - 5 = 5. An nMaxFileTitle of 0 means no title is written.
bool StoreResult(const Chooser& c, const std::string& path) {
    OPENFILENAME& ofn = *c.ofn;
    const std::string title = TitleOf(path);
    if (ofn.lpstrFile != nullptr && path.size() + 1 > ofn.nMaxFile) return false;
    if (ofn.lpstrFileTitle != nullptr && ofn.nMaxFileTitle > 0 &&
        title.size() + 1 > ofn.nMaxFileTitle)
        return false;
    if (ofn.lpstrFile != nullptr) std::memcpy(ofn.lpstrFile, path.c_str(), path.size() + 1);
    if (ofn.lpstrFileTitle != nullptr && ofn.nMaxFileTitle > 0)
        std::memcpy(ofn.lpstrFileTitle, title.c_str(), title.size() + 1);
    ofn.nFileOffset = WORD(path.size() - title.size());
    ofn.nFileExtension = WORD(ExtensionOffset(path));
    ofn.nFilterIndex = DWORD(c.filter + 1);
    return true;
}

// The checks of a chosen file name; true when the dialog may end with it.
bool AcceptFile(const Chooser& c, const std::string& path) {
    // The checks run in order: the folder must exist, the file must exist if required, then the
    // create prompt (Open only), the replace prompt (Save only) and the buffer size. Any refusal
    // keeps the dialog open.
    const DWORD flags = c.ofn->Flags;
    // A name in a folder that does not exist is refused whatever the flags: no caller can
    // open or create it.
    if (!IsDirectory(ParentOf(path).c_str())) {
        Ask(c, path + "\nPath not found.\nPlease verify the correct path was given.",
            MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const bool exists = IsRegularFile(path);
    if (!exists && (flags & OFN_FILEMUSTEXIST)) {
        Ask(c, path + "\nFile not found.\nPlease verify the correct filename was given.",
            MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!exists && !c.save && (flags & OFN_CREATEPROMPT) &&
        Ask(c, path + "\nThis file does not exist.\nDo you want to create it?",
            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    if (exists && c.save && (flags & OFN_OVERWRITEPROMPT) &&
        Ask(c, path + " already exists.\nDo you want to replace it?",
            MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return false;
    if (!StoreResult(c, path)) {
        Ask(c, path + "\nThe file name is too long.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

// A typed wildcard, with or without a directory in front: go there and filter by it.
void ApplyWildcard(Chooser& c, const std::string& typed) {
    const size_t slash = typed.rfind('/');
    std::string directory = c.directory;
    if (slash != std::string::npos) {
        directory = ResolveTyped(c.directory, typed.substr(0, slash + 1));
        if (!IsDirectory(directory.c_str())) {
            Ask(c, directory + "\nPath not found.\nPlease verify the correct path was given.",
                MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    const std::string pattern = slash == std::string::npos ? typed : typed.substr(slash + 1);
    c.patterns = SplitPatterns(pattern);
    // A pattern part that yields nothing brings back the current filter's own patterns.
    if (c.patterns.empty()) UsePatternsOfFilter(c);
    ShowDirectory(c, directory);
    SetNameText(c, JoinedPatterns(c.patterns));
}

// Leading and trailing spaces are trimmed. Wildcards are handled first, then directories, then
// files; empty text only beeps.
void Choose(Chooser& c, std::string typed) {
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    while (!typed.empty() && typed.front() == ' ') typed.erase(typed.begin());
    if (typed.empty()) {
        MessageBeep(0);
        return;
    }
    if (HasWildcard(typed)) {
        ApplyWildcard(c, typed);
        return;
    }
    const std::string path = ResolveTyped(c.directory, typed);
    if (IsDirectory(path.c_str())) {
        // The name field is reset only when the directory could actually be shown.
        if (ShowDirectory(c, path)) SetNameText(c, JoinedPatterns(c.patterns));
        return;
    }
    const std::string chosen = WithDefaultExtension(c, path);
    if (!AcceptFile(c, chosen)) {
        SetFocus(Item(c, kFileNameEditId));
        SendMessage(Item(c, kFileNameEditId), EM_SETSEL, 0, -1);
        return;
    }
    // Unless OFN_NOCHANGEDIR is set, the process's current directory moves to the chosen file's
    // folder.
    if (!(c.ofn->Flags & OFN_NOCHANGEDIR)) ChangeDirectory(ParentOf(chosen).c_str());
    EndDialog(c.dialog, IDOK);
}

void OnOk(Chooser& c) {
    // Enter in the directory list opens the selected directory.
    if (GetFocus() == Item(c, kDirectoryListId)) {
        OpenSelectedDirectory(c);
        return;
    }
    Choose(c, controls::WindowText(Item(c, kFileNameEditId)));
}

// [SECTION] Dialog procedure
std::string StartDirectory(const OPENFILENAME& ofn) {
    // Start is lpstrInitialDir when it is a directory, otherwise the folder of lpstrFile when that
    // contains a slash, otherwise the current directory, otherwise home.
    if (ofn.lpstrInitialDir != nullptr && IsDirectory(ofn.lpstrInitialDir))
        return NormalizePath(ResolveTyped(CurrentDirectory(), ofn.lpstrInitialDir));
    if (ofn.lpstrFile != nullptr && std::strchr(ofn.lpstrFile, '/') != nullptr) {
        std::string folder = ParentOf(ResolveTyped(CurrentDirectory(), ofn.lpstrFile));
        if (IsDirectory(folder.c_str())) return folder;
    }
    const std::string current = CurrentDirectory();
    return current.empty() ? HomeDirectory() : current;
}

void CentreOverOwner(HWND dialog) {
    // The area is the whole screen unless there is an owner. The result is clamped at 0: a
    // 400-wide dialog over a 300-wide owner at x=100 goes to 100 + (300 - 400) / 2 = 50.
    RECT box, area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    GetWindowRect(dialog, &box);
    if (HWND owner = GetWindow(dialog, GW_OWNER)) GetWindowRect(owner, &area);
    const int width = box.right - box.left, height = box.bottom - box.top;
    const int x = std::max(0, area.left + (area.right - area.left - width) / 2);
    const int y = std::max(0, area.top + (area.bottom - area.top - height) / 2);
    MoveWindow(dialog, x, y, width, height, FALSE);
}

void OnInitDialog(Chooser& c, HWND dialog) {
    c.dialog = dialog;
    const OPENFILENAME& ofn = *c.ofn;
    SetWindowText(dialog,
                  ofn.lpstrTitle != nullptr ? ofn.lpstrTitle : (c.save ? "Save As" : "Open"));
    CentreOverOwner(dialog);
    HWND types = Item(c, kTypeComboId);
    // With no filters given, one "All Files" entry is added, so the combo and the filter index are
    // never empty from here on.
    if (c.filters.empty()) c.filters.push_back({"All Files (*.*)", "*"});
    for (const FilterEntry& f : c.filters)
        SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
    // An out-of-range index is clamped: 0 becomes -1 and then 0; 5 with three filters becomes 2.
    c.filter = std::clamp(int(ofn.nFilterIndex) - 1, 0, int(c.filters.size()) - 1);
    SendMessage(types, CB_SETCURSEL, WPARAM(c.filter), 0);
    UsePatternsOfFilter(c);
    c.places = {
        {"Home", HomeDirectory()}, {"File System", "/"}, {"Program Folder", GetProgramDirectory()}};
    for (const Place& p : c.places)
        SendMessage(Item(c, kPlacesComboId), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.label));
    // If the start directory cannot be read, the dialog opens on home instead.
    if (!ShowDirectory(c, StartDirectory(ofn))) ShowDirectory(c, HomeDirectory());
    const std::string initial = ofn.lpstrFile != nullptr ? TitleOf(ofn.lpstrFile) : std::string();
    // The name field starts with lpstrFile's title unless that is empty or a wildcard, in which
    // case the patterns are shown.
    SetNameText(c, initial.empty() || HasWildcard(initial) ? JoinedPatterns(c.patterns) : initial);
    SetFocus(Item(c, kFileNameEditId));
    SendMessage(Item(c, kFileNameEditId), EM_SETSEL, 0, -1);
}

void OnCommand(Chooser& c, int id, WORD code) {
    switch (id) {
    case IDOK: OnOk(c); return;
    case IDCANCEL: EndDialog(c.dialog, IDCANCEL); return;
    case kFileListId:
        // Selecting a file copies its name into the edit field. A double-click also chooses it,
        // through the same checks as OK.
        if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
            const std::string name = SelectedEntry(Item(c, kFileListId));
            if (!name.empty()) SetNameText(c, name);
            if (code == LBN_DBLCLK && !name.empty()) Choose(c, name);
        }
        return;
    case kDirectoryListId:
        if (code == LBN_DBLCLK) OpenSelectedDirectory(c);
        return;
    case kTypeComboId:
        if (code == CBN_SELCHANGE) {
            const LRESULT index = SendMessage(Item(c, kTypeComboId), CB_GETCURSEL, 0, 0);
            // A negative CB_GETCURSEL result (no selection) changes nothing.
            if (index < 0) return;
            c.filter = int(index);
            UsePatternsOfFilter(c);
            Refilter(c);
            const std::string typed = controls::WindowText(Item(c, kFileNameEditId));
            // A real typed name is kept; only empty or wildcard text is replaced with the new
            // patterns.
            if (typed.empty() || HasWildcard(typed)) SetNameText(c, JoinedPatterns(c.patterns));
        }
        return;
    case kPlacesComboId:
        if (code == CBN_SELCHANGE) {
            const LRESULT index = SendMessage(Item(c, kPlacesComboId), CB_GETCURSEL, 0, 0);
            // An index outside places re-selects the place matching the shown directory.
            if (index >= 0 && size_t(index) < c.places.size())
                ShowDirectory(c, c.places[size_t(index)].path);
            else
                SelectPlaceOf(c);
        }
        return;
    default: return;
    }
}

// Each chooser dialog keeps its own state in its window data, from WM_INITDIALOG on.
BOOL FileDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // lParam is the Chooser pointer passed by RunChooser. It is stored before OnInitDialog, so
    // every later message finds it.
    if (msg == WM_INITDIALOG) {
        SetWindowUserData(dialog, lParam);
        if (auto* chooser = reinterpret_cast<Chooser*>(lParam)) OnInitDialog(*chooser, dialog);
        // Returning FALSE keeps the system from moving the focus that OnInitDialog placed itself.
        return FALSE;  // the focus is placed in the File Name field
    }
    auto* chooser = reinterpret_cast<Chooser*>(GetWindowUserData(dialog));
    // Only WM_COMMAND is handled. FALSE leaves every other message to default handling.
    if (chooser == nullptr || msg != WM_COMMAND) return FALSE;
    OnCommand(*chooser, LOWORD(wParam), HIWORD(wParam));
    return TRUE;
}

// [SECTION] Entry points
BOOL RunChooser(OPENFILENAME* ofn, bool save) {
    // A null structure returns FALSE without showing anything.
    if (ofn == nullptr) return FALSE;
    RegisterFileDialogTemplate();
    Chooser chooser;
    chooser.ofn = ofn;
    chooser.save = save;
    chooser.filters = ParseFilters(ofn->lpstrFilter);
    const int result = DialogBoxParam(GetProgramInstance(), kFileDialogTemplate, ofn->hwndOwner,
                                      FileDialogProc, reinterpret_cast<LPARAM>(&chooser));
    // Only IDOK counts as success; Cancel or a failed dialog (e.g. -1) gives FALSE.
    return result == IDOK ? TRUE : FALSE;
}

}  // namespace
}  // namespace commdlg

// Open mode: the create prompt may apply, and an existing file keeps its name without a default
// extension.
BOOL GetOpenFileName(OPENFILENAME* ofn) { return commdlg::RunChooser(ofn, false); }
// Save mode: the overwrite prompt may apply, and the default extension is added to any name
// without a dot.
BOOL GetSaveFileName(OPENFILENAME* ofn) { return commdlg::RunChooser(ofn, true); }

}  // namespace win
