#include "engine/DwellEngine.h"

#include "base/AppState.h"
#include "settings/Settings.h"

namespace {

// Pause between the two clicks of a double click, and before the one retry
// of an event that SendInput did not insert.
constexpr unsigned kDoubleClickPauseMs = 100;
constexpr unsigned kInjectRetryPauseMs = 100;

// Sends one mouse event, with one retry when it was not inserted; true when
// an attempt succeeded.
bool InjectWithRetry(DwellPlatform& platform, uint32_t flags)
{
    const uint32_t sent = SwapMouseFlags(flags, platform.ButtonsSwapped());
    if (platform.InjectMouse(sent))
        return true;
    platform.Sleep(kInjectRetryPauseMs);
    return platform.InjectMouse(sent);
}

}  // namespace

bool CanStartDwell(Point pointer, bool mainWindowVisible)
{
    if (g_bNoAutoClick || g_OnlySwitchBox)
        return false;
    if (g_MenuArea.Contains(pointer)) {
        // Over the program's own window: while clicking is paused the user
        // must still be able to pick an action on the visible menu.
        if (g_SetupOpen)
            return g_DwellInSetup;
        if (g_MsgBoxOpen)
            return g_ClickAction != ClickActionNone;
        if (mainWindowVisible)
            return true;
        return g_ClickAction != ClickActionNone;
    }
    return g_ClickAction != ClickActionNone;
}

void DwellEngine::ResetRestPoint()
{
    m_ptRest = m_platform.CursorPos();
}

void DwellEngine::OnPollTick()
{
    if (g_bStartupPending)
        return;

    // The held button was let go by the user or by another program.
    if (m_nDragState == DragHolding && m_platform.MouseButtonState() == 0) {
        m_nDragState = DragIdle;
        NotifyDragState();
        if (m_nDwellTimer)
            CancelRunningDwell();
    }

    const Point pointer = m_platform.CursorPos();
    const bool inArea = g_MenuArea.Contains(pointer);
    // Continuous clicking never applies over the program's own window.
    const bool repeatHere = g_Settings.bRepeatClick != 0 && !inArea;

    // The same sample as above: every GetCursorPos is a round trip to the
    // window system, a hundred times a second.
    const bool inBox = IsInTolerance(pointer);
    if (!inBox && !(repeatHere && g_Settings.WaitRepeatClick == 0)) {
        m_platform.KillDwellTimer();
        m_platform.CancelProgress();
        m_nDwellTimer = false;
        m_bMoved = true;
        return;
    }

    if (!m_nDwellTimer && (m_bMoved || repeatHere) &&
        CanStartDwell(pointer, m_platform.MainWindowVisible())) {
        m_platform.StartDwellTimer(static_cast<unsigned>(g_Settings.AutoClickTime));
        m_nDwellTimer = true;
        m_platform.StartProgress(g_Settings.AutoClickTime);
    }
}

void DwellEngine::OnDwellElapsed()
{
    if (g_bStartupPending)
        return;
    // The dwell timer is used as a one-shot timer.
    m_platform.KillDwellTimer();
    m_nDwellTimer = false;
    m_bMoved = false;
    m_platform.CompleteProgress();
    PerformClickAction(g_ClickAction);
}

void DwellEngine::OnKeyRepeatTick()
{
    if (g_bStartupPending || m_pKeyAction == nullptr)
        return;
    PressKeyAction(m_pKeyAction->bKeyRepeat != 0);
}

bool DwellEngine::IsInTolerance()
{
    return IsInTolerance(m_platform.CursorPos());
}

bool DwellEngine::IsInTolerance(Point p)
{
    // Widened so that no tolerance or position can overflow the bounds.
    const int64_t r = g_Settings.CursorMoveRange;
    const int64_t x = p.x;
    const int64_t y = p.y;
    const int64_t rx = m_ptRest.x;
    const int64_t ry = m_ptRest.y;
    if (rx - r <= x && x <= rx + r && ry - r <= y && y <= ry + r)
        return true;
    // The square stays where the pointer came to rest until the pointer
    // leaves it; only then does it move along.
    m_ptRest = p;
    return false;
}

void DwellEngine::PerformClickAction(int code)
{
    Point pointer = m_platform.CursorPos();
    if (g_MenuArea.Contains(pointer)) {
        // Our own window: a held drag lets go first, then the button under
        // the pointer gets a posted click.
        if (m_nDragState == DragHolding) {
            SendMouseInput(MouseFlags::LeftUp);
            m_nDragState = DragIdle;
            NotifyDragState();
        }
        pointer = m_platform.CursorPos();
        if (m_platform.PostClickToMenuButton(pointer)) {
            PlayClickSound();
            return;
        }
        // Between the buttons, or on a control of the configuration sheet:
        // whatever the current action, a plain left click serves best.
        code = ClickActionLeft;
    }

    pointer = m_platform.CursorPos();
    switch (code) {
    case ClickActionLeft:
        SendMouseInput(MouseFlags::LeftClick);
        break;
    case ClickActionMiddle:
        SendMouseInput(MouseFlags::MiddleClick);
        break;
    case ClickActionRight:
        SendMouseInput(MouseFlags::RightClick);
        break;
    case ClickActionDouble:
        SendMouseInput(MouseFlags::LeftClick);
        m_platform.Sleep(kDoubleClickPauseMs);
        SendMouseInput(MouseFlags::LeftClick);
        break;
    case ClickActionDrag:
        m_platform.SetCursorPos(pointer);
        if (m_nDragState == DragIdle) {
            // The start of a drag never switches the current action.
            SendMouseInput(MouseFlags::LeftDown);
            m_nDragState = DragHolding;
            NotifyDragState();
        } else {
            SendMouseInput(MouseFlags::LeftUp);
            m_nDragState = DragIdle;
            ApplyAfterActionRules(code);
            NotifyDragState();
        }
        return;
    default:
        return;
    }
    ApplyAfterActionRules(code);
}

