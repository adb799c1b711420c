#include "switches/SwitchInput.h"

#include <atomic>

#include "base/Protocol.h"
#include "resource.h"
#include "switches/IoWarrior.h"
#include "switches/SwitchBox.h"

namespace {

std::atomic<HWND> g_hEngineWindow{nullptr};

// On the polling thread: only posting, never sending.
void PostClickRequest(int code) {
    const HWND engine = g_hEngineWindow.load();
    if (engine) ::PostMessageW(engine, protocol::kMsgPerformAction, static_cast<WPARAM>(code), 0);
}

}  // namespace

void CreateSwitchInput(HWND engineWindow) {
    g_hEngineWindow.store(engineWindow);
    SetClickRequestPoster(&PostClickRequest);
    g_IoWarrior.Create(IDD_ENGINE, nullptr);
    g_IoWarrior.m_pfnInput.store(&OnSwitchInput);
}

// A box whose read failed has been pulled out, though it stays open until
// the next search: whoever asks in between (the open configuration sheet)
// must not find it.
bool SwitchDeviceFound() { return g_IoWarrior.Connected() && !g_IoWarrior.m_bReadFailed.load(); }

void DestroySwitchInput() {
    if (g_IoWarrior.IsWindow()) g_IoWarrior.DestroyWindow();
    g_hEngineWindow.store(nullptr);
}

void SetSwitchClickAction(int code) { g_SwitchClickAction.store(code); }
