// Display changes with the real Lumidor.exe. Xvfb cannot change its size;
// inside a Wine virtual desktop ChangeDisplaySettingsExW works and every
// top-level window gets WM_DISPLAYCHANGE. So this program starts itself
// again inside a virtual desktop ("--in-desktop"), where it runs the tests
// and starts Lumidor, and reports their result from outside.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/win/harness/Harness.h"
#include "tests/win/harness/MenuHarness.h"

using namespace lumidor_test;

namespace {

// The time limit in milliseconds for each wait on Lumidor's reaction.
constexpr double kReactionMs = 5000;
constexpr wchar_t kInDesktop[] = L"--in-desktop";
constexpr wchar_t kDoneFilePrefix[] = L"--done-file=";

// Builds a COMMON-section setting with the value as decimal text. For example, Common(L"Zoom", 7)
// gives {COMMON, Zoom, "7"}.
Setting Common(const wchar_t* key, int value) { return {L"COMMON", key, std::to_wstring(value)}; }

struct ScreenSize {
    int width;
    int height;
};

ScreenSize Screen() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

bool ChangeScreen(int width, int height) {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    // Only width and height are marked in dmFields, so the other fields of mode are not applied.
    // Flags of 0 change the current mode dynamically.
    return ChangeDisplaySettingsExW(nullptr, &mode, nullptr, 0, nullptr) == DISP_CHANGE_SUCCESSFUL;
}

// A null mode goes back to the mode stored in the registry.
void RestoreScreen() { ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr); }

RECT FrameRect(HWND frame) {
    RECT r{};
    GetWindowRect(frame, &r);
    return r;
}

// True only when the whole rectangle lies on the screen. Right and bottom are exclusive, so they
// may equal the screen size.
bool OnScreen(const RECT& r, ScreenSize s) {
    return r.left >= 0 && r.top >= 0 && r.right <= s.width && r.bottom <= s.height;
}

class DisplayChange : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen size is recorded before any test changes it, and the tests compare against
        // it.
        m_start = Screen();
        ReleaseHeldButtons();
        MovePointer(POINT{m_start.width / 2, m_start.height / 2});
        RemoveSettingsFiles();
    }
    void TearDown() override {
        m_lumidor.Stop();
        RestoreScreen();
        RemoveSettingsFiles();
    }
    // Uses ASSERT in a void function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
    // test when it fails.
    void StartLumidor(const std::vector<Setting>& settings) {
        ASSERT_TRUE(WriteSettingsFile(settings)) << "cannot write " << Narrow(SettingsFilePath());
        // View modes 0 and 4 keep the frame hidden after start-up.
        bool frameShown = true;
        for (const Setting& s : settings)
            if (s.key == L"ViewMode" && (s.value == L"0" || s.value == L"4")) frameShown = false;
        std::string error;
        ASSERT_TRUE(m_lumidor.Start(FindLumidorExe(), &error, frameShown)) << error;
    }
    bool FrameVisible() const { return IsWindowVisible(m_lumidor.Window()) != FALSE; }

    ScreenSize m_start{};
    LumidorProcess m_lumidor;
};

TEST_F(DisplayChange, TheFrameIsKeptOnTheSmallerScreenAndTheZoomShrinksToItAndGrowsBack) {
    // 1280 is the width of the virtual desktop RunInsideDesktop asks for.
    ASSERT_GE(m_start.width, 1280) << "the virtual desktop is smaller than asked for";
    // A column at the largest zoom, moved to the bottom right of the large
    // screen, beyond the smaller one.
    ASSERT_NO_FATAL_FAILURE(StartLumidor({Common(L"ViewMode", 2), Common(L"Zoom", 7), Common(L"DlgPosX", 100),
                                          Common(L"DlgPosY", 100)}));
    ASSERT_TRUE(PumpUntil([&] { return FrameVisible(); }, kReactionMs));
    RECT r = FrameRect(m_lumidor.Window());
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // Puts the frame 5 pixels from the bottom right corner. With a 1280 screen and a frame 100
    // wide, its left edge lands at 1175.
    MoveWindow(m_lumidor.Window(), m_start.width - width - 5, m_start.height - height - 5, width, height, TRUE);
    ASSERT_TRUE(PumpUntil([&] { return FrameRect(m_lumidor.Window()).left == m_start.width - width - 5; }, kReactionMs));
    const RECT large = FrameRect(m_lumidor.Window());
    ASSERT_TRUE(OnScreen(large, m_start)) << DescribeRect(large);
    // The frame must reach past x = 1024, so that the smaller screen leaves it partly off screen
    // and a move back is required.
    ASSERT_GT(large.right, 1024);

    ASSERT_TRUE(ChangeScreen(1024, 768)) << "ChangeDisplaySettingsExW failed";
    ASSERT_EQ(Screen().width, 1024);
    // This is an EXPECT rather than an ASSERT, so the restore part still runs when this check
    // fails.
    EXPECT_TRUE(PumpUntil([&] { return OnScreen(FrameRect(m_lumidor.Window()), {1024, 768}); }, kReactionMs))
        << DescribeRect(FrameRect(m_lumidor.Window()));
    const RECT small = FrameRect(m_lumidor.Window());
    // The zoom fits the lower screen: the column is shorter.
    EXPECT_LT(small.bottom - small.top, large.bottom - large.top) << "the zoom did not follow";

    RestoreScreen();
    ASSERT_EQ(Screen().width, m_start.width);
    // The height must come back to exactly the height it had on the large screen.
    EXPECT_TRUE(PumpUntil(
        [&] {
            const RECT r = FrameRect(m_lumidor.Window());
            return r.bottom - r.top == large.bottom - large.top;
        },
        kReactionMs))
        << "the zoom did not grow back: " << DescribeRect(FrameRect(m_lumidor.Window()));
    EXPECT_TRUE(OnScreen(FrameRect(m_lumidor.Window()), m_start));
}

