/*
 * Finds the switch box among the IO-Warrior devices, polls its pins on a worker thread and turns
 * each newly pressed switch into a click request. The atomics g_bPollRunning and g_bPollStopped
 * form the handshake between the thread and StopPolling. OpenSwitchDevice first closes everything,
 * then searches, sets the box's pins as inputs, starts polling and records the HID interface
 * count. CountSwitchDevices compares later counts with that one and schedules a reopen when they
 * differ.
 */
#include "switches/SwitchBox.h"

#include "base/AppState.h"
#include "engine/ClickActions.h"
#include "settings/Settings.h"

// g_bPollRunning is true while polling is wanted; g_bPollStopped is true once the thread has left
// its loop, or when none runs.
std::atomic<bool> g_bPollRunning{false};
std::atomic<bool> g_bPollStopped{true};
std::atomic<int> g_SwitchClickAction{ClickActionNone};

namespace {

std::atomic<ClickRequestPoster> g_pfnPostClickRequest{nullptr};

// Bits 0 to 5 of the last input byte; only the polling thread uses them.
bool g_bSwitchWasPressed[6] = {};

}  // namespace

void SetClickRequestPoster(ClickRequestPoster poster) { g_pfnPostClickRequest.store(poster); }

// Bits 5 to 1 map to fixed actions, while bit 0 takes the configurable action; any other bit gives
// -1.
int SwitchBitRequest(int bit)
{
    switch (bit) {
    case 5: return ClickActionLeft;
    case 4: return ClickActionMiddle;
    case 3: return ClickActionRight;
    case 2: return ClickActionDouble;
    case 1: return ClickActionDrag;
    case 0: return g_SwitchClickAction.load(std::memory_order_relaxed);
    default: return -1;
    }
}

void OnSwitchInput(const unsigned char* input)
{
    const unsigned char byte = *input;
    g_SwitchInput.store(byte, std::memory_order_relaxed);
    const ClickRequestPoster post = g_pfnPostClickRequest.load();
    // A request is posted only for a bit that goes from released to pressed, highest bit first.
    // For example, after 0x00 an input of 0x21 posts Left and then the bit-0 action, and holding
    // it posts nothing more.
    for (int bit = 5; bit >= 0; --bit) {
        const bool pressed = (byte >> bit) & 1u;
        if (pressed && !g_bSwitchWasPressed[bit] && post != nullptr)
            post(SwitchBitRequest(bit));
    }
    // Updated even without a poster, so a switch already held when a poster is set posts nothing
    // until it is released and pressed again.
    for (int bit = 0; bit < 6; ++bit)
        g_bSwitchWasPressed[bit] = (byte >> bit) & 1u;
}

int SwitchBox::OpenSwitchDevice()
{
    m_bConnected = false;
    CloseRemainingHandles();

    m_hAllDevices = m_platform.OpenAllDevices();
    m_nDevices = m_hAllDevices != nullptr ? m_platform.DeviceCount() : 0;
    IowHandle found = nullptr;
    uint16_t productId = 0;
    // Device numbers start at 1; a null handle for a number is skipped.
    for (unsigned n = 1; n <= m_nDevices; ++n) {
        IowHandle device = m_platform.DeviceHandle(n);
        if (device == nullptr)
            continue;
        // Each device by its own product id: another IO-Warrior model in
        // front of the box must not hide it.
        productId = m_platform.ProductId(device);
        uint32_t pins = 0;
        m_platform.ReadPins(device, &pins);
        // The low four pins, inverted, are the identification bits; pins ending in 0xA give 5.
        m_nIdBits = static_cast<uint8_t>(~pins & 0x0Fu);
        if (productId == switchbox::kProductId && m_nIdBits == switchbox::kIdentificationBits) {
            found = device;
            break;
        }
    }

    // Without a box the enumeration handle is closed at once and no thread runs.
    if (found != nullptr) {
        m_nProductId = productId;
        m_hSwitchBox = found;
        // Report id 0, both ports all ones: every pin an input.
        const uint8_t allInputs[3] = {0x00, 0xFF, 0xFF};
        m_platform.WriteReport(m_hSwitchBox, 0, allInputs, 3);
        m_bConnected = true;
        m_bReadFailed.store(false);
        StartPolling();
    } else if (m_hAllDevices != nullptr) {
        m_platform.CloseDevice(m_hAllDevices);
        m_hAllDevices = nullptr;
    }
    // Always called, so the count at open becomes the baseline for later WM_DEVICECHANGE messages.
    CountSwitchDevices();
    return 1;
}

