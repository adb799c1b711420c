// A recording stand-in for the engine window, driven by simulated time:
// every system call the engine makes lands in a readable log, timers are
// due times on a simulated clock, Sleep advances that clock, and the mouse
// buttons follow the events the engine injects, as GetAsyncKeyState would.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "base/AppState.h"
#include "engine/DwellEngine.h"
#include "settings/Settings.h"

namespace testing_support {

inline std::string Hex4(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(v));
    return buf;
}

inline std::string PointText(Point p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

class FakeDwellPlatform : public DwellPlatform {
public:
    struct Injection {
        uint64_t atMs;
        uint32_t flags;
    };

    // What the system reports.
    Point cursor{};
    unsigned buttons = 0;            // GetMouseButtonState bits
    bool swapped = false;
    bool mainVisible = true;
    bool menuButtonUnderPointer = false;
    std::deque<bool> injectResults;  // consumed one per attempt; empty: success

    // Simulated clock and the engine's timers 2 and 3 (periodic, as window
    // timers are).
    uint64_t now = 0;
    std::optional<uint64_t> dwellDue;
    unsigned dwellPeriod = 0;
    std::optional<uint64_t> keyDue;
    unsigned keyPeriod = 0;

    // What the engine did.
    std::vector<std::string> log;
    std::vector<Injection> injected;  // inserted events only
    std::vector<int> postedToMain;    // click-action codes posted to the main window, not yet handled

    Point CursorPos() override { return cursor; }
    void SetCursorPos(Point p) override
    {
        cursor = p;
        log.push_back("set cursor " + PointText(p));
    }
    unsigned MouseButtonState() override { return buttons; }
    bool ButtonsSwapped() override { return swapped; }
    bool MainWindowVisible() override { return mainVisible; }

    bool InjectMouse(uint32_t flags) override
    {
        bool ok = true;
        if (!injectResults.empty()) {
            ok = injectResults.front();
            injectResults.pop_front();
        }
        log.push_back("inject " + Hex4(flags) + (ok ? "" : " failed"));
        if (!ok)
            return false;
        injected.push_back({now, flags});
        TrackButton(flags, MouseFlags::LeftDown, MouseFlags::LeftUp, ButtonStateBits::Left);
        TrackButton(flags, MouseFlags::RightDown, MouseFlags::RightUp, ButtonStateBits::Right);
        TrackButton(flags, MouseFlags::MiddleDown, MouseFlags::MiddleUp, ButtonStateBits::Middle);
        return true;
    }
    void KeyEvent(uint8_t vk, bool up) override
    {
        log.push_back("key " + Hex4(vk) + (up ? " up" : " down"));
    }
    void Sleep(unsigned ms) override
    {
        log.push_back("sleep " + std::to_string(ms));
        now += ms;
    }
    void PlayWave(bool clickSound) override
    {
        log.push_back(clickSound ? "sound Click" : "sound Click2");
    }

    void StartDwellTimer(unsigned ms) override
    {
        log.push_back("dwell timer " + std::to_string(ms));
        dwellPeriod = ms;
        dwellDue = now + ms;
    }
    void KillDwellTimer() override
    {
        log.push_back("kill dwell timer");
        dwellDue.reset();
    }
    void StartKeyTimer(unsigned ms) override
    {
        log.push_back("key timer " + std::to_string(ms));
        keyPeriod = ms;
        keyDue = now + ms;
    }
    void KillKeyTimer() override
    {
        log.push_back("kill key timer");
        keyDue.reset();
    }

    void PostClickActionToMain(int code) override
    {
        log.push_back("post main " + std::to_string(code));
        postedToMain.push_back(code);
    }
    void PostDragStateToMenu() override { log.push_back("post menu drag state"); }
    bool PostClickToMenuButton(Point screen) override
    {
        if (!menuButtonUnderPointer)
            return false;
        log.push_back("post menu button click " + PointText(screen));
        return true;
    }

    void SetDragCursors() override { log.push_back("drag cursors"); }
    void RestoreSystemCursors() override { log.push_back("restore cursors"); }

    void StartProgress(int dwellMs) override
    {
        log.push_back("progress start " + std::to_string(dwellMs));
    }
    void CancelProgress() override { log.push_back("progress cancel"); }
    void CompleteProgress() override { log.push_back("progress complete"); }

    // The log so far, emptied.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

private:
    void TrackButton(uint32_t flags, uint32_t down, uint32_t up, unsigned bit)
    {
        if (flags & down)
            buttons |= bit;
        if (flags & up)
            buttons &= ~bit;
    }
};

// The log without the entries that name one of `noise`.
inline std::vector<std::string> Without(const std::vector<std::string>& log,
                                        std::initializer_list<const char*> noise)
{
    std::vector<std::string> out;
    for (const std::string& entry : log) {
        bool skip = false;
        for (const char* n : noise)
            skip = skip || entry == n;
        if (!skip)
            out.push_back(entry);
    }
    return out;
}

// The engine with its fake window and the message loop of the user-interface
// thread in simulated time: timer 1 every 10 ms, timers 2 and 3 when due, and
// the main window handling the click-action message by making the code current.
class EngineSim {
public:
    FakeDwellPlatform fake;
    DwellEngine engine{fake};

    void Run(unsigned ms)
    {
        const uint64_t until = fake.now + ms;
        for (;;) {
            // Timers due during a blocking Sleep are handled afterwards.
            uint64_t next = nextPoll_;
            int which = 1;
            if (fake.dwellDue && *fake.dwellDue < next) {
                next = *fake.dwellDue;
                which = 2;
            }
            if (fake.keyDue && *fake.keyDue < next) {
                next = *fake.keyDue;
                which = 3;
            }
            if (next > until)
                break;
            if (next > fake.now)
                fake.now = next;
            switch (which) {
            case 1:
                // Like WM_TIMER, ticks missed during a Sleep come as one.
                while (nextPoll_ <= fake.now)
                    nextPoll_ += 10;
                engine.OnPollTick();
                break;
            case 2:
                fake.dwellDue = fake.now + fake.dwellPeriod;
                engine.OnDwellElapsed();
                break;
            default:
                fake.keyDue = fake.now + fake.keyPeriod;
                engine.OnKeyRepeatTick();
                break;
            }
            for (int code : fake.postedToMain)
                g_ClickAction = code;
            fake.postedToMain.clear();
        }
        if (fake.now < until)
            fake.now = until;
    }

    // Times of the inserted events with these flags.
    std::vector<uint64_t> TimesOf(uint32_t flags) const
    {
        std::vector<uint64_t> out;
        for (const auto& i : fake.injected)
            if (i.flags == flags)
                out.push_back(i.atMs);
        return out;
    }

private:
    uint64_t nextPoll_ = 10;
};

// Every program-wide global and the settings record as at program start,
// with the settings loaded (defaults, a menu shown) and start-up finished.
inline void ResetProgramState()
{
    g_ClickAction = ClickActionNone;
    g_PrevClickAction = ClickActionNone;
    g_MenuArea = {};
    g_bStartupPending = false;
    g_bNoAutoClick = false;
    g_bCompanionVariant = false;
    g_bQuillonVariant = false;
    g_SetupOpen = false;
    g_DwellInSetup = false;
    g_OnlySwitchBox = false;
    g_MsgBoxOpen = false;
    g_CurrentZoom = 5;
    g_Settings = SettingsRecord{};
    g_Settings.ComputeEffectiveViewMode(false);
}

}  // namespace testing_support
