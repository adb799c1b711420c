// The USB switch box on an IO-Warrior 24 chip, without a window: finding
// the box among the IO-Warrior devices, the polling thread that reads its
// switches every 20 ms, the edge detection that turns a newly pressed
// switch into a click request, and the stop protocol between the two
// threads. Everything the box does to the system goes through
// SwitchBoxPlatform, which the switch input window implements with the
// IO-Warrior library and Win32 calls and the host tests with a fake.
#pragma once

#include <atomic>
#include <cstdint>

// A device handle of the IO-Warrior library; null when there is none.
using IowHandle = void*;

namespace switchbox {
inline constexpr uint16_t kVendorId = 0x07C0;
inline constexpr uint16_t kProductId = 0x1501;  // IO-Warrior 24
// Inverted low four bits of the first port that mark the switch box: pins
// 0, 1 and 2 low, pin 3 high.
inline constexpr uint8_t kIdentificationBits = 7;
inline constexpr unsigned kPollPeriodMs = 20;
inline constexpr unsigned kStopWaitStepMs = 10;
inline constexpr unsigned kReopenDelayMs = 1500;
// What a pass uses when the box cannot be read: every pin high, so every
// switch counts as released.
inline constexpr uint32_t kAllPinsHigh = 0xFFFF;
}  // namespace switchbox

class SwitchBoxPlatform {
public:
    virtual ~SwitchBoxPlatform() = default;

    // The IO-Warrior library.
    virtual IowHandle OpenAllDevices() = 0;
    virtual void CloseDevice(IowHandle device) = 0;
    virtual unsigned DeviceCount() = 0;
    virtual IowHandle DeviceHandle(unsigned n) = 0;  // n counts from 1
    virtual uint16_t ProductId(IowHandle device) = 0;
    // The input pins at once, without waiting: the first byte is the first
    // port, the second byte the second port. False when the read failed.
    virtual bool ReadPins(IowHandle device, uint32_t* value) = 0;
    virtual void WriteReport(IowHandle device, unsigned interfaceNo, const uint8_t* report, unsigned length) = 0;

    // Present HID interfaces with the switch box's vendor and product id.
    virtual unsigned CountHidInterfaces() = 0;
    // Timer 1: OpenSwitchDevice after ms.
    virtual void StartReopenTimer(unsigned ms) = 0;

    // Runs SwitchBox::PollSwitches on a worker thread of time-critical
    // priority; false when no thread could be started.
    virtual bool StartPollingThread() = 0;
    // Called once the polling thread has set g_bPollStopped: lets go of
    // the thread, which has nothing left to do but return.
    virtual void JoinPollingThread() = 0;
    // Blocks the calling thread.
    virtual void Sleep(unsigned ms) = 0;
};

// The input handler: gets a pointer to the switch input byte of one pass.
using SwitchInputHandler = void (*)(const unsigned char* input);

class SwitchBox {
public:
    explicit SwitchBox(SwitchBoxPlatform& platform) : m_platform(platform) {}
    SwitchBox(const SwitchBox&) = delete;
    SwitchBox& operator=(const SwitchBox&) = delete;

    // Searches the switch box again from scratch and polls it when found;
    // then counts the HID interfaces. Returns 1.
    int OpenSwitchDevice();
    // A device came or went: counts the matching HID interfaces and, when
    // their number changed, opens the box again after 1.5 seconds.
    void CountSwitchDevices();
    void StartPolling();
    // Stops the polling thread and waits until it has ended.
    void StopPolling();
    // The polling thread's body.
    void PollSwitches();
    // Shut-down of the window: polling stopped, the devices closed.
    void CloseSwitchDevices();
    // What the destructor of the window closes: whatever is still open,
    // after the polling thread has ended.
    void CloseRemainingHandles();

    bool Connected() const { return m_bConnected; }

    // Set by the main window right after creating the window; read by the
    // polling thread.
    std::atomic<SwitchInputHandler> m_pfnInput{nullptr};
    // A read from the box failed; read by the polling thread.
    std::atomic<bool> m_bReadFailed{true};
    int m_bPolling = 0;
    // Written only while no polling thread runs.
    IowHandle m_hAllDevices = nullptr;
    IowHandle m_hSwitchBox = nullptr;
    uint16_t m_nProductId = 0;
    uint8_t m_nIdBits = 0;
    unsigned m_nDevices = 0;
    unsigned m_nHidCount = 0;
    bool m_bConnected = false;

private:
    SwitchBoxPlatform& m_platform;
};

// The polling thread is to keep running / has ended (true at start: no
// thread runs). The user-interface thread clears the first and waits for
// the second.
extern std::atomic<bool> g_bPollRunning;
extern std::atomic<bool> g_bPollStopped;

// The current click action as the polling thread sees it: the main window
// stores every new action here as well, so that the thread never reads
// the user-interface thread's g_ClickAction.
extern std::atomic<int> g_SwitchClickAction;

// Where click requests go: the program posts them to the engine window,
// the tests record them. Called on the polling thread.
using ClickRequestPoster = void (*)(int code);
void SetClickRequestPoster(ClickRequestPoster poster);

// The input handler of the program: stores the byte in g_SwitchInput and
// requests a click for every switch whose bit rose since the last call, in
// the order of bits 5, 4, 3, 2, 1, 0. Bits 6 and 7 request nothing.
void OnSwitchInput(const unsigned char* input);

// The click action code a rising bit requests (bit 0: the current one), or
// -1 for a bit that requests nothing.
int SwitchBitRequest(int bit);
