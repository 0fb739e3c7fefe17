// Drawing: device contexts, pens, brushes, fonts, regions, icons, bitmaps and text, rendered by a
// software rasteriser into 32-bit framebuffers (see gdi/surface.h).
#pragma once

#include "win/types.h"

namespace win {

// [SECTION] Objects
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HFONT CreateFontIndirect(const LOGFONT* font);  // "MS Sans Serif" -> an installed sans face
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HGDIOBJ GetStockObject(int index);              // never deleted
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);  // returns the previous object of that kind
BOOL DeleteObject(HGDIOBJ object);              // stock objects and selected objects are left alone
BOOL UnrealizeObject(HGDIOBJ object);  // brush origin reset: nothing to do for solid brushes

// [SECTION] Device context state
COLORREF SetTextColor(HDC hdc, COLORREF color);  // default black
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);  // default white
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);       // OPAQUE (default) or TRANSPARENT
int GetDeviceCaps(HDC hdc, int index);  // NUMCOLORS: -1 (true colour) on our displays
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);

// [SECTION] Lines and shapes
// MoveTo returns the previous position packed as MAKELPARAM(x, y).
DWORD MoveTo(HDC hdc, int x, int y);
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
BOOL LineTo(HDC hdc, int x, int y);  // draws up to, not including, the end point
// Outline with the pen, inside filled with the brush; covers left/top, stops one pixel short of
// right/bottom.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);  // 1-pixel frame inside rect
BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height);
BOOL SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
BOOL InvertRect(HDC hdc, const RECT* rect);
BOOL DrawFocusRect(HDC hdc, const RECT* rect);  // dotted XOR frame

// [SECTION] Text
// Text is drawn with the selected font, the text colour, and (OPAQUE) the background colour
// behind each character cell. '&' is not interpreted here (see DrawText).
BOOL TextOut(HDC hdc, int x, int y, const char* text, int length);
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, const char* text, int length,
                const int* dx);
DWORD GetTextExtent(HDC hdc, const char* text, int length);  // MAKELPARAM(width, height)
BOOL GetTextExtentPoint(HDC hdc, const char* text, int length, SIZE* size);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics);
// Single-line layout with DT_LEFT/DT_CENTER/DT_RIGHT/DT_VCENTER; without DT_NOPREFIX a single
// '&' underlines the next character and "&&" shows one '&'. Returns the text height.
int DrawText(HDC hdc, const char* text, int length, RECT* rect, UINT format);

// [SECTION] Icons and bitmaps
// Icons are 32 x 32 images registered as resources (see user/resources.h); drawn with their
// transparent pixels left as they are. LoadIcon gives the same shared icon for the same
// resource every time; nobody needs to free it, and DestroyIcon leaves it in place.
HICON LoadIcon(HINSTANCE instance, const char* name);  // IDI_HAND, IDI_EXCLAMATION too
BOOL DestroyIcon(HICON icon);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
HBITMAP LoadBitmap(HINSTANCE instance, const char* name);
BOOL GetBitmapSize(HBITMAP bitmap, SIZE* size);
HDC CreateCompatibleDC(HDC hdc);  // a memory DC; select a bitmap into it
BOOL DeleteDC(HDC hdc);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);

}  // namespace win