void DwellEngine::StopDwell()
{
    m_platform.KillDwellTimer();
    m_platform.CancelProgress();
    m_nDwellTimer = false;
    m_ptRest = m_platform.CursorPos();
    m_bMoved = false;
}

void DwellEngine::StartKeyAction(int k)
{
    if (k < 0 || k >= kKeyActionCount)
        return;
    m_platform.KillKeyTimer();
    // A repetition still running keeps its modifiers down; they belong to
    // the record that pressed them, so let go of them before switching.
    StopKeyRepeat();
    m_pKeyAction = &g_Settings.KeyActions[static_cast<size_t>(k)];
    const bool repeat = m_pKeyAction->bKeyRepeat != 0;
    PressKeyAction(repeat);
    if (repeat)
        m_platform.StartKeyTimer(static_cast<unsigned>(m_pKeyAction->RepeatInterval));
}

void DwellEngine::StopKeyRepeat()
{
    m_platform.KillKeyTimer();
    if (m_bModifiersHeld && m_pKeyAction != nullptr)
        ReleaseModifiers(*m_pKeyAction);
    m_bModifiersHeld = false;
}

void DwellEngine::ReleaseDragOnExit()
{
    StopKeyRepeat();
    if (m_nDragState == DragHolding) {
        // No sound and no message to the menu: the program is ending.
        InjectWithRetry(m_platform, MouseFlags::LeftUp);
        m_nDragState = DragIdle;
        m_platform.RestoreSystemCursors();
    }
}

void DwellEngine::SendMouseInput(uint32_t flags)
{
    if (InjectWithRetry(m_platform, flags))
        PlayClickSound();
}

void DwellEngine::PressKeyAction(bool keepModifiers)
{
    const KeyActionRecord& key = *m_pKeyAction;
    if (key.bAlt)
        m_platform.KeyEvent(ModifierKeys::Menu, false);
    if (key.bControl)
        m_platform.KeyEvent(ModifierKeys::Control, false);
    if (key.bShift)
        m_platform.KeyEvent(ModifierKeys::Shift, false);
    m_platform.KeyEvent(key.VirtualKey, false);
    if (g_Settings.KeyPressTime > 0)
        m_platform.Sleep(static_cast<unsigned>(g_Settings.KeyPressTime));
    m_platform.KeyEvent(key.VirtualKey, true);
    if (keepModifiers) {
        m_bModifiersHeld = true;
    } else {
        ReleaseModifiers(key);
        m_bModifiersHeld = false;
    }
    PlayClickSound();
}

void DwellEngine::ReleaseModifiers(const KeyActionRecord& key)
{
    if (key.bAlt)
        m_platform.KeyEvent(ModifierKeys::Menu, true);
    if (key.bControl)
        m_platform.KeyEvent(ModifierKeys::Control, true);
    if (key.bShift)
        m_platform.KeyEvent(ModifierKeys::Shift, true);
}

void DwellEngine::ApplyAfterActionRules(int code)
{
    // Without a menu on screen the user could not pick an action again.
    if (g_Settings.EffectiveViewMode == 0)
        return;
    if (g_SetupOpen)
        return;
    // Continuous clicking that ignores movement keeps its action.
    if (g_Settings.bRepeatClick && g_Settings.WaitRepeatClick == 0)
        return;
    if (g_Settings.bAll2Off)
        m_platform.PostClickActionToMain(ClickActionNone);
    else if (g_Settings.bAll2LClick || (g_Settings.bDbl2LClick && code == ClickActionDouble))
        m_platform.PostClickActionToMain(ClickActionLeft);
}

void DwellEngine::NotifyDragState()
{
    m_platform.PostDragStateToMenu();
    if (m_nDragState == DragHolding)
        m_platform.SetDragCursors();
    else
        m_platform.RestoreSystemCursors();
}

void DwellEngine::PlayClickSound()
{
    if (g_Settings.bClickBeep)
        m_platform.PlayWave(g_Settings.BeepClick != 0);
}

void DwellEngine::CancelRunningDwell()
{
    m_platform.KillDwellTimer();
    m_nDwellTimer = false;
    m_bMoved = false;
    m_platform.CancelProgress();
}
