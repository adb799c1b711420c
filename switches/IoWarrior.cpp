/*
 * Connects the portable switch box logic to Windows: CIoWarrior is a hidden dialog that implements
 * SwitchBoxPlatform by forwarding each operation to iowkit.dll functions, most of them bound by
 * ordinal. OnInitDialog loads the library and opens the box. Each WM_DEVICECHANGE recounts HID
 * interfaces, and a changed count makes SwitchBox start the reopen timer, whose OnTimer opens the
 * box again. Polling runs on a time-critical thread that calls PollSwitches. Counting uses a test
 * export when the library has one, otherwise the HID class list built through hid.dll and
 * setupapi.dll, which are loaded once on first use.
 */
#include "switches/IoWarrior.h"

#include <setupapi.h>

// This header of mingw-w64 declares C functions without a C++ guard.
extern "C" {
#include <hidsdi.h>
}

#include <vector>

#include "resource.h"

// The single switch input window.
CIoWarrior g_IoWarrior;

namespace {

// Timer id shared by StartReopenTimer and OnTimer.
constexpr UINT_PTR kReopenTimer = 1;

// An ordinal missing from the module leaves the pointer null, which Load checks; the cast goes
// through void* to turn the generic procedure pointer into the typed one.
template <typename Fn>
void Bind(HMODULE module, WORD ordinal, Fn& fn) {
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

template <typename Fn>
void Bind(HMODULE module, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// The device-search functions of setupapi.dll and hid.dll. They are needed
// only where the switch box library is installed, so they are loaded at the
// first count, not at every start, and stay loaded from then on.
struct HidSearch {
    decltype(&::HidD_GetHidGuid) getHidGuid = nullptr;
    decltype(&::HidD_GetAttributes) getAttributes = nullptr;
    decltype(&::SetupDiGetClassDevsW) getClassDevs = nullptr;
    decltype(&::SetupDiEnumDeviceInterfaces) enumInterfaces = nullptr;
    decltype(&::SetupDiGetDeviceInterfaceDetailW) getInterfaceDetail = nullptr;
    decltype(&::SetupDiDestroyDeviceInfoList) destroyList = nullptr;

    // Both libraries are loaded from the system folder only. When a load or a lookup fails, the
    // pointer stays null and Usable returns false. The modules are never freed, so the bound
    // pointers stay valid.
    HidSearch() {
        if (HMODULE hid = ::LoadLibraryExW(L"hid.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
            Bind(hid, "HidD_GetHidGuid", getHidGuid);
            Bind(hid, "HidD_GetAttributes", getAttributes);
        }
        if (HMODULE setupapi = ::LoadLibraryExW(L"setupapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
            Bind(setupapi, "SetupDiGetClassDevsW", getClassDevs);
            Bind(setupapi, "SetupDiEnumDeviceInterfaces", enumInterfaces);
            Bind(setupapi, "SetupDiGetDeviceInterfaceDetailW", getInterfaceDetail);
            Bind(setupapi, "SetupDiDestroyDeviceInfoList", destroyList);
        }
    }
    bool Usable() const {
        return getHidGuid && getAttributes && getClassDevs && enumInterfaces && getInterfaceDetail && destroyList;
    }
};

// Constructed on the first call, so the two libraries are loaded only when a count is first
// needed.
const HidSearch& Hid() {
    static const HidSearch search;
    return search;
}

// Lets UniqueHandle free the device information list through the bound destroy function.
struct DeviceListTraits { static void Close(HDEVINFO list) { Hid().destroyList(list); } };

// Whether the HID interface at this path is a switch box; a path that
// cannot be opened does not count.
bool IsSwitchBoxInterface(const wchar_t* path) {
    // An interface that cannot be opened for read and write with sharing is not counted.
    HANDLE file = ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // Closes the handle on every return path below.
    UniqueKernelHandle owner(file);
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof(attributes);
    if (!Hid().getAttributes(file, &attributes)) return false;
    return attributes.VendorID == switchbox::kVendorId && attributes.ProductID == switchbox::kProductId;
}

// Present device interfaces of the HID class with the switch box's vendor
// and product id.
unsigned CountHidClassInterfaces() {
    const HidSearch& hid = Hid();
    if (!hid.Usable()) return 0;
    GUID hidClass{};
    hid.getHidGuid(&hidClass);
    HDEVINFO list = hid.getClassDevs(&hidClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (list == INVALID_HANDLE_VALUE) return 0;
    UniqueHandle<HDEVINFO, DeviceListTraits> owner(list);
    unsigned total = 0;
    SP_DEVICE_INTERFACE_DATA item{};
    item.cbSize = sizeof(item);
    // Runs until the enumeration call fails, which ends the list.
    for (DWORD i = 0; hid.enumInterfaces(list, nullptr, &hidClass, i, &item); ++i) {
        DWORD size = 0;
        // Called without a buffer only to learn the size needed; a size smaller than the fixed
        // header means the call gave nothing usable, so the interface is skipped.
        hid.getInterfaceDetail(list, &item, nullptr, 0, &size, nullptr);
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
        std::vector<unsigned char> buffer(size);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
        // cbSize must be the size of the fixed structure, not of the whole buffer.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (!hid.getInterfaceDetail(list, &item, detail, size, nullptr, nullptr)) continue;
        if (IsSwitchBoxInterface(detail->DevicePath)) ++total;
    }
    return total;
}

// SetThreadDescription where the system has it (Windows 10 1607 and later;
// this compiler's headers do not declare it).
void NameThread(HANDLE thread, const wchar_t* name) {
    using SetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    // Looked up at run time on each call; where the system lacks it, the thread stays unnamed.
    const auto set = reinterpret_cast<SetThreadDescriptionFn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (set) set(thread, name);
}

}  // namespace

// Only the first call tries: later calls return its result without loading again. countInterfaces
// is optional and does not count toward m_bLoaded. On failure the module is freed and Loaded()
// stays false, so the destructor and WM_DEVICECHANGE handling skip the library.
bool IoWarriorLibrary::Load() {
    if (m_bTried) return m_bLoaded;
    m_bTried = true;
    m_module.Reset(::LoadLibraryW(L"iowkit.dll"));
    if (!m_module) return false;
    HMODULE module = m_module.Get();
    Bind(module, 1, openDevice);
    Bind(module, 2, closeDevice);
    Bind(module, 4, write);
    Bind(module, 5, readImmediate);
    Bind(module, 8, getNumDevs);
    Bind(module, 9, getDeviceHandle);
    Bind(module, 11, getProductId);
    countInterfaces = reinterpret_cast<CountInterfacesFn>(
        reinterpret_cast<void*>(::GetProcAddress(module, "LumidorCountSwitchInterfaces")));
    m_bLoaded = openDevice && closeDevice && write && readImmediate && getNumDevs && getDeviceHandle && getProductId;
    if (!m_bLoaded) {
        openDevice = nullptr;
        m_module.Reset();
    }
    return m_bLoaded;
}

// SwitchBox receives this object, through its private base, as the platform for every device call.
CIoWarrior::CIoWarrior() : CDialog(IDD_ENGINE), SwitchBox(static_cast<SwitchBoxPlatform&>(*this)) {}

// Handles are closed only when the library was loaded, since they come from its functions.
CIoWarrior::~CIoWarrior() {
    if (m_library.Loaded()) CloseRemainingHandles();
}

BOOL CIoWarrior::OnInitDialog() {
    CDialog::OnInitDialog();
    // Without the library there is nothing to find: no switch input.
    if (m_library.Load()) OpenSwitchDevice();
    return TRUE;
}

BOOL CIoWarrior::DestroyWindow() {
    CloseSwitchDevices();
    return CDialog::DestroyWindow();
}

void CIoWarrior::OnTimer(UINT_PTR id) {
    if (id == kReopenTimer) {
        // The timer is killed first, so each StartReopenTimer leads to exactly one reopen.
        KillTimer(kReopenTimer);
        OpenSwitchDevice();
    }
    CDialog::OnTimer(id);
}

bool CIoWarrior::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    // Any kind of device change; the default handling follows.
    if (msg == WM_DEVICECHANGE && m_library.Loaded()) CountSwitchDevices();
    return CDialog::OnMessage(msg, wp, lp, result);
}

IowHandle CIoWarrior::OpenAllDevices() { return m_library.openDevice(); }

void CIoWarrior::CloseDevice(IowHandle device) { m_library.closeDevice(device); }

unsigned CIoWarrior::DeviceCount() { return m_library.getNumDevs(); }

IowHandle CIoWarrior::DeviceHandle(unsigned n) { return m_library.getDeviceHandle(n); }

// The library's product id is cut to 16 bits.
uint16_t CIoWarrior::ProductId(IowHandle device) { return static_cast<uint16_t>(m_library.getProductId(device)); }

bool CIoWarrior::ReadPins(IowHandle device, uint32_t* value) {
    DWORD pins = 0;
    // When the read fails, *value is left untouched.
    if (!m_library.readImmediate(device, &pins)) return false;
    *value = pins;
    return true;
}

void CIoWarrior::WriteReport(IowHandle device, unsigned interfaceNo, const uint8_t* report, unsigned length) {
    // Copied because the library's write takes a non-const char buffer.
    std::vector<char> buffer(report, report + length);
    m_library.write(device, interfaceNo, buffer.data(), length);
}

unsigned CIoWarrior::CountHidInterfaces() {
    // The test export takes precedence over the HID class list.
    if (m_library.countInterfaces) return m_library.countInterfaces();
    return CountHidClassInterfaces();
}

void CIoWarrior::StartReopenTimer(unsigned ms) { SetTimer(kReopenTimer, ms); }

bool CIoWarrior::StartPollingThread() {
    // Created suspended so that its priority, name and owning handle are set before PollSwitches
    // runs.
    HANDLE thread = ::CreateThread(nullptr, 0, &CIoWarrior::PollingThread, this, CREATE_SUSPENDED, nullptr);
    if (thread == nullptr) return false;
    ::SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
    // Named for debuggers and for the CPU benchmark, which finds it by name.
    NameThread(thread, L"switch polling");
    m_hThread.Reset(thread);
    ::ResumeThread(thread);
    return true;
}

void CIoWarrior::JoinPollingThread() {
    // Blocks until the thread has returned; StopPolling calls this only after the thread has set
    // g_bPollStopped.
    if (!m_hThread) return;
    ::WaitForSingleObject(m_hThread.Get(), INFINITE);
    m_hThread.Reset();
}

void CIoWarrior::Sleep(unsigned ms) { ::Sleep(ms); }

// Thread entry point; self is the CIoWarrior passed by StartPollingThread.
DWORD WINAPI CIoWarrior::PollingThread(LPVOID self) {
    static_cast<CIoWarrior*>(self)->PollSwitches();
    return 0;
}
