// The simulated switch box behind the tests' stand-in "iowkit.dll": one
// IO-Warrior device whose state a test sets in a named shared memory
// section, and counters of what the program under test did with it. The
// stand-in opens the section when it is loaded; without it there is no
// device.
#pragma once

#include <windows.h>

namespace simulated_iowkit {

inline constexpr wchar_t kSectionName[] = L"LumidorSimulatedIowkit";

struct State {
    // Set by the test.
    volatile LONG present;     // a device is plugged in
    volatile LONG productId;
    volatile LONG port0;       // pin levels of the first port (identification in pins 0 to 3)
    volatile LONG port1;       // pin levels of the second port: a pressed switch pulls its pin low
    volatile LONG failReads;   // reads fail, as when the box has been pulled out
    volatile LONG hidCount;    // what the program's count of HID interfaces finds

    // Counted by the stand-in.
    volatile LONG openCalls;         // open-all calls
    volatile LONG opens;             // open-all calls that found the device
    volatile LONG closes;            // close calls that closed an open device
    volatile LONG reads;             // reads of the device, successful or not
    volatile LONG readsWhileClosed;  // reads of a handle that had been closed
    volatile LONG writes;
    volatile LONG lastWrite[4];      // bytes of the last report written
    volatile LONG lastWriteLength;
    volatile LONG lastWriteInterface;
    volatile LONGLONG lastOpenTime;  // QueryPerformanceCounter at the last successful open
};

// Pins of the first port that identify the switch box: 0, 1 and 2 low,
// 3 high; the upper four pins are high.
inline constexpr LONG kSwitchBoxPort0 = 0xF8;
inline constexpr LONG kSwitchBoxProductId = 0x1501;

// Pin levels of the second port with these switches pressed.
inline LONG PinsForSwitches(unsigned pressed) { return static_cast<LONG>(~pressed & 0xFFu); }

}  // namespace simulated_iowkit
