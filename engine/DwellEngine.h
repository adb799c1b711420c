// The dwell-click engine without a window: pointer sampling, dwell timing,
// click injection, the drag state, key actions and the after-action rules.
// Everything the engine does to the system goes through DwellPlatform, which
// the engine window implements with Win32 calls and the host tests with a
// recording fake driven by simulated time.
#pragma once

#include <cstdint>

#include "base/Geometry.h"
#include "engine/ClickActions.h"

struct KeyActionRecord;

class DwellPlatform {
public:
    virtual ~DwellPlatform() = default;

    // Pointer and buttons.
    virtual Point CursorPos() = 0;
    virtual void SetCursorPos(Point p) = 0;
    virtual unsigned MouseButtonState() = 0;   // GetMouseButtonState bits
    virtual bool ButtonsSwapped() = 0;         // SM_SWAPBUTTON
    virtual bool MainWindowVisible() = 0;

    // One SendInput of one mouse event with only these flags; true when
    // the event was inserted.
    virtual bool InjectMouse(uint32_t flags) = 0;
    // keybd_event with scan code 0 and no extended flag.
    virtual void KeyEvent(uint8_t vk, bool up) = 0;
    // Blocks the user-interface thread.
    virtual void Sleep(unsigned ms) = 0;
    // "Click" when clickSound, else "Click2"; asynchronous.
    virtual void PlayWave(bool clickSound) = 0;

    // Timer 2 (one dwell) and timer 3 (key repetition) of the engine.
    virtual void StartDwellTimer(unsigned ms) = 0;
    virtual void KillDwellTimer() = 0;
    virtual void StartKeyTimer(unsigned ms) = 0;
    virtual void KillKeyTimer() = 0;

    // Posted messages: the click-action message (code) to the main window,
    // the drag-state message to the menu window (base/Protocol.h).
    virtual void PostClickActionToMain(int code) = 0;
    virtual void PostDragStateToMenu() = 0;
    // When the window under the screen point is a button of the menu, posts
    // it a left press and release at that point and returns true.
    virtual bool PostClickToMenuButton(Point screen) = 0;

    // Drag cursors on every standard system cursor, and the user's scheme
    // back.
    virtual void SetDragCursors() = 0;
    virtual void RestoreSystemCursors() = 0;

    // The progress bar beside the pointer.
    virtual void StartProgress(int dwellMs) = 0;
    virtual void CancelProgress() = 0;
    virtual void CompleteProgress() = 0;
};

// Whether a dwell may start with the pointer at this point: never in the
// no-autoclick variants or when only the switch box clicks; over the
// program's own window it depends on which window that is; elsewhere only
// while a click action is selected.
bool CanStartDwell(Point pointer, bool mainWindowVisible);

class DwellEngine {
public:
    explicit DwellEngine(DwellPlatform& platform) : m_platform(platform) {}
    DwellEngine(const DwellEngine&) = delete;
    DwellEngine& operator=(const DwellEngine&) = delete;

    // Rest point := the pointer, as when the engine window is created.
    void ResetRestPoint();

    void OnPollTick();        // timer 1, every 10 ms
    void OnDwellElapsed();    // timer 2
    void OnKeyRepeatTick();   // timer 3

    void PerformClickAction(int code);
    void StopDwell();
    void StartKeyAction(int k);   // k = 0..4 for key actions A..E
    void StopKeyRepeat();

    // Shut-down: let go of a button a drag still holds and give the user
    // the normal cursors back.
    void ReleaseDragOnExit();

    // Whether the pointer is still inside the square around the rest point;
    // a pointer outside it becomes the new rest point.
    bool IsInTolerance();
    bool IsInTolerance(Point pointer);

    int m_nDragState = DragIdle;
    Point m_ptRest{};
    bool m_nDwellTimer = false;     // the dwell timer is running
    bool m_bMoved = false;
    const KeyActionRecord* m_pKeyAction = nullptr;
    bool m_bModifiersHeld = false;

private:
    void SendMouseInput(uint32_t flags);
    void PressKeyAction(bool keepModifiers);
    void ReleaseModifiers(const KeyActionRecord& key);
    void ApplyAfterActionRules(int code);
    void NotifyDragState();
    void PlayClickSound();
    void CancelRunningDwell();

    DwellPlatform& m_platform;
};
