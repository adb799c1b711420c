/*
 * Turns an edit control into a key capture field and hosts it in a dialog that edits one key
 * action record. While the field has the focus, a global low-level keyboard hook is installed. The
 * hook reaches the field only through g_pKeyActionField, so Alt+Tab is captured before the system
 * acts on it. Every other key reaches the field as a message, and PreTranslateMessage hands it to
 * the field's KeyCapture. The dialog copies a record from g_Settings in SetKeyIndex, shows it in
 * OnInitDialog, takes the capture back in OnOkButton, and StoreTo writes the members into a
 * record.
 */
#include "keys/EditKeyAction.h"

#include <cwchar>

#include "resource.h"
#include "settings/Settings.h"
#include "texts/TextTable.h"

namespace {

constexpr UINT kIdPrompt = 1026;
constexpr UINT kIdKeyField = 1048;
constexpr UINT kIdRepeat = 1052;
constexpr UINT kIdIntervalLabel = 1025;
constexpr UINT kIdInterval = 1024;
constexpr UINT kIdOk = 1028;
constexpr UINT kIdCancel = 1029;

// The keyboard hook exists while the key field of the open dialog has the
// focus; it writes into that field.
UniqueHook g_hKeyActionHook;
// Set in OnInitDialog only after the field is subclassed. The field's destructor, the dialog's
// destructor and DestroyWindow all clear it, so the hook never writes into a field that is gone.
CEdit_KeyAction* g_pKeyActionField = nullptr;
// Alt as the hook itself has seen it go down and up.
bool g_bHookAltHeld = false;

bool IsAltKey(DWORD vk) { return vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU; }

// For an Alt+Tab key-down the hook returns 1, which stops the event from reaching the rest of the
// hook chain and the target window. That is why the system does not switch windows.
LRESULT CALLBACK KeyActionHookProc(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION) {
        const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp);
        const bool down = wp == WM_KEYDOWN || wp == WM_SYSKEYDOWN;
        // The hook's own view of Alt: set by a key-down of any Alt key and cleared by its key-up.
        if (IsAltKey(event->vkCode)) g_bHookAltHeld = down;
        // The hook's own flag and the asynchronous key state both count, so an Alt held before the
        // hook existed is still seen.
        const bool altHeld = g_bHookAltHeld || (::GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
        if (g_pKeyActionField &&
            keys::IsAltTab(down, event->vkCode, (event->flags & LLKHF_ALTDOWN) != 0, altHeld)) {
            g_pKeyActionField->CaptureAltTab();
            return 1;
        }
    }
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace

CEdit_KeyAction::~CEdit_KeyAction() {
    if (g_pKeyActionField == this) g_pKeyActionField = nullptr;
}

void CEdit_KeyAction::InitLook() {
    // The font is applied only when creation succeeded; otherwise the field keeps its default
    // font.
    m_font.Reset(::CreateFontW(30, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_STRING_PRECIS,
                               CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Verdana"));
    if (m_font) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), TRUE);
}

void CEdit_KeyAction::Load(int control, int shift, int alt, const std::wstring& text) {
    m_capture.Load(control, shift, alt, text);
    SetWindowText(text.c_str());
}

BOOL CEdit_KeyAction::PreTranslateMessage(MSG* msg) {
    // Only messages addressed to this field are looked at; all others go on untouched.
    if (msg->hwnd != m_hWnd) return FALSE;
    switch (msg->message) {
    // A plain key-down is recorded and still passed on to the edit control (FALSE).
    case WM_KEYDOWN:
        OnKey(msg->wParam, msg->lParam);
        return FALSE;
    case WM_SYSKEYDOWN:
        // Consumed: Alt combinations neither close the dialog nor open menus.
        OnKey(msg->wParam, msg->lParam);
        return TRUE;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Key-ups of both kinds clear the matching "down" flag in the capture.
        m_capture.OnKeyUp(msg->wParam);
        return FALSE;
    default:
        return FALSE;
    }
}

void CEdit_KeyAction::OnKey(WPARAM keyCode, LPARAM keyData) {
    m_szKeyName[0] = L'\0';
    // Control, Shift and Alt get no name; with an empty name, OnKeyDown only sets their "down"
    // flag. If the system has no name for a key, the name stays empty and KeyCapture uses its
    // non-standard name.
    if (keyCode != VK_CONTROL && keyCode != VK_SHIFT && keyCode != VK_MENU) {
        if (::GetKeyNameTextW(static_cast<LONG>(keyData), m_szKeyName, 255) <= 0) m_szKeyName[0] = L'\0';
    }
    // The field's text changes only when a non-modifier key was captured.
    if (m_capture.OnKeyDown(keyCode, m_szKeyName)) SetWindowText(m_capture.KeyText().c_str());
}

void CEdit_KeyAction::CaptureAltTab() {
    m_capture.CaptureAltTab();
    SetWindowText(m_capture.KeyText().c_str());
}

LRESULT CEdit_KeyAction::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SETFOCUS: {
        // The default handling runs first, then the hook is installed.
        const LRESULT result = Default(msg, wp, lp);
        OnSetFocus();
        return result;
    }
    case WM_KILLFOCUS:
        OnKillFocus();
        return Default(msg, wp, lp);
    // Also removed on WM_DESTROY, so the hook does not outlive the field whatever the order of
    // focus loss and destruction.
    case WM_DESTROY:
        OnKillFocus();
        return Default(msg, wp, lp);
    default:
        return Default(msg, wp, lp);
    }
}