void SwitchBox::CountSwitchDevices()
{
    const unsigned total = m_platform.CountHidInterfaces();
    // An unchanged count does nothing. A changed count, the first one included, stores the count
    // and reopens after a delay; that reopen counts again, finds the same number and stops there.
    if (total == m_nHidCount)
        return;
    m_nHidCount = total;
    m_platform.StartReopenTimer(switchbox::kReopenDelayMs);
}

void SwitchBox::StartPolling()
{
    // A running thread is stopped and joined first, so at most one polling thread exists.
    if (g_bPollRunning.load())
        StopPolling();
    m_bPolling = 1;
    g_bPollRunning.store(true);
    g_bPollStopped.store(false);
    if (!m_platform.StartPollingThread()) {
        // No thread: nothing to wait for later, and nothing clicks.
        m_bPolling = 0;
        g_bPollRunning.store(false);
        g_bPollStopped.store(true);
        return;
    }
    // Set only when the thread has started.
    g_OnlySwitchBox = g_Settings.bOnlyTorvex != 0 && !g_bCompanionVariant;
}

void SwitchBox::StopPolling()
{
    m_bPolling = 0;
    g_bPollRunning.store(false);
    g_OnlySwitchBox = false;
    // No thread is running, so there is nothing to wait for or join.
    if (g_bPollStopped.load())
        return;
    // The thread finishes its pass first: at most one read and 20 ms.
    while (!g_bPollStopped.load())
        m_platform.Sleep(switchbox::kStopWaitStepMs);
    m_platform.JoinPollingThread();
}

void SwitchBox::PollSwitches()
{
    do {
        if (!g_bStartupPending.load()) {
            uint32_t pins = switchbox::kAllPinsHigh;
            if (!m_bReadFailed.load()) {
                if (!m_platform.ReadPins(m_hSwitchBox, &pins)) {
                    // Pulled out: everything counts as released until the
                    // box is opened again.
                    m_bReadFailed.store(true);
                    pins = switchbox::kAllPinsHigh;
                }
            }
            // A pressed switch pulls its pin of the second port low.
            const unsigned char input = static_cast<unsigned char>(~(pins >> 8) & 0xFFu);
            const SwitchInputHandler handler = m_pfnInput.load();
            if (handler != nullptr)
                handler(&input);
        }
        m_platform.Sleep(switchbox::kPollPeriodMs);
    } while (g_bPollRunning.load());
    // Tells StopPolling that the thread will touch nothing more.
    g_bPollStopped.store(true);
}

// Leaves m_hSwitchBox as it is; CloseRemainingHandles closes it as well.
void SwitchBox::CloseSwitchDevices()
{
    StopPolling();
    if (m_hAllDevices != nullptr) {
        m_platform.CloseDevice(m_hAllDevices);
        m_hAllDevices = nullptr;
    }
}

void SwitchBox::CloseRemainingHandles()
{
    StopPolling();
    if (m_hSwitchBox != nullptr) {
        m_platform.CloseDevice(m_hSwitchBox);
        m_hSwitchBox = nullptr;
    }
    if (m_hAllDevices != nullptr) {
        m_platform.CloseDevice(m_hAllDevices);
        m_hAllDevices = nullptr;
    }
}
