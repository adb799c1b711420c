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

// Icons and cursors are the same kind of object; a cursor made by
// LoadImage or CopyIcon is freed with DestroyIcon as well.
using UniqueIcon = UniqueHandle<HICON, IconTraits>;
using UniqueBrush = UniqueHandle<HBRUSH, GdiObjectTraits>;
using UniqueBitmap = UniqueHandle<HBITMAP, GdiObjectTraits>;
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

// A window's client-area device context for the length of a scope.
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