void CEdit_KeyAction::OnSetFocus() {
    // Alt pressed before the focus arrived was never seen by the hook, so its flag is
    // resynchronised from the key state.
    g_bHookAltHeld = (::GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
    // Installed only once: a second focus gain while the hook exists adds no second hook.
    if (!g_hKeyActionHook)
        g_hKeyActionHook.Reset(::SetWindowsHookExW(WH_KEYBOARD_LL, KeyActionHookProc, AfxGetInstanceHandle(), 0));
}

void CEdit_KeyAction::OnKillFocus() { g_hKeyActionHook.Reset(); }

CEditKeyActionDlg::CEditKeyActionDlg(HWND parent) : CDialog(IDD_EDIT_KEY_ACTION), m_hParent(parent) {}

CEditKeyActionDlg::~CEditKeyActionDlg() {
    if (g_pKeyActionField == &m_editKey) g_pKeyActionField = nullptr;
}

void CEditKeyActionDlg::SetKeyIndex(int k) {
    // An index outside 0..kKeyActionCount-1 is ignored; the members and m_nKeyIndex keep their
    // values.
    if (k < 0 || k >= kKeyActionCount) return;
    const KeyActionRecord& record = g_Settings.KeyActions[static_cast<size_t>(k)];
    VirtualKey = record.VirtualKey;
    bControl = record.bControl;
    bAlt = record.bAlt;
    bShift = record.bShift;
    bKeyRepeat = record.bKeyRepeat;
    RepeatInterval = record.RepeatInterval;
    KeyText = record.KeyText;
    m_nKeyIndex = k;
}

void CEditKeyActionDlg::StoreTo(KeyActionRecord& record) const {
    record.VirtualKey = VirtualKey;
    record.bControl = bControl;
    record.bAlt = bAlt;
    record.bShift = bShift;
    record.bKeyRepeat = bKeyRepeat;
    record.RepeatInterval = RepeatInterval;
    record.KeyText = KeyText;
}

BOOL CEditKeyActionDlg::OnInitDialog() {
    wchar_t title[512];
    // The title ends with a letter counted from 'A': k = 0 gives 'A', and k = 2 gives 'C'.
    std::swprintf(title, 512, L"%ls %ls: %lc", GetText(11).c_str(), GetText(40).c_str(),
                  static_cast<wint_t>(L'A' + m_nKeyIndex));
    SetWindowText(title);
    SetDlgItemText(kIdPrompt, GetText(1013) + L":");
    SetDlgItemText(kIdRepeat, GetText(1014));

    // Only a subclassed field is registered for the hook and restyled. Load runs either way.
    if (m_editKey.SubclassDlgItem(kIdKeyField, this)) {
        g_pKeyActionField = &m_editKey;
        m_editKey.InitLook();
    }
    m_editKey.Load(bControl, bShift, bAlt, KeyText);

    m_btnRepeat.SubclassDlgItem(kIdRepeat, this);
    m_editInterval.SubclassDlgItem(kIdInterval, this);
    m_btnRepeat.SetCheck(bKeyRepeat ? BST_CHECKED : BST_UNCHECKED);
    wchar_t interval[16];
    std::swprintf(interval, 16, L"%d", RepeatInterval);
    m_editInterval.SetWindowText(interval);
    // The interval field and its label start enabled or disabled to match the loaded checkbox.
    EnableInterval();
    return TRUE;
}

bool CEditKeyActionDlg::OnCommand(UINT code, UINT id, HWND control) {
    switch (id) {
    case IDOK:
    case IDCANCEL:
        // Enter, Esc and the close box: keys to capture, not ways out.
        return true;
    // The dialog's own buttons act only on BN_CLICKED. Their other notifications are still
    // swallowed.
    case kIdOk:
        if (code == BN_CLICKED) OnOkButton();
        return true;
    case kIdCancel:
        if (code == BN_CLICKED) EndDialog(IDCANCEL);
        return true;
    case kIdRepeat:
        if (code == BN_CLICKED) EnableInterval();
        return true;
    default:
        return CDialog::OnCommand(code, id, control);
    }
}

BOOL CEditKeyActionDlg::DestroyWindow() {
    // Cleared before the window goes, so a hook event during destruction finds no field.
    if (g_pKeyActionField == &m_editKey) g_pKeyActionField = nullptr;
    return CDialog::DestroyWindow();
}

void CEditKeyActionDlg::OnOkButton() {
    const keys::KeyCapture& capture = m_editKey.Capture();
    // The key, its flags and its text change only if a key was captured since Load. Otherwise the
    // record's values stay as they were.
    if (capture.Captured()) {
        VirtualKey = capture.Key().virtualKey;
        bControl = capture.Key().control;
        bAlt = capture.Key().alt;
        bShift = capture.Key().shift;
        KeyText = m_editKey.GetWindowText();
    }
    bKeyRepeat = m_btnRepeat.GetCheck() == BST_CHECKED ? 1 : 0;
    // For example, "50" becomes 100, "7000" becomes 5000, and "750" stays 750.
    RepeatInterval = keys::ClampRepeatInterval(m_editInterval.GetWindowText());
    EndDialog(IDOK);
}

void CEditKeyActionDlg::EnableInterval() {
    const BOOL on = m_btnRepeat.GetCheck() == BST_CHECKED;
    ::EnableWindow(GetDlgItem(kIdInterval), on);
    ::EnableWindow(GetDlgItem(kIdIntervalLabel), on);
}
