// The switch input window: a hidden dialog that finds the USB switch box
// through the IO-Warrior library "iowkit.dll", polls it on a worker thread
// and searches it again when devices come or go (WM_DEVICECHANGE).
#pragma once

#include "framework/Dialog.h"
#include "framework/Handles.h"
#include "switches/SwitchBox.h"

// The IO-Warrior library, loaded on demand and bound by ordinal. Without
// it (or with a library that lacks one of the operations) there is no
// switch input.
class IoWarriorLibrary {
public:
    using OpenDeviceFn = IowHandle(WINAPI*)();
    using CloseDeviceFn = void(WINAPI*)(IowHandle);
    using WriteFn = ULONG(WINAPI*)(IowHandle, ULONG, PCHAR, ULONG);
    using ReadImmediateFn = BOOL(WINAPI*)(IowHandle, PDWORD);
    using GetNumDevsFn = ULONG(WINAPI*)();
    using GetDeviceHandleFn = IowHandle(WINAPI*)(ULONG);
    using GetProductIdFn = ULONG(WINAPI*)(IowHandle);
    using CountInterfacesFn = ULONG(WINAPI*)();

    // Loads "iowkit.dll" once; true when every operation is there.
    bool Load();
    bool Loaded() const { return m_bLoaded; }

    OpenDeviceFn openDevice = nullptr;              // ordinal 1
    CloseDeviceFn closeDevice = nullptr;            // ordinal 2
    WriteFn write = nullptr;                        // ordinal 4
    ReadImmediateFn readImmediate = nullptr;        // ordinal 5
    GetNumDevsFn getNumDevs = nullptr;              // ordinal 8
    GetDeviceHandleFn getDeviceHandle = nullptr;    // ordinal 9
    GetProductIdFn getProductId = nullptr;          // ordinal 11
    // Test seam: the stand-in library of the tests exports this under the
    // name "LumidorCountSwitchInterfaces" to take the place of the HID class
    // list, in which no switch box can appear under Wine. A real library
    // has no such export.
    CountInterfacesFn countInterfaces = nullptr;

private:
    UniqueModule m_module;
    bool m_bTried = false;
    bool m_bLoaded = false;
};

class CIoWarrior : public CDialog, private SwitchBoxPlatform, public SwitchBox {
public:
    CIoWarrior();
    ~CIoWarrior() override;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void OnTimer(UINT_PTR id) override;

protected:
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    // SwitchBoxPlatform
    IowHandle OpenAllDevices() override;
    void CloseDevice(IowHandle device) override;
    unsigned DeviceCount() override;
    IowHandle DeviceHandle(unsigned n) override;
    uint16_t ProductId(IowHandle device) override;
    bool ReadPins(IowHandle device, uint32_t* value) override;
    void WriteReport(IowHandle device, unsigned interfaceNo, const uint8_t* report, unsigned length) override;
    unsigned CountHidInterfaces() override;
    void StartReopenTimer(unsigned ms) override;
    bool StartPollingThread() override;
    void JoinPollingThread() override;
    void Sleep(unsigned ms) override;

    static DWORD WINAPI PollingThread(LPVOID self);

    IoWarriorLibrary m_library;
    UniqueKernelHandle m_hThread;
};

extern CIoWarrior g_IoWarrior;
