// Screenshots of the configuration windows for the documentation: the three
// pages of the sheet and the Quillon variant's choice dialog of the real
// Lumidor.exe, and the dynamic-view dialog inside this process, in the
// language the prefix is set up with. Writes 24-bit BMP files.
//
//   lumidor_config_shots.exe OUTDIR LANGUAGE      (deutsch or english)
#include <windows.h>

#include <prsht.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "base/AppState.h"
#include "config/SetupDynProp.h"
#include "resource.h"
#include "resources/config_ids.h"
#include "tests/win/harness/Harness.h"
#include "tests/win/harness/InstanceHarness.h"
#include "tests/win/harness/MenuHarness.h"
#include "texts/TextTable.h"

using namespace lumidor_test;

namespace {

// Each row is padded to a multiple of four bytes. For example, a width of 5 gives 15 pixel bytes
// and (15 + 3) & ~3 = 16 bytes per row.
bool WriteBmp(const std::wstring& path, const Image& image) {
    const int rowBytes = (image.width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = image.width;
    info.biHeight = image.height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = static_cast<DWORD>(rowBytes * image.height);
    // The two bytes 'B' and 'M' in little-endian order form the signature every BMP file starts
    // with.
    file.bfType = 0x4D42;
    // A 24-bit BMP has no palette, so the pixel rows start right after the two headers.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + info.biSizeImage;
    std::ofstream out(path.c_str(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    // The row buffer starts as zeros and only the first width * 3 bytes are overwritten, so the
    // padding bytes are always written as zero.
    std::string row(static_cast<size_t>(rowBytes), '\0');
    // A positive biHeight means the rows are stored bottom-up, so the last image row is written
    // first.
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const uint32_t c = image.At(x, y);
            // The lowest byte of each pixel goes first, then the next two, which is the blue,
            // green, red order a 24-bit BMP row holds.
            row[static_cast<size_t>(x) * 3] = static_cast<char>(c & 0xFF);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<char>((c >> 8) & 0xFF);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<char>((c >> 16) & 0xFF);
        }
        out.write(row.data(), rowBytes);
    }
    // A failure to open the file or any failed write leaves the stream failed, and that shows up
    // here as false.
    return static_cast<bool>(out);
}

// The capture is of the screen area under the window's rectangle, so whatever lies on top of the
// window at that moment ends up in the picture. The 600 ms pump gives the window time to paint
// first.
bool Shoot(HWND window, const std::wstring& path) {
    PumpFor(600);
    RECT r{};
    GetWindowRect(window, &r);
    const bool ok = WriteBmp(path, CaptureScreen(r));
    std::printf("%s %ls (%ld,%ld %ldx%ld)\n", ok ? "wrote" : "cannot write", path.c_str(), r.left, r.top,
                r.right - r.left, r.bottom - r.top);
    return ok;
}

// Walks every top-level window in Z order and returns the first visible one owned by the process
// whose caption matches exactly, or null if none does.
HWND FindTitled(DWORD pid, const wchar_t* title) {
    for (HWND h = FindWindowW(nullptr, nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        wchar_t text[256] = {};
        GetWindowTextW(h, text, 256);
        if (owner == pid && IsWindowVisible(h) && std::wstring(text) == title) return h;
    }
    return nullptr;
}

// The sheet in any language: its caption is "Lumidor - " and text 5.
HWND FindSheet(DWORD pid) {
    for (HWND h = FindWindowW(nullptr, nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        wchar_t text[256] = {};
        GetWindowTextW(h, text, 256);
        // Only a property sheet answers PSM_GETTABCONTROL with a nonzero handle, which sets the
        // sheet apart from other windows with the same caption prefix.
        if (owner == pid && IsWindowVisible(h) && std::wstring(text).rfind(L"Lumidor - ", 0) == 0 &&
            SendMessageW(h, PSM_GETTABCONTROL, 0, 0))
            return h;
    }
    return nullptr;
}

// Windows of this class get only the default handling.
LRESULT CALLBACK StandInProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, msg, wp, lp); }

}  // namespace

// Runs three blocks in turn. Each block's objects are destroyed at its closing brace before the
// next block starts.
int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: lumidor_config_shots OUTDIR LANGUAGE\n");
        return 2;
    }
    // File names are built as OUTDIR plus, for example, config-page1-english.bmp.
    const std::wstring out = std::wstring(argv[1]) + L"\\";
    const std::wstring language = argv[2];
    RemoveSettingsFiles();
    MovePointer(POINT{5, 1000});

    {
        LumidorProcess lumidor;
        std::string error;
        if (!lumidor.Start(FindLumidorExe(), &error)) {
            std::fprintf(stderr, "cannot start Lumidor: %s\n", error.c_str());
            return 1;
        }
        lumidor.Post(WM_COMMAND, kCommandConfiguration, 0);
        HWND sheet = nullptr;
        // Polls for up to 10 seconds. The lambda stores the sheet it finds in sheet.
        if (!PumpUntil([&] { return (sheet = FindSheet(lumidor.Pid())) != nullptr; }, 10000)) {
            std::fprintf(stderr, "no configuration sheet\n");
            return 1;
        }
        for (int page = 0; page < 3; ++page) {
            // Pages are selected by index 0 to 2, while the file names number them 1 to 3.
            SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(page), 0);
            Shoot(sheet, out + L"config-page" + std::to_wstring(page + 1) + L"-" + language + L".bmp");
        }
        CloseConfigurationSheet(sheet);
        lumidor.Stop();
    }

    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &StandInProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"LumidorShotsQuillon";
        RegisterClassW(&wc);
        // Without WS_VISIBLE this 1x1 popup is never shown. It only exists, with its caption,
        // while the instance runs.
        HWND standIn = CreateWindowExW(0, wc.lpszClassName, L"ZEMTA Quillon", WS_POPUP, 0, 0, 1, 1, nullptr,
                                       nullptr, wc.hInstance, nullptr);
        LumidorInstance quillon;
        std::string error;
        if (quillon.Launch(L"_QUILLON", &error) && quillon.WaitUntilShown()) {
            // A button-down followed by a button-up on the tray icon makes one click.
            quillon.Post(kMsgTrayNotify, kTrayIconId, WM_LBUTTONDOWN);
            quillon.Post(kMsgTrayNotify, kTrayIconId, WM_LBUTTONUP);
            HWND choice = nullptr;
            // The dialog is looked up by its German caption whatever LANGUAGE was given. A timeout
            // leaves choice null, and then no picture is written.
            PumpUntil([&] { return (choice = FindTitled(quillon.Pid(), L"Was möchten Sie konfigurieren?")) != nullptr; },
                      10000);
            if (choice) {
                Shoot(choice, out + L"config-choice-" + language + L".bmp");
                PostMessageW(choice, WM_COMMAND, IDCANCEL, 0);
            }
        }
        // Stop and DestroyWindow run even when the launch or the wait failed.
        quillon.Stop();
        DestroyWindow(standIn);
    }

    {
        const std::wstring exe = FindLumidorExe();
        // Keeps everything up to and including the last separator. If the path has no separator,
        // npos + 1 wraps to 0 and the folder becomes empty.
        SystemInfo.ProgramFolder = exe.substr(0, exe.find_last_of(L"\\/") + 1);
        // The texts are loaded before the dialog is created.
        LoadLanguageTexts(language);
        CSetupDynProp dialog;
        if (dialog.Create(IDD_DYN_PROP, nullptr)) {
            RECT r{};
            GetWindowRect(dialog.m_hWnd, &r);
            // Moved to 200,200, kept at its own size, shown, and made topmost so no other window
            // covers it in the capture.
            SetWindowPos(dialog.m_hWnd, HWND_TOPMOST, 200, 200, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
            Shoot(dialog.m_hWnd, out + L"config-dynamic-view-" + language + L".bmp");
            dialog.DestroyWindow();
        }
    }
    return 0;
}
