#include "engine/ClickControl.h"

#include <mmsystem.h>

#include "base/AppState.h"
#include "engine/AutoClickPreView.h"
#include "base/Protocol.h"
#include "framework/Handles.h"
#include "resource.h"

SystemCursorCalls g_SystemCursorCalls;
CClickControl g_ClickControl;

namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr UINT_PTR kDwellTimer = 2;
constexpr UINT_PTR kKeyTimer = 3;

// Every standard pointer shape shows the drag cursor while a drag holds
// the button.
constexpr DWORD kReplacedCursors[] = {
    32650,  // OCR_APPSTARTING
    32512,  // OCR_NORMAL
    32515,  // OCR_CROSS
    32649,  // OCR_HAND
    32651,  // help
    32513,  // OCR_IBEAM
    32648,  // OCR_NO
    32640,  // OCR_SIZE
    32646,  // OCR_SIZEALL
    32643,  // OCR_SIZENESW
    32645,  // OCR_SIZENS
    32642,  // OCR_SIZENWSE
    32644,  // OCR_SIZEWE
    32516,  // OCR_UP
    32514,  // OCR_WAIT
};

// Whether the handle is a cursor that exists. GetIconInfo hands out
// copies of the cursor's bitmaps, which go again at once.
bool IsLiveCursor(HCURSOR cursor) {
    ICONINFO info{};
    if (!::GetIconInfo(cursor, &info)) return false;
    const UniqueBitmap mask(info.hbmMask);
    const UniqueBitmap colour(info.hbmColor);
    return true;
}

bool KeyDown(int vk) { return (::GetAsyncKeyState(vk) & 0x8000) != 0; }

}  // namespace

unsigned GetMouseButtonState() {
    unsigned state = 0;
    if (KeyDown(VK_LBUTTON)) state |= ButtonStateBits::Left;
    if (KeyDown(VK_MBUTTON)) state |= ButtonStateBits::Middle;
    if (KeyDown(VK_RBUTTON)) state |= ButtonStateBits::Right;
    if (g_SwitchInput.load(std::memory_order_relaxed) != 0) state |= ButtonStateBits::Switch;
    return state;
}

CClickControl::CClickControl() : CDialog(IDD_ENGINE), DwellEngine(static_cast<DwellPlatform&>(*this)) {}

BOOL CClickControl::OnInitDialog() {
    CDialog::OnInitDialog();
    g_AutoClickPreView.Create(IDD_PROGRESS, nullptr);
    SetTimer(kPollTimer, 10);
    ResetRestPoint();
    // An earlier run that ended during a drag may have left the drag cursor
    // on every pointer shape.
    RestoreSystemCursors();
    return TRUE;
}

void CClickControl::SetWindows(HWND mainWindow, HWND menuWindow) {
    m_hMainWnd = mainWindow;
    m_hMenuWnd = menuWindow;
}

BOOL CClickControl::DestroyWindow() {
    ReleaseDragOnExit();
    g_AutoClickPreView.DestroyWindow();
    return CDialog::DestroyWindow();
}

void CClickControl::OnTimer(UINT_PTR id) {
    switch (id) {
    case kPollTimer: OnPollTick(); break;
    case kDwellTimer: OnDwellElapsed(); break;
    case kKeyTimer: OnKeyRepeatTick(); break;
    default: break;
    }
    CDialog::OnTimer(id);
}

bool CClickControl::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == protocol::kMsgPerformAction) {
        PerformClickAction(static_cast<int>(wp));
        result = 1;
        return true;
    }
    return CDialog::OnMessage(msg, wp, lp, result);
}

Point CClickControl::CursorPos() {
    POINT p{};
    ::GetCursorPos(&p);
    return Point{p.x, p.y};
}

void CClickControl::SetCursorPos(Point p) { ::SetCursorPos(p.x, p.y); }

unsigned CClickControl::MouseButtonState() { return GetMouseButtonState(); }

bool CClickControl::ButtonsSwapped() { return ::GetSystemMetrics(SM_SWAPBUTTON) != 0; }

