// Program, profile (settings) files, files and directories with DOS-style results, program
// start, atoms and shared memory blocks.
#pragma once

#include <cstdint>
#include <string>

#include "win/types.h"

namespace win {

// [SECTION] Program
// Full path of the running executable (/proc/self/exe). Returns the length, 0 on failure.
int GetModuleFileName(HINSTANCE instance, char* buffer, int size);
// The directory of the executable, without a trailing '/'.
std::string GetProgramDirectory();
// The folder of the run-time files (help pages, palettes, samples): the program directory when
// they lie beside the program (a build tree, or a folder filled by tervix-install), else the
// share/tervix folder of the prefix that the program was installed into.
std::string GetDataDirectory();
// The "system directory" of this platform: the program directory (where pbrush.exe stands in
// for the desktop's image viewer). Returns the length.
UINT GetWindowsDirectory(char* buffer, UINT size);
UINT SetErrorMode(UINT mode);  // no-op; returns the previous mode

// [SECTION] Profile files (INI): sections and keys compared case-blind; other sections, keys,
// comments and blank lines are kept as they are; a missing file or key gives the default.
int GetPrivateProfileString(const char* section, const char* key, const char* default_value,
                            char* buffer, int size, const char* file);
// Creates the file (and section) when missing; written atomically (temporary file + rename).
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);
// The settings file of a program: <program dir>/<name> when that directory is writable and the
// program is not installed under a prefix, else $XDG_CONFIG_HOME/tervix/<name> (default
// ~/.config/tervix/<name>).
std::string SettingsFilePath(const char* file_name);

// [SECTION] Files (for the installer and the shell: DOS-style error codes)
inline constexpr int DOS_OK = 0, DOS_FILE_NOT_FOUND = 2, DOS_PATH_NOT_FOUND = 3,
                     DOS_TOO_MANY_OPEN_FILES = 4, DOS_ACCESS_DENIED = 5, DOS_NOT_ENOUGH_MEMORY = 8,
                     DOS_WRITE_FAULT = 29, DOS_READ_FAULT = 30;
int DosErrorFromErrno(int err, bool is_path_operation);

inline constexpr UINT OF_READ = 0x0000, OF_WRITE = 0x0001, OF_READWRITE = 0x0002,
                      OF_CREATE = 0x1000, OF_EXIST = 0x4000;
inline constexpr int HFILE_ERROR = -1;
struct OFSTRUCT {
    int nErrCode = 0;  // DOS error code after a failure
    char szPathName[MAX_PATH_LEN + 1] = {};
};
int OpenFile(const char* path, OFSTRUCT* info, UINT mode);  // file handle or HFILE_ERROR
// The plain opens of the copy engine: _lopen with OF_READ / OF_WRITE / OF_READWRITE; _lcreat
// creates or empties a file (the attribute is ignored). HFILE_ERROR on failure.
int _lopen(const char* path, int mode);
int _lcreat(const char* path, int attribute);
UINT _lread(int file, void* buffer, UINT count);  // bytes read, (UINT)-1 on error
UINT _lwrite(int file, const void* buffer, UINT count);
long _llseek(int file, long offset, int origin);
int _lclose(int file);

// Directory services.
bool IsDirectory(const char* path);     // can be made current
int MakeDirectory(const char* path);    // one level; DOS error code, 0 on success
int ChangeDirectory(const char* path);  // DOS error code, 0 on success
std::string CurrentDirectory();
// Bytes free to the user on the file system of the path's nearest existing ancestor; -1 when
// the path is not absolute.
int64_t FreeSpace(const char* absolute_path);

// Wildcard search over a directory's files (directories excluded), '*' and '?' matched
// case-blind, hidden = name starting with '.'.
struct FindData {
    std::string name;
    int64_t size = 0;
    int64_t mtime = 0;  // seconds since the epoch
    bool hidden = false;
};
struct FindHandle;
FindHandle* FindFirstFile(const char* directory, const char* pattern, FindData* data);
bool FindNextFile(FindHandle* handle, FindData* data);
void FindClose(FindHandle* handle);
bool MatchWildcard(const char* pattern, const char* name);  // case-blind
bool CopyFileTime(const char* from, const char* to);        // modification time

// [SECTION] Program start
// The first word is the program (double quotes around a path with blanks), the rest of the line
// is one argument; no shell; started detached. "pbrush.exe" (any directory, any case) starts
// xdg-open; "PROGMAN" starts the layer's Program Manager service. > 31 on success, else a small
// error number (2 file not found, ...).
UINT WinExec(const char* command_line, int show);

// [SECTION] Atoms and shared blocks (DDE)
ATOM GlobalAddAtom(const char* name);
ATOM GlobalFindAtom(const char* name);
UINT GlobalGetAtomName(ATOM atom, char* buffer, int size);
ATOM GlobalDeleteAtom(ATOM atom);

inline constexpr UINT GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040,
                      GMEM_DDESHARE = 0x2000;
using HGLOBAL = void*;
// Block handles are small numbers (1..65535), so a handle travels in the 16-bit half of a DDE
// message's lParam: MAKELPARAM(status, GlobalHandleWord(block)) and back with
// GlobalHandleFromWord(HIWORD(lParam)).
inline WORD GlobalHandleWord(HGLOBAL block) { return WORD(reinterpret_cast<uintptr_t>(block)); }
inline HGLOBAL GlobalHandleFromWord(WORD word) {
    return reinterpret_cast<HGLOBAL>(uintptr_t(word));
}
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);  // nullptr on success
size_t GlobalSize(HGLOBAL block);

}  // namespace win
