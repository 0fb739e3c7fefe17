// The common file choosers: a File Name edit over a file list, a Directories list under the
// current directory's path, a List Files of Type combo from the filter list, a places combo
// (home, file system root, the program directory), OK and Cancel.
#pragma once

#include "win/types.h"

namespace win {

inline constexpr DWORD OFN_READONLY = 0x0001, OFN_OVERWRITEPROMPT = 0x0002,
                       OFN_HIDEREADONLY = 0x0004, OFN_NOCHANGEDIR = 0x0008,
                       OFN_PATHMUSTEXIST = 0x0800, OFN_FILEMUSTEXIST = 0x1000,
                       OFN_CREATEPROMPT = 0x2000;

struct OPENFILENAME {
    HWND hwndOwner = nullptr;
    HINSTANCE hInstance = nullptr;
    // Pairs of zero-terminated strings (description, patterns separated by ';'), ended by an
    // empty string: "Targa (*.tga)\0*.tga\0Bitmap (*.bmp)\0*.bmp\0\0".
    const char* lpstrFilter = nullptr;
    char* lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 1;     // 1-based
    char* lpstrFile = nullptr;  // in: initial name; out: full path
    DWORD nMaxFile = 0;
    char* lpstrFileTitle = nullptr;  // out: name + extension
    DWORD nMaxFileTitle = 0;
    const char* lpstrInitialDir = nullptr;
    const char* lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    const char* lpstrDefExt = nullptr;
};

// TRUE when the user chose a file; the current directory is then the chosen file's folder
// (unless OFN_NOCHANGEDIR).
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);

}  // namespace win
