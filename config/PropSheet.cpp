/*
 * Sizes a property sheet to the font of its first page's dialog template. ReadTemplateFont walks
 * the template resource to find the face name and point size, and ApplyPageFont turns them into a
 * screen font. RescaleToFont measures the old and the new font, moves and resizes a window and its
 * direct children through SheetMath, and gives them the font. Apply and MarkAllPagesModified set
 * the modified flag of every page, and OnCommand sends the sheet's change and Apply commands to
 * them.
 */
#include "config/PropSheet.h"

#include <cwctype>
#include <optional>
#include <stdexcept>

#include "config/SheetMath.h"
#include "config_ids.h"

namespace {

// Reads a word-aligned "sz_Or_Ord" field of a dialog template and returns
// the position after it.
const WORD* SkipSzOrOrd(const WORD* p) {
    // An empty field is one zero word, and 0xFFFF is followed by a one-word ordinal; anything else
    // is a zero-terminated string.
    if (*p == 0x0000) return p + 1;
    if (*p == 0xFFFF) return p + 2;
    while (*p) ++p;
    return p + 1;
}

Rect ToRect(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

struct FontSize {
    int height = 1;
    int width = 1;
};

FontSize MeasureFont(HDC dc, HFONT font) {
    TEXTMETRICW tm{};
    // WM_GETFONT returns a null font for a window that uses the system font, so that font is
    // measured instead; the old selection is put back so the DC is left as it was found.
    HGDIOBJ old = ::SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(SYSTEM_FONT));
    ::GetTextMetricsW(dc, &tm);
    ::SelectObject(dc, old);
    FontSize size{tm.tmHeight + tm.tmExternalLeading, tm.tmAveCharWidth};
    // Both sizes are kept at 1 or more, so the scale built from them never gets a zero or negative
    // size.
    if (size.height <= 0) size.height = 1;
    if (size.width <= 0) size.width = 1;
    return size;
}

}  // namespace

bool ReadTemplateFont(HINSTANCE instance, UINT templateId, std::wstring* face, int* pointSize) {
    HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(templateId), reinterpret_cast<LPCWSTR>(RT_DIALOG));
    if (!found) return false;
    HGLOBAL loaded = ::LoadResource(instance, found);
    const auto* words = static_cast<const WORD*>(loaded ? ::LockResource(loaded) : nullptr);
    if (!words) return false;
    // An extended template begins with version 1 and the signature 0xFFFF, and the two layouts put
    // the style and the menu field at different places.
    const bool extended = words[0] == 1 && words[1] == 0xFFFF;
    DWORD style;
    const WORD* p;
    if (extended) {
        // dlgVer, signature, helpID, exStyle, style, cDlgItems, x, y, cx, cy
        style = *reinterpret_cast<const DWORD*>(words + 6);
        p = words + 13;
    } else {
        // style, exStyle, cdit, x, y, cx, cy
        style = *reinterpret_cast<const DWORD*>(words);
        p = words + 9;
    }
    // Without DS_SETFONT the template has no font fields, so face and size are left untouched and
    // the caller's defaults stay.
    if (!(style & DS_SETFONT)) return false;
    p = SkipSzOrOrd(p);  // menu
    p = SkipSzOrOrd(p);  // window class
    while (*p) ++p;      // title
    ++p;
    *pointSize = *p++;
    if (extended) p += 2;  // weight, italic and character set
    face->assign(reinterpret_cast<const wchar_t*>(p));
    return true;
}

