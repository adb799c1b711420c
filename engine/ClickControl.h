// The engine window: a hidden dialog that owns the engine's timers and
// carries out the dwell logic with real Win32 calls.
#pragma once

#include "engine/DwellEngine.h"
#include "framework/Dialog.h"

// The system calls that replace and restore the system cursors. Wine
// accepts them but changes nothing on screen, so tests swap in recorders
// to see which cursors a drag replaces.
struct SystemCursorCalls {
    BOOL(WINAPI* setSystemCursor)(HCURSOR cursor, DWORD id) = ::SetSystemCursor;
    BOOL(WINAPI* systemParametersInfo)(UINT action, UINT param, PVOID value, UINT winIni) =
        ::SystemParametersInfoW;
};
extern SystemCursorCalls g_SystemCursorCalls;

// Bit mask of the held mouse buttons (left 1, middle 2, right 4) and of a
// pressed switch of the switch box (8).
unsigned GetMouseButtonState();

class CClickControl : public CDialog, private DwellPlatform, public DwellEngine {
public:
    CClickControl();
    ~CClickControl() override = default;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void OnTimer(UINT_PTR id) override;

    // The windows the engine talks to: the main window (its visibility, the
    // click-action message) and the menu (drag state, clicks on its
    // buttons). Either may be null, the menu before it exists and after it
    // is gone.
    void SetWindows(HWND mainWindow, HWND menuWindow);

protected:
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    // DwellPlatform
    Point CursorPos() override;
    void SetCursorPos(Point p) override;
    unsigned MouseButtonState() override;
    bool ButtonsSwapped() override;
    bool MainWindowVisible() override;
    bool InjectMouse(uint32_t flags) override;
    void KeyEvent(uint8_t vk, bool up) override;
    void Sleep(unsigned ms) override;
    void PlayWave(bool clickSound) override;
    void StartDwellTimer(unsigned ms) override;
    void KillDwellTimer() override;
    void StartKeyTimer(unsigned ms) override;
    void KillKeyTimer() override;
    void PostClickActionToMain(int code) override;
    void PostDragStateToMenu() override;
    bool PostClickToMenuButton(Point screen) override;
    void SetDragCursors() override;
    void RestoreSystemCursors() override;
    void StartProgress(int dwellMs) override;
    void CancelProgress() override;
    void CompleteProgress() override;

    HWND m_hMainWnd = nullptr;
    HWND m_hMenuWnd = nullptr;
};

extern CClickControl g_ClickControl;