bool CClickControl::MainWindowVisible() { return m_hMainWnd && ::IsWindowVisible(m_hMainWnd); }

bool CClickControl::InjectMouse(uint32_t flags) {
    // No coordinates and no move flag: the event lands where the pointer is.
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return ::SendInput(1, &input, sizeof(input)) != 0;
}

void CClickControl::KeyEvent(uint8_t vk, bool up) { ::keybd_event(vk, 0, up ? KEYEVENTF_KEYUP : 0, 0); }

void CClickControl::Sleep(unsigned ms) { ::Sleep(ms); }

void CClickControl::PlayWave(bool clickSound) {
    // winmm.dll is loaded at the first sound, not at every start, and stays
    // loaded for the life of the process: a sound may still be playing on
    // its own thread when the program ends.
    using PlaySoundFn = BOOL(WINAPI*)(LPCWSTR, HMODULE, DWORD);
    static const auto playSound = [] {
        HMODULE winmm = ::LoadLibraryExW(L"winmm.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return winmm ? reinterpret_cast<PlaySoundFn>(reinterpret_cast<void*>(::GetProcAddress(winmm, "PlaySoundW")))
                     : nullptr;
    }();
    if (playSound) playSound(clickSound ? L"Click" : L"Click2", AfxGetInstanceHandle(), SND_RESOURCE | SND_ASYNC);
}

void CClickControl::StartDwellTimer(unsigned ms) { SetTimer(kDwellTimer, ms); }
void CClickControl::KillDwellTimer() { KillTimer(kDwellTimer); }
void CClickControl::StartKeyTimer(unsigned ms) { SetTimer(kKeyTimer, ms); }
void CClickControl::KillKeyTimer() { KillTimer(kKeyTimer); }

void CClickControl::PostClickActionToMain(int code) {
    if (m_hMainWnd) ::PostMessageW(m_hMainWnd, protocol::kMsgSetClickAction, static_cast<WPARAM>(code), 0);
}

void CClickControl::PostDragStateToMenu() {
    if (m_hMenuWnd) ::PostMessageW(m_hMenuWnd, protocol::kMsgDragStateChanged, 0, 0);
}

bool CClickControl::PostClickToMenuButton(Point screen) {
    if (!m_hMenuWnd) return false;
    POINT p{screen.x, screen.y};
    HWND under = ::WindowFromPoint(p);
    if (!under || ::GetParent(under) != m_hMenuWnd) return false;
    ::ScreenToClient(under, &p);
    const LPARAM at = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    ::PostMessageW(under, WM_LBUTTONDOWN, 0, at);
    ::PostMessageW(under, WM_LBUTTONUP, 0, at);
    return true;
}

void CClickControl::SetDragCursors() {
    UniqueIcon drag(static_cast<HICON>(
        ::LoadImageW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDC_DRAG_CURSOR), IMAGE_CURSOR, 32, 32, 0)));
    if (!drag) return;
    // SetSystemCursor takes ownership of the cursor it is given, so each
    // shape gets its own copy. A copy that is still alive after a call that
    // reported success was not taken (Wine's SetSystemCursor changes
    // nothing) and stays ours to destroy, or every drag would leave them
    // behind.
    for (DWORD id : kReplacedCursors) {
        HCURSOR copy = ::CopyIcon(drag.Get());
        if (!copy) continue;
        if (!g_SystemCursorCalls.setSystemCursor(copy, id) || IsLiveCursor(copy)) ::DestroyIcon(copy);
    }
}

void CClickControl::RestoreSystemCursors() {
    // Reloads the user's cursor scheme.
    g_SystemCursorCalls.systemParametersInfo(SPI_SETCURSORS, 0, nullptr, 0);
}

void CClickControl::StartProgress(int dwellMs) { g_AutoClickPreView.StartProgress(dwellMs); }
void CClickControl::CancelProgress() { g_AutoClickPreView.CancelProgress(); }
void CClickControl::CompleteProgress() { g_AutoClickPreView.CompleteProgress(); }