TEST_F(DisplayChange, TheDynamicViewKeepsAPoppedUpColumnAndUsesTheNewEdges) {
    // View mode 4 keeps the frame hidden until the pointer reaches an enabled edge. Left, right
    // and top are enabled here, and bottom is not.
    ASSERT_NO_FATAL_FAILURE(StartLumidor({Common(L"ViewMode", 4), Common(L"Zoom", 7),
                                          Common(L"bDynamicViewLeft", 1), Common(L"bDynamicViewRight", 1),
                                          Common(L"bDynamicViewTop", 1), Common(L"bDynamicViewBottom", 0)}));
    // Popped up at the left edge: a column.
    MovePointer(POINT{0, m_start.height / 3});
    ASSERT_TRUE(PumpUntil([&] { return FrameVisible(); }, kReactionMs)) << "no pop-up at the left edge";
    RECT r = FrameRect(m_lumidor.Window());
    // A column is taller than it is wide.
    ASSERT_GT(r.bottom - r.top, r.right - r.left) << "not a column: " << DescribeRect(r);
    const int largeHeight = r.bottom - r.top;

    // The smaller screen fits a smaller zoom: the frame is fitted again and
    // stays the column it popped up as.
    ASSERT_TRUE(ChangeScreen(1024, 768)) << "ChangeDisplaySettingsExW failed";
    // The pointer is placed on the new screen's left edge, at x 0 and y 256.
    MovePointer(POINT{0, 768 / 3});
    ASSERT_TRUE(PumpUntil(
        [&] {
            const RECT now = FrameRect(m_lumidor.Window());
            return now.bottom - now.top < largeHeight;
        },
        kReactionMs))
        << "the frame was not fitted to the smaller zoom: " << DescribeRect(FrameRect(m_lumidor.Window()));
    r = FrameRect(m_lumidor.Window());
    EXPECT_GT(r.bottom - r.top, r.right - r.left) << "laid out as a row after the change: " << DescribeRect(r);
    EXPECT_TRUE(OnScreen(r, {1024, 768})) << DescribeRect(r);

    // The edges of the new screen: away, then the new right edge opens it.
    MovePointer(POINT{500, 400});
    ASSERT_TRUE(PumpUntil([&] { return !FrameVisible(); }, kReactionMs)) << "the frame stayed";
    MovePointer(POINT{1023, 768 / 2});
    // x 1023 is the last pixel column of a 1024-wide screen. The frame popping up there must end
    // exactly at 1024.
    EXPECT_TRUE(PumpUntil([&] { return FrameVisible() && FrameRect(m_lumidor.Window()).right == 1024; }, kReactionMs))
        << "no pop-up at the new right edge: " << DescribeRect(FrameRect(m_lumidor.Window()));
}

std::wstring SelfPath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Outside the desktop: start this program inside a new virtual desktop and
// wait for the file in which it leaves its exit code.
int RunInsideDesktop(int argc, wchar_t** argv) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // Any done file left from an earlier run is deleted first, so an old exit code is never read.
    const std::wstring done = std::wstring(temp) + L"lumidor-display-tests.done";
    DeleteFileW(done.c_str());
    // Starts the virtual desktop at 1280x1024. The in-desktop flag and the done-file path come
    // first, then each original argument, each in quotes.
    std::wstring command = L"explorer.exe /desktop=LumidorDisplayTests,1280x1024 \"" + SelfPath() + L"\" " +
                           kInDesktop + L" \"" + kDoneFilePrefix + done + L"\"";
    for (int i = 1; i < argc; ++i) command += L" \"" + std::wstring(argv[i]) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        fwprintf(stderr, L"cannot start the virtual desktop (error %lu)\n", GetLastError());
        return 1;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    const DWORD started = GetTickCount();
    // Checks every 200 ms and gives up after 600000 ms, which is 10 minutes.
    while (GetFileAttributesW(done.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount() - started > 600000) {
            fwprintf(stderr, L"the tests inside the virtual desktop did not finish\n");
            return 1;
        }
        Sleep(200);
    }
    // The file can exist before its number is written, so there is a short wait before reading it.
    Sleep(200);
    std::ifstream in{std::filesystem::path(done)};
    // If the number cannot be read, the result stays 1, a failure.
    int rc = 1;
    in >> rc;
    return rc;
}

}  // namespace

// Takes the program's own two flags out before Google Test sees the arguments. Everything else,
// including argv[0], is passed on.
int wmain(int argc, wchar_t** argv) {
    std::wstring doneFile;
    bool inside = false;
    std::vector<wchar_t*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::wcscmp(argv[i], kInDesktop) == 0) {
            inside = true;
        } else if (std::wcsncmp(argv[i], kDoneFilePrefix, std::wcslen(kDoneFilePrefix)) == 0) {
            doneFile = argv[i] + std::wcslen(kDoneFilePrefix);
        } else {
            args.push_back(argv[i]);
        }
    }
    if (!inside) return RunInsideDesktop(argc, argv);
    int count = static_cast<int>(args.size());
    ::testing::InitGoogleTest(&count, args.data());
    const int rc = RUN_ALL_TESTS();
    // The exit code of the tests is written to the done file, where the outer process reads it and
    // returns it as its own.
    std::ofstream{std::filesystem::path(doneFile)} << rc << "\n";
    return rc;
}
