// How long a user waits for the configuration windows under Wine: from the
// open-configuration command (as SETUP, the tray icon and a second start
// send it) to the visible sheet, and from the start of the process to the
// visible splash window. One warm-up, then RUNS measured runs of each
// (default 5); prints every run and a closing median line per figure.
//
//   lumidor_bench_config.exe [--runs N]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "resources/config_ids.h"
#include "tests/win/harness/Harness.h"
#include "tests/win/harness/InstanceHarness.h"

using namespace lumidor_test;

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Polls as fast as the other process can be asked, for at most timeoutMs.
template <class Done>
bool Poll(Done done, double timeoutMs) {
    const double until = NowMs() + timeoutMs;
    while (NowMs() < until) {
        if (done()) return true;
        Sleep(0);
    }
    return done();
}

bool SplashVisible(DWORD pid) {
    for (HWND h = FindWindowW(nullptr, nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        if (owner == pid && IsWindowVisible(h) && GetDlgItem(h, IDC_SPLASH_PICTURE)) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    RemoveSettingsFiles();

    // The sheet.
    std::vector<double> sheet;
    {
        LumidorProcess lumidor;
        std::string error;
        if (!lumidor.Start(FindLumidorExe(), &error)) {
            std::fprintf(stderr, "cannot start Lumidor: %s\n", error.c_str());
            return 1;
        }
        for (int run = 0; run <= runs; ++run) {
            const double t0 = NowMs();
            lumidor.Post(WM_COMMAND, kCommandConfiguration, 0);
            if (!Poll([&] { return !ConfigurationSheets(lumidor.Pid()).empty(); }, 10000)) {
                std::fprintf(stderr, "no configuration sheet\n");
                return 1;
            }
            const double ms = NowMs() - t0;
            std::printf("sheet %s %d: %.1f ms\n", run == 0 ? "warm-up" : "run", run, ms);
            if (run > 0) sheet.push_back(ms);
            const HWND h = ConfigurationSheets(lumidor.Pid()).front();
            if (!CloseConfigurationSheet(h) ||
                !PumpUntil([&] { return IsWindowVisible(lumidor.Window()) != FALSE; }, 10000)) {
                std::fprintf(stderr, "the sheet does not close\n");
                return 1;
            }
            PumpFor(300);
        }
        lumidor.Stop();
    }

    // The splash window.
    std::vector<double> splash;
    for (int run = 0; run <= runs; ++run) {
        LumidorInstance lumidor;
        std::string error;
        const double t0 = NowMs();
        if (!lumidor.Launch(L"", &error)) {
            std::fprintf(stderr, "cannot start Lumidor: %s\n", error.c_str());
            return 1;
        }
        if (!Poll([&] { return SplashVisible(lumidor.Pid()); }, 20000)) {
            std::fprintf(stderr, "no splash window\n");
            return 1;
        }
        const double ms = NowMs() - t0;
        std::printf("splash %s %d: %.1f ms\n", run == 0 ? "warm-up" : "run", run, ms);
        if (run > 0) splash.push_back(ms);
        lumidor.WaitUntilShown();
        lumidor.Stop();
        PumpFor(300);
    }

    std::printf("open command to visible sheet: median %.1f ms of %d runs\n", Median(sheet), runs);
    std::printf("process start to visible splash: median %.1f ms of %d runs\n", Median(splash), runs);
    return 0;
}
