// Owning wrappers for GDI and USER handles: one owner, released exactly
// once, never copied.
#pragma once

#include <windows.h>

#include <utility>

template <typename Handle, typename Traits>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle h) : m_h(h) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : m_h(std::exchange(other.m_h, Handle{})) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            m_h = std::exchange(other.m_h, Handle{});
        }
        return *this;
    }

    Handle Get() const { return m_h; }
    explicit operator bool() const { return m_h != Handle{}; }
    void Reset(Handle h = Handle{}) {
        if (m_h != Handle{}) Traits::Close(m_h);
        m_h = h;
    }
    Handle Release() { return std::exchange(m_h, Handle{}); }

private:
    Handle m_h{};
};

struct IconTraits { static void Close(HICON h) { ::DestroyIcon(h); } };
struct GdiObjectTraits { static void Close(HGDIOBJ h) { ::DeleteObject(h); } };
struct KernelHandleTraits { static void Close(HANDLE h) { ::CloseHandle(h); } };
struct RegKeyTraits { static void Close(HKEY h) { ::RegCloseKey(h); } };
struct ModuleTraits { static void Close(HMODULE h) { ::FreeLibrary(h); } };
struct MenuTraits { static void Close(HMENU h) { ::DestroyMenu(h); } };
struct HookTraits { static void Close(HHOOK h) { ::UnhookWindowsHookEx(h); } };

// Icons and cursors are the same kind of object; a cursor made by
// LoadImage or CopyIcon is freed with DestroyIcon as well.
using UniqueIcon = UniqueHandle<HICON, IconTraits>;
using UniqueBrush = UniqueHandle<HBRUSH, GdiObjectTraits>;
using UniqueBitmap = UniqueHandle<HBITMAP, GdiObjectTraits>;
using UniqueFont = UniqueHandle<HFONT, GdiObjectTraits>;
using UniquePen = UniqueHandle<HPEN, GdiObjectTraits>;
using UniqueMenu = UniqueHandle<HMENU, MenuTraits>;
using UniqueHook = UniqueHandle<HHOOK, HookTraits>;
using UniqueModule = UniqueHandle<HMODULE, ModuleTraits>;
using UniqueKernelHandle = UniqueHandle<HANDLE, KernelHandleTraits>;
using UniqueRegKey = UniqueHandle<HKEY, RegKeyTraits>;

// A memory device context with one bitmap selected for the length of a
// scope; the old bitmap goes back in before the context is deleted.
class MemoryDC {
public:
    MemoryDC(HDC compatibleWith, HBITMAP bitmap)
        : m_hdc(::CreateCompatibleDC(compatibleWith)),
          m_old(m_hdc && bitmap ? ::SelectObject(m_hdc, bitmap) : nullptr) {}
    ~MemoryDC() {
        if (m_old) ::SelectObject(m_hdc, m_old);
        if (m_hdc) ::DeleteDC(m_hdc);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    HDC Get() const { return m_hdc; }

private:
    HDC m_hdc;
    HGDIOBJ m_old;
};

// A window's client-area device context for the length of a scope; with a
// null window, the screen's.
class ClientDC {
public:
    explicit ClientDC(HWND hwnd) : m_hwnd(hwnd), m_hdc(::GetDC(hwnd)) {}
    ~ClientDC() {
        if (m_hdc) ::ReleaseDC(m_hwnd, m_hdc);
    }
    ClientDC(const ClientDC&) = delete;
    ClientDC& operator=(const ClientDC&) = delete;
    HDC Get() const { return m_hdc; }

private:
    HWND m_hwnd;
    HDC m_hdc;
};

// The device context of a WM_PAINT for the length of a scope: BeginPaint
// on construction, EndPaint on destruction, so that the update region is
// validated however the painting code returns.
class PaintDC {
public:
    explicit PaintDC(HWND hwnd) : m_hwnd(hwnd), m_hdc(::BeginPaint(hwnd, &m_ps)) {}
    ~PaintDC() { ::EndPaint(m_hwnd, &m_ps); }
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;
    HDC Get() const { return m_hdc; }
    const RECT& UpdateRect() const { return m_ps.rcPaint; }

private:
    HWND m_hwnd;
    PAINTSTRUCT m_ps{};
    HDC m_hdc;
};

// One GDI object selected into a device context for the length of a scope.
class SelectObjectScope {
public:
    SelectObjectScope(HDC hdc, HGDIOBJ object) : m_hdc(hdc), m_old(::SelectObject(hdc, object)) {}
    ~SelectObjectScope() {
        if (m_old && m_old != HGDI_ERROR) ::SelectObject(m_hdc, m_old);
    }
    SelectObjectScope(const SelectObjectScope&) = delete;
    SelectObjectScope& operator=(const SelectObjectScope&) = delete;

private:
    HDC m_hdc;
    HGDIOBJ m_old;
};
