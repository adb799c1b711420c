// The simulated switch box of the stand-in iowkit.dll, driven from a test:
// the shared memory both sides map, plugging, unplugging, pressing and
// waiting for the program's reads.
#pragma once

#include <windows.h>

#include "tests/win/harness/Harness.h"
#include "tests/win/iowkit/SimulatedIowkit.h"

namespace lumidor_test {

class SimulatedBox {
public:
    explicit SimulatedBox(double readTimeoutMs) : m_readTimeoutMs(readTimeoutMs) {}
    SimulatedBox(const SimulatedBox&) = delete;
    SimulatedBox& operator=(const SimulatedBox&) = delete;
    ~SimulatedBox() {
        if (m_state) UnmapViewOfFile(m_state);
        if (m_section) CloseHandle(m_section);
    }

    bool Create() {
        m_section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(simulated_iowkit::State),
                                       simulated_iowkit::kSectionName);
        if (!m_section) return false;
        m_state = static_cast<simulated_iowkit::State*>(MapViewOfFile(m_section, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(simulated_iowkit::State)));
        return m_state != nullptr;
    }

    void Clear() { ZeroMemory(const_cast<simulated_iowkit::State*>(m_state), sizeof(simulated_iowkit::State)); }
    // Plugged in, every switch released, its HID interface listed.
    void Plug(LONG port0 = simulated_iowkit::kSwitchBoxPort0, LONG productId = simulated_iowkit::kSwitchBoxProductId) {
        m_state->productId = productId;
        m_state->port0 = port0;
        m_state->port1 = simulated_iowkit::PinsForSwitches(0);
        m_state->failReads = 0;
        m_state->hidCount = 1;
        m_state->present = 1;
    }
    // Pulled out: reads fail, the device and its interface are gone.
    void Unplug() {
        m_state->failReads = 1;
        m_state->present = 0;
        m_state->hidCount = 0;
    }
    void Press(unsigned switches) { m_state->port1 = simulated_iowkit::PinsForSwitches(switches); }

    simulated_iowkit::State& State() { return *m_state; }

    // Waits until the program has read the box n more times.
    bool WaitForReads(int n) { return WaitForReads(n, m_readTimeoutMs); }
    bool WaitForReads(int n, double timeoutMs) {
        const LONG target = m_state->reads + n;
        return PumpUntil([&] { return m_state->reads >= target; }, timeoutMs);
    }

private:
    double m_readTimeoutMs;
    HANDLE m_section = nullptr;
    simulated_iowkit::State* m_state = nullptr;
};

}  // namespace lumidor_test