void CPropSheet::ApplyPageFont() {
    if (GetPageCount() == 0 || !GetPage(0)) throw std::invalid_argument("property sheet without a first page");
    std::wstring face = L"MS Sans Serif";
    int points = 8;
    ReadTemplateFont(AfxGetInstanceHandle(), GetPage(0)->TemplateId(), &face, &points);

    // A point font: tenths of a point to the screen's pixels.
    LOGFONTW lf{};
    {
        ClientDC screen(nullptr);
        // Example: 8 points on a 96-dpi screen gives MulDiv(80, 96, 720) = 11, so lfHeight is -11;
        // the minus sign asks for a character height rather than a cell height.
        lf.lfHeight = -::MulDiv(points * 10, ::GetDeviceCaps(screen.Get(), LOGPIXELSY), 720);
    }
    lf.lfCharSet = DEFAULT_CHARSET;
    face.copy(lf.lfFaceName, LF_FACESIZE - 1);
    m_pageFont.Reset(::CreateFontIndirectW(&lf));

    RescaleToFont(m_hWnd, m_pageFont.Get());
    for (int i = 0; i < GetPageCount(); ++i) {
        // A page's window exists only once the page has been activated, so each page is made
        // active before its window is rescaled.
        SetActivePage(i);
        if (CPropertyPage* page = GetPage(i); page && page->m_hWnd) RescaleToFont(page->m_hWnd, m_pageFont.Get());
    }
}

void CPropSheet::RescaleToFont(HWND window, HFONT font) {
    if (!window || !font) return;
    SheetMath::FontScale scale;
    {
        ClientDC dc(window);
        const auto present = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
        const FontSize before = MeasureFont(dc.Get(), present);
        const FontSize after = MeasureFont(dc.Get(), font);
        scale = SheetMath::FontScale{before.width, before.height, after.width, after.height};
    }

    RECT window_rect, client;
    ::GetWindowRect(window, &window_rect);
    ::GetClientRect(window, &client);
    // A child window's rectangle in its parent's client coordinates.
    if (HWND parent = ::GetParent(window); parent && (::GetWindowLongW(window, GWL_STYLE) & WS_CHILD))
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&window_rect), 2);
    const Rect moved = SheetMath::RescaleWindow(scale, ToRect(window_rect), ToRect(client));
    ::MoveWindow(window, moved.left, moved.top, moved.right - moved.left, moved.bottom - moved.top, TRUE);
    ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);

    // Only direct children are visited, and each child gets the font before its rectangle is read.
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        RECT s;
        ::GetWindowRect(child, &s);
        wchar_t className[32] = {};
        ::GetClassNameW(child, className, 32);
        for (wchar_t& c : className) c = static_cast<wchar_t>(std::towupper(c));
        const std::wstring kind = className;
        std::optional<SheetMath::Size> kept;
        if (kind == L"COMBOBOX") {
            RECT list{};
            // A combo box's window covers only its closed part; the dropped rectangle, in screen
            // coordinates like s, makes the list's height scale too.
            if (::SendMessageW(child, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&list))) {
                s.right = list.right;
                s.bottom = list.bottom;
            }
        } else if (kind == L"STATIC" &&
                   (static_cast<DWORD>(::GetWindowLongW(child, GWL_STYLE)) & SheetMath::kKeptStaticStyleBits)) {
            RECT c;
            ::GetClientRect(child, &c);
            // Statics with any of these style bits pass their present client size to RescaleChild
            // as the size to keep.
            kept = SheetMath::Size{c.right - c.left, c.bottom - c.top};
        }
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&s), 2);
        const Rect r = SheetMath::RescaleChild(scale, ToRect(s), kept);
        ::MoveWindow(child, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
}

void CPropSheet::Apply() {
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        if (!page) throw std::invalid_argument("property sheet without this page");
        page->SetModified(FALSE);
    }
}

void CPropSheet::MarkAllPagesModified() {
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        if (!page) throw std::invalid_argument("property sheet without this page");
        page->SetModified(TRUE);
    }
}

bool CPropSheet::OnCommand(UINT, UINT id, HWND) {
    // ID_SHEET_CHANGED comes from the pages; ID_APPLY_NOW calls the virtual Apply, so a derived
    // sheet's Apply runs.
    if (id == ID_SHEET_CHANGED) {
        MarkAllPagesModified();
        return true;
    }
    if (id == ID_APPLY_NOW) {
        Apply();
        return true;
    }
    return false;
}
