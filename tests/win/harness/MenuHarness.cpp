#include "tests/win/harness/MenuHarness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tests/win/harness/Harness.h"

namespace lumidor_test {

namespace {

KeyRecorder* g_recorder = nullptr;

bool SameKey(DWORD recorded, DWORD wanted) {
    if (recorded == wanted) return true;
    switch (wanted) {
    case VK_SHIFT: return recorded == VK_LSHIFT || recorded == VK_RSHIFT;
    case VK_CONTROL: return recorded == VK_LCONTROL || recorded == VK_RCONTROL;
    case VK_MENU: return recorded == VK_LMENU || recorded == VK_RMENU;
    default: return false;
    }
}

BITMAPINFO TopDownInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace

const char* ButtonName(int button) {
    static const char* const names[kMenuButtons] = {"L", "LL", "LLL", "M", "R", "A",
                                                    "B", "C",  "D",   "E", "SETUP"};
    return button >= 0 && button < kMenuButtons ? names[button] : "?";
}

const char* StateName(wchar_t state) {
    switch (state) {
    case kNormal: return "normal";
    case kPressed: return "pressed";
    case kHover: return "hover";
    default: return "?";
    }
}

HWND FindMenuWindow(HWND mainWindow) {
    for (HWND child = GetWindow(mainWindow, GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgItem(child, kMenuButtonIds[kButtonL])) return child;
    }
    return nullptr;
}

HWND MenuButtonWindow(HWND menu, int button) {
    return menu ? GetDlgItem(menu, kMenuButtonIds[button]) : nullptr;
}

RECT WindowRectOf(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

RECT RectInParent(HWND child) {
    RECT r = WindowRectOf(child);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

RECT ClientRectOnScreen(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

POINT CentreOf(const RECT& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::string DescribeRect(const RECT& r) {
    char text[96];
    snprintf(text, sizeof text, "(%ld,%ld %ldx%ld)", r.left, r.top, r.right - r.left,
             r.bottom - r.top);
    return text;
}

Image CaptureScreen(const RECT& r) {
    Image image;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return image;
    HDC screen = GetDC(nullptr);
    BITMAPINFO info = TopDownInfo(width, height);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib && bits) {
        HDC memory = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(memory, dib);
        if (BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY | CAPTUREBLT)) {
            GdiFlush();
            const auto* p = static_cast<const uint32_t*>(bits);
            image.width = width;
            image.height = height;
            image.pixels.assign(p, p + static_cast<size_t>(width) * height);
            for (uint32_t& pixel : image.pixels) pixel &= 0xFFFFFF;
        }
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    if (dib) DeleteObject(dib);
    ReleaseDC(nullptr, screen);
    return image;
}

double MeanDifference(const Image& a, const Image& b) {
    if (a.Empty() || a.width != b.width || a.height != b.height) return 255;
    uint64_t sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            int ca = static_cast<int>((a.pixels[i] >> shift) & 0xFF);
            int cb = static_cast<int>((b.pixels[i] >> shift) & 0xFF);
            sum += static_cast<uint64_t>(std::abs(ca - cb));
        }
    }
    return static_cast<double>(sum) / (3.0 * static_cast<double>(a.pixels.size()));
}

Image ScaleImage(const Image& source, int width, int height) {
    // Bilinear with the corners on the corners: the first and last target
    // rows and columns sample the first and last source ones.
    Image out;
    if (source.Empty() || width <= 0 || height <= 0) return out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * height);
    const double sx = width > 1 ? double(source.width - 1) / (width - 1) : 0.0;
    const double sy = height > 1 ? double(source.height - 1) / (height - 1) : 0.0;
    for (int y = 0; y < height; ++y) {
        const double v = y * sy;
        const int y0 = std::min(static_cast<int>(v), source.height - 1);
        const int y1 = std::min(y0 + 1, source.height - 1);
        const double fy = v - y0;
        for (int x = 0; x < width; ++x) {
            const double u = x * sx;
            const int x0 = std::min(static_cast<int>(u), source.width - 1);
            const int x1 = std::min(x0 + 1, source.width - 1);
            const double fx = u - x0;
            uint32_t pixel = 0;
            for (int c = 0; c < 3; ++c) {
                auto at = [&](int px, int py) { return double((source.At(px, py) >> (8 * c)) & 0xFF); };
                const double top = at(x0, y0) * (1 - fx) + at(x1, y0) * fx;
                const double bottom = at(x0, y1) * (1 - fx) + at(x1, y1) * fx;
                const double value = top * (1 - fy) + bottom * fy;
                pixel |= static_cast<uint32_t>(std::lround(value)) << (8 * c);
            }
            out.pixels[static_cast<size_t>(y) * width + x] = pixel;
        }
    }
    return out;
}

size_t CountColour(const Image& image, uint32_t colour) {
    return static_cast<size_t>(std::count(image.pixels.begin(), image.pixels.end(), colour));
}

std::string PictureMatch::Describe() const {
    char text[160];
    snprintf(text, sizeof text, "%s %s %s (difference %.1f, next best %.1f)",
             Narrow(design).c_str(), ButtonName(button), StateName(state), difference,
             runnerUp);
    return text;
}

DesignLibrary::~DesignLibrary() {
    if (m_module) FreeLibrary(m_module);
}

bool DesignLibrary::Open(const std::wstring& path) {
    if (m_module) return true;
    // Resource-only: nothing in it runs.
    m_module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m_module) m_module = LoadLibraryW(path.c_str());
    return m_module != nullptr;
}

Image DesignLibrary::Picture(const std::wstring& design, int button, wchar_t state) {
    Image image;
    if (!m_module || button < 0 || button >= kMenuButtons) return image;
    const std::wstring name = design + L"_" + kButtonPictures[button] + std::wstring(1, state);
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageW(m_module, name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap) return image;
    BITMAP bm{};
    GetObjectW(bitmap, sizeof bm, &bm);
    BITMAPINFO info = TopDownInfo(bm.bmWidth, bm.bmHeight);
    std::vector<uint32_t> pixels(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(bm.bmHeight), pixels.data(),
                               &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    if (rows != bm.bmHeight) return image;
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    image.width = bm.bmWidth;
    image.height = bm.bmHeight;
    image.pixels = std::move(pixels);
    return image;
}

const Image& DesignLibrary::Scaled(const std::wstring& design, int button, wchar_t state,
                                   int width, int height) {
    auto key = std::make_tuple(design, button, state, width, height);
    auto found = m_scaled.find(key);
    if (found != m_scaled.end()) return found->second;
    return m_scaled[key] = ScaleImage(Picture(design, button, state), width, height);
}

PictureMatch DesignLibrary::Identify(const Image& shown, const std::vector<std::wstring>& designs) {
    PictureMatch best;
    for (const std::wstring& design : designs) {
        for (int button = 0; button < kMenuButtons; ++button) {
            for (wchar_t state : {kNormal, kPressed, kHover}) {
                const double d =
                    MeanDifference(shown, Scaled(design, button, state, shown.width, shown.height));
                if (d < best.difference) {
                    best.runnerUp = best.difference;
                    best.difference = d;
                    best.design = design;
                    best.button = button;
                    best.state = state;
                } else if (d < best.runnerUp) {
                    best.runnerUp = d;
                }
            }
        }
    }
    return best;
}

std::wstring ResourceLibraryBeside(const std::wstring& lumidorExe) {
    const size_t slash = lumidorExe.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"." : lumidorExe.substr(0, slash);
    return folder + L"\\LumidorRes.dll";
}

std::wstring SettingsFilePath() {
    return UserFilesFolder() + L"SETTINGS2.DAT";
}

bool WriteSettingsFile(const std::vector<Setting>& settings) {
    const std::wstring path = SettingsFilePath();
    DeleteFileW(path.c_str());
    bool ok = true;
    for (const Setting& s : settings) {
        if (!WritePrivateProfileStringW(s.section.c_str(), s.key.c_str(), s.value.c_str(),
                                        path.c_str()))
            ok = false;
    }
    // Flush Wine's profile cache, so that the file is on disk now.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());
    return ok;
}

KeyRecorder::~KeyRecorder() {
    Stop();
}

bool KeyRecorder::Start() {
    if (m_hook) return true;
    if (g_recorder) return false;
    g_recorder = this;
    m_hook = SetWindowsHookExW(WH_KEYBOARD_LL, HookProc, GetModuleHandleW(nullptr), 0);
    if (!m_hook) g_recorder = nullptr;
    return m_hook != nullptr;
}

void KeyRecorder::Stop() {
    if (m_hook) {
        UnhookWindowsHookEx(m_hook);
        m_hook = nullptr;
    }
    if (g_recorder == this) g_recorder = nullptr;
}

LRESULT CALLBACK KeyRecorder::HookProc(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION && g_recorder) {
        const auto* info = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp);
        const bool down = wp == WM_KEYDOWN || wp == WM_SYSKEYDOWN;
        g_recorder->m_strokes.push_back(
            {info->vkCode, down, (info->flags & LLKHF_INJECTED) != 0, NowMs()});
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

std::vector<double> KeyRecorder::DownTimes(DWORD vk, double fromMs) const {
    std::vector<double> times;
    for (const KeyStroke& s : m_strokes)
        if (s.down && SameKey(s.vk, vk) && s.timeMs >= fromMs) times.push_back(s.timeMs);
    return times;
}

bool KeyRecorder::EndsReleased(DWORD vk) const {
    for (auto it = m_strokes.rbegin(); it != m_strokes.rend(); ++it)
        if (SameKey(it->vk, vk)) return !it->down;
    return true;
}

std::string KeyRecorder::Describe() const {
    if (m_strokes.empty()) return "(no keys)";
    std::string text;
    char item[48];
    const double t0 = m_strokes.front().timeMs;
    for (const KeyStroke& s : m_strokes) {
        snprintf(item, sizeof item, "%s0x%02lX%s@%.0f", text.empty() ? "" : " ", s.vk,
                 s.down ? "v" : "^", s.timeMs - t0);
        text += item;
    }
    return text;
}

}  // namespace lumidor_test
