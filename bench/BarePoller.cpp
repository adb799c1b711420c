// The reference for the cost of the switch polling: "iowkit.dll" bound by
// ordinal, the first device opened, and a time-critical thread that reads
// its pins every 20 ms and does nothing else. Runs until it is killed.
// With the argument "box" it holds the stand-in's simulated switch box
// plugged in instead, for itself and for Lumidor.
#include <windows.h>

#include <cwchar>

#include "tests/win/iowkit/SimulatedIowkit.h"

namespace {

using OpenFn = void*(WINAPI*)();
using ReadFn = BOOL(WINAPI*)(void*, PDWORD);

volatile LONG g_sink;
void* g_device;
ReadFn g_read;

DWORD WINAPI Poll(LPVOID) {
    for (;;) {
        DWORD pins = 0xFFFF;
        if (g_read(g_device, &pins)) g_sink = static_cast<LONG>(~(pins >> 8) & 0xFF);
        Sleep(20);
    }
}

}  // namespace

int HoldSimulatedBox() {
    namespace sim = simulated_iowkit;
    HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(sim::State),
                                        sim::kSectionName);
    if (!section) return 1;
    auto* state = static_cast<sim::State*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(sim::State)));
    if (!state) return 1;
    state->productId = sim::kSwitchBoxProductId;
    state->port0 = sim::kSwitchBoxPort0;
    state->port1 = sim::PinsForSwitches(0);
    state->hidCount = 1;
    state->present = 1;
    Sleep(INFINITE);
    return 0;
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    if (std::wcscmp(commandLine, L"box") == 0) return HoldSimulatedBox();
    HMODULE library = LoadLibraryW(L"iowkit.dll");
    if (!library) return 2;
    auto open = reinterpret_cast<OpenFn>(reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(1))));
    g_read = reinterpret_cast<ReadFn>(reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(5))));
    if (!open || !g_read) return 3;
    g_device = open();
    if (!g_device) return 4;
    HANDLE thread = CreateThread(nullptr, 0, Poll, nullptr, 0, nullptr);
    if (!thread) return 5;
    SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
    using NameFn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    if (auto name = reinterpret_cast<NameFn>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription"))))
        name(thread, L"switch polling");
    WaitForSingleObject(thread, INFINITE);
    return 0;
}
