// A stand-in "iowkit.dll" for the tests only, never shipped: the library
// operations the program binds by ordinal, over the simulated device of
// SimulatedIowkit.h. Closing any handle closes the device, as the
// program's shut-down expects of the library; every read afterwards fails
// and is counted.
#include <windows.h>

#include "SimulatedIowkit.h"

using simulated_iowkit::State;

namespace {

State* g_state = nullptr;
HANDLE g_section = nullptr;
// The device handle: the address of this flag, which says whether it is open.
volatile LONG g_deviceOpen = 0;

void* DeviceHandle() { return const_cast<LONG*>(&g_deviceOpen); }
bool IsDevice(void* handle) { return handle == DeviceHandle(); }

State* Sim() {
    if (g_state) return g_state;
    g_section = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, simulated_iowkit::kSectionName);
    if (!g_section) return nullptr;
    g_state = static_cast<State*>(MapViewOfFile(g_section, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(State)));
    return g_state;
}

bool Present() {
    State* s = Sim();
    return s && s->present;
}

}  // namespace

extern "C" {

void* WINAPI IowKitOpenDevice() {
    if (Sim()) InterlockedIncrement(&g_state->openCalls);
    if (!Present()) return nullptr;
    InterlockedExchange(&g_deviceOpen, 1);
    InterlockedIncrement(&g_state->opens);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    g_state->lastOpenTime = now.QuadPart;
    return DeviceHandle();
}

void WINAPI IowKitCloseDevice(void* handle) {
    if (!IsDevice(handle)) return;
    if (InterlockedExchange(&g_deviceOpen, 0) && Sim()) InterlockedIncrement(&g_state->closes);
}

ULONG WINAPI IowKitWrite(void* handle, ULONG numPipe, PCHAR buffer, ULONG length) {
    if (!IsDevice(handle) || !g_deviceOpen || !Present()) return 0;
    InterlockedIncrement(&g_state->writes);
    for (ULONG i = 0; i < 4; ++i) g_state->lastWrite[i] = i < length ? static_cast<unsigned char>(buffer[i]) : -1;
    g_state->lastWriteLength = static_cast<LONG>(length);
    g_state->lastWriteInterface = static_cast<LONG>(numPipe);
    return length;
}

BOOL WINAPI IowKitReadImmediate(void* handle, PDWORD value) {
    State* s = Sim();
    if (!s || !IsDevice(handle)) return FALSE;
    InterlockedIncrement(&s->reads);
    if (!g_deviceOpen) {
        InterlockedIncrement(&s->readsWhileClosed);
        return FALSE;
    }
    if (!s->present || s->failReads) return FALSE;
    *value = static_cast<DWORD>((s->port0 & 0xFF) | ((s->port1 & 0xFF) << 8));
    return TRUE;
}

ULONG WINAPI IowKitGetNumDevs() { return g_deviceOpen && Present() ? 1 : 0; }

void* WINAPI IowKitGetDeviceHandle(ULONG numDevice) {
    return numDevice == 1 && g_deviceOpen ? DeviceHandle() : nullptr;
}

ULONG WINAPI IowKitGetProductId(void* handle) {
    if (!IsDevice(handle) || !Present()) return 0;
    return static_cast<ULONG>(g_state->productId);
}

ULONG WINAPI LumidorCountSwitchInterfaces() {
    State* s = Sim();
    return s ? static_cast<ULONG>(s->hidCount) : 0;
}

}  // extern "C"
