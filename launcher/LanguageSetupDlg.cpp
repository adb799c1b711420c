/*
 * Setup launcher dialog. On init it reads its configuration from a private profile file located by
 * the current directory, choosing values by the user's default language. On success it shows the
 * title and arms a zero-delay timer. The timer hides the dialog, opens the configured target
 * through the shell, reports a failed start and ends the dialog. A solid background brush colours
 * the dialog and its static texts, and the icon is drawn when the dialog is minimised.
 */
#include "launcher/LanguageSetupDlg.h"

#include <shellapi.h>

#include "launcher/LauncherConfig.h"
#include "launcher/resource.h"

namespace {

constexpr DWORD kProfileValueSize = 256;

std::wstring CurrentDirectory() {
    // The first call returns the size including the terminator, and the second returns the length
    // without it. For example, needed 12 gives got 11, and the string is cut to 11. A failed or
    // changed call (got not below needed) yields an empty string.
    DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
    std::wstring dir(needed, L'\0');
    DWORD got = ::GetCurrentDirectoryW(needed, dir.data());
    dir.resize(got < needed ? got : 0);
    return dir;
}

}  // namespace

CLanguageSetupDlg::CLanguageSetupDlg() : CDialog(IDD_LANGUAGESETUP_DIALOG) {}

CLanguageSetupDlg::~CLanguageSetupDlg() {
    if (m_hbrBackground) ::DeleteObject(m_hbrBackground);
}

BOOL CLanguageSetupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_hIcon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // Used by OnMessage for the colour messages and deleted in the destructor.
    m_hbrBackground = ::CreateSolidBrush(m_crBackground);

    m_strConfigPath = launcher::ConfigPath(CurrentDirectory());
    const std::wstring path = m_strConfigPath;
    // Reads one value with an empty default. Values longer than 255 characters are cut to fit the
    // buffer.
    auto read = [&path](std::wstring_view section, std::wstring_view key) {
        const std::wstring sectionName(section), keyName(key);
        wchar_t value[kProfileValueSize] = {};
        ::GetPrivateProfileStringW(sectionName.c_str(), keyName.c_str(), L"", value, kProfileValueSize,
                                   path.c_str());
        return std::wstring(value);
    };
    std::optional<launcher::LauncherConfig> config = launcher::ReadLauncherConfig(read, ::GetUserDefaultLangID());
    // Without a configuration the dialog shows its errors and ends with -1.
    if (!config) {
        FailOnConfiguration();
        return TRUE;
    }
    m_strName = config->name;
    m_strDir = config->dir;
    m_strVersion = config->version;
    m_strTarget = config->target;

    ::SetDlgItemTextW(m_hWnd, IDC_SETUP_TITLE, launcher::WindowText(m_strName).c_str());
    // A zero-delay timer runs the launch from the message loop after OnInitDialog has returned.
    SetTimer(kStartTimer, 0);
    return TRUE;
}

void CLanguageSetupDlg::FailOnConfiguration() {
    ShowMessage(L"Could not read " + m_strConfigPath);
    ShowMessage(L"Error in " + m_strConfigPath);
    EndDialog(-1);
}

void CLanguageSetupDlg::ShowMessage(const std::wstring& text) {
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION, m_hWnd);
}

void CLanguageSetupDlg::OnTimer(UINT_PTR id) {
    if (id != kStartTimer) return;
    // Killed first so that the launch runs only once.
    KillTimer(kStartTimer);
    ShowWindow(SW_HIDE);

    // The shell's own error box is turned off: the failure is reported
    // below, once, with the path as the configuration gave it.
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.hwnd = ::GetActiveWindow();
    info.lpVerb = L"open";
    info.lpFile = m_strTarget.c_str();
    info.nShow = SW_SHOWNORMAL;
    const BOOL started = ::ShellExecuteExW(&info);
    // An hInstApp of 32 or less means the shell could not open the file.
    if (!started || reinterpret_cast<INT_PTR>(info.hInstApp) <= 32)
        ShowMessage(L"'" + m_strTarget + L"' konnte nicht gestartet werden!");
    // The dialog ends with 0 whether or not the target started.
    EndDialog(0);
}

HBRUSH CLanguageSetupDlg::OnCtlColor(HDC dc, UINT ctlColorMessage) {
    if (ctlColorMessage == WM_CTLCOLORSTATIC) {
        ::SetBkColor(dc, m_crBackground);
        ::SetTextColor(dc, m_crText);
    }
    // The same brush serves the dialog background and the static controls.
    return m_hbrBackground;
}

void CLanguageSetupDlg::OnPaintIconic() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT rc;
    GetClientRect(&rc);
    // Centres the icon: a client area 100 wide with a 32-wide icon gives (100 - 32 + 1) / 2 = 34.
    const int x = (rc.right - rc.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (rc.bottom - rc.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    ::DrawIcon(dc, x, y, m_hIcon);
    ::EndPaint(m_hWnd, &ps);
}

bool CLanguageSetupDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        // Without a brush the default colours are used.
        if (!m_hbrBackground) return false;
        result = reinterpret_cast<LRESULT>(OnCtlColor(reinterpret_cast<HDC>(wp), msg));
        return true;
    case WM_PAINT:
        // Only the minimised dialog is painted here; otherwise the default painting runs.
        if (!::IsIconic(m_hWnd)) return false;
        OnPaintIconic();
        result = 0;
        return true;
    case WM_QUERYDRAGICON:
        result = reinterpret_cast<LRESULT>(m_hIcon);
        return true;
    default:
        return CDialog::OnMessage(msg, wp, lp, result);
    }
}
