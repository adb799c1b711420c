// How late the dwell click comes: rests the pointer again and again on the
// benchmark's own window while the real Lumidor.exe runs with left click
// selected, and measures for every dwell the time from the pointer move to
// the button-down message, minus the dwell time.
//
//   lumidor_bench_overshoot.exe [--dwells N] [--dwell-ms MS]
//
// Prints one line per dwell and a closing line with median, p95 and max.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/win/harness/Harness.h"

using namespace lumidor_test;

namespace {

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    // Nearest rank.
    size_t rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    return values[rank == 0 ? 0 : rank - 1];
}

}  // namespace

int main(int argc, char** argv) {
    int dwells = 30;
    int dwellMs = 1500;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--dwells")) dwells = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--dwell-ms")) dwellMs = std::atoi(argv[i + 1]);
    }
    if (dwells < 1 || dwellMs < 100) {
        std::fprintf(stderr, "usage: lumidor_bench_overshoot [--dwells N] [--dwell-ms MS]\n");
        return 2;
    }

    TargetWindow target;
    if (!target.Create()) {
        std::fprintf(stderr, "cannot create the target window\n");
        return 1;
    }
    const POINT spots[] = {{500, 400}, {760, 460}, {600, 580}, {860, 340}};
    MovePointer({640, 720});
    RemoveSettingsFiles();
    LumidorProcess lumidor;
    std::string error;
    if (!lumidor.Start(FindLumidorExe(), &error)) {
        std::fprintf(stderr, "cannot start Lumidor: %s\n", error.c_str());
        return 1;
    }
    if (!lumidor.SetDwellTime(dwellMs) || !lumidor.SetClickAction(1)) {
        std::fprintf(stderr, "Lumidor does not answer its messages\n");
        return 1;
    }

    std::vector<double> overshoots;
    std::vector<double> queuedOvershoots;
    int missed = 0;
    for (int i = 0; i < dwells; ++i) {
        // Spread the moves over the phase of the 10 ms polling grid.
        PumpFor(37.0 + (i * 7) % 10);
        target.ClearEvents();
        double moved = MovePointer(spots[i % 4]);
        DWORD movedTick = GetTickCount();
        if (!target.WaitForEvents(2, dwellMs + 3000.0)) {
            std::printf("dwell %2d: no click\n", i + 1);
            ++missed;
            continue;
        }
        double overshoot = target.Events()[0].timeMs - moved - dwellMs;
        overshoots.push_back(overshoot);
        // The same from the input's own time stamp (1 ms steps): shows how
        // much of the figure is this program's delay in handling the click.
        LONG queuedMs = static_cast<LONG>(target.Events()[0].messageTime - movedTick);
        double queued = static_cast<double>(queuedMs) - dwellMs;
        queuedOvershoots.push_back(queued);
        std::printf("dwell %2d: overshoot %6.2f ms (by message time %4.0f ms)\n", i + 1, overshoot,
                    queued);
    }
    lumidor.Stop();

    if (overshoots.empty()) {
        std::printf("overshoot: no click arrived\n");
        return 1;
    }
    std::printf("by message time: median=%.0f p95=%.0f max=%.0f\n",
                Percentile(queuedOvershoots, 0.5), Percentile(queuedOvershoots, 0.95),
                *std::max_element(queuedOvershoots.begin(), queuedOvershoots.end()));
    std::printf("overshoot_ms dwell=%d n=%zu missed=%d median=%.2f p95=%.2f max=%.2f min=%.2f\n",
                dwellMs, overshoots.size(), missed, Percentile(overshoots, 0.5),
                Percentile(overshoots, 0.95), *std::max_element(overshoots.begin(), overshoots.end()),
                *std::min_element(overshoots.begin(), overshoots.end()));
    std::fflush(stdout);
    return missed ? 1 : 0;
}
