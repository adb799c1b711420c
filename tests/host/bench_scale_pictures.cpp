// Cost of rebuilding every button picture for a zoom step: the 33 stored
// pictures (11 buttons x normal, pressed, hover) of 120 x 120 pixels
// resampled into new pixel images, as a design change or a zoom change does
// before the bitmaps are created from them. One iteration is one full
// rebuild; the argument is the zoom step.
#include <array>
#include <cstdint>

#include <benchmark/benchmark.h>

#include "menu/PixelImage.h"

namespace {

constexpr int kPictureCount = 33;
constexpr int32_t kStoredSide = 120;

std::array<PixelImage, kPictureCount> StoredPictures()
{
    std::array<PixelImage, kPictureCount> pictures;
    uint32_t state = 2024;
    for (PixelImage& picture : pictures) {
        picture = PixelImage::Blank(kStoredSide, kStoredSide);
        for (uint32_t& p : picture.Pixels) {
            state = state * 1664525u + 1013904223u;
            p = state >> 8;
        }
    }
    return pictures;
}

void BM_RebuildAllPictures(benchmark::State& state)
{
    const int step = static_cast<int>(state.range(0));
    const double divisor = ZoomDivisor(step);
    const std::array<PixelImage, kPictureCount> stored = StoredPictures();
    std::array<PixelImage, kPictureCount> scaled;
    for (auto _ : state) {
        for (int i = 0; i < kPictureCount; ++i)
            scaled[static_cast<size_t>(i)] = ScalePixels(stored[static_cast<size_t>(i)], divisor);
        benchmark::DoNotOptimize(scaled.data());
        benchmark::ClobberMemory();
    }
    const int64_t side = ScaledSize(kStoredSide, kStoredSide, divisor).Width;
    state.counters["side"] = static_cast<double>(side);
    state.SetItemsProcessed(state.iterations() * kPictureCount * side * side);
}
BENCHMARK(BM_RebuildAllPictures)->DenseRange(1, 7)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
