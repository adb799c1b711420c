// Cost of one polling tick of the dwell engine (run 100 times a second for
// the life of the program) and proof that it allocates nothing: every
// global operator new is counted while the timed loop runs and the count is
// reported as the counter "allocs".
#include <atomic>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

#include "base/AppState.h"
#include "engine/DwellEngine.h"
#include "settings/Settings.h"

namespace {

// Counting is switched on only around the timed loop, so allocations made during setup and after
// the loop are not counted; atomics let operator new be called from any thread.
std::atomic<bool> g_countAllocations{false};
std::atomic<long> g_allocations{0};

// Counts the call first, then allocates; a zero size becomes 1 so malloc does not return null for
// an empty request. aligned_alloc needs a size that is a multiple of the alignment, so 40 bytes at
// alignment 64 becomes 64. A null result is returned as it is: the throwing forms turn it into
// std::bad_alloc, the nothrow forms pass it on.
void* CountedAlloc(std::size_t size, std::size_t alignment)
{
    if (g_countAllocations.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0)
        size = 1;
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        p = std::malloc(size);
    } else {
        const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
        p = std::aligned_alloc(alignment, rounded);
    }
    return p;
}

}  // namespace

// Replacing the global operator new sends every allocation of the program, the array and aligned
// forms included, through CountedAlloc.
void* operator new(std::size_t size)
{
    if (void* p = CountedAlloc(size, alignof(std::max_align_t)))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, std::align_val_t al)
{
    if (void* p = CountedAlloc(size, static_cast<std::size_t>(al)))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t al) { return ::operator new(size, al); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAlloc(size, alignof(std::max_align_t));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAlloc(size, alignof(std::max_align_t));
}
// Every delete form uses free, which releases memory from both malloc and aligned_alloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

// The cheapest possible window: the pointer and the buttons are plain
// fields, everything else does nothing.
class TrivialPlatform final : public DwellPlatform {
public:
    // The pointer starts at (500, 500); the tick reads this field and the buttons bitmask instead
    // of the real mouse.
    Point cursor{500, 500};
    unsigned buttons = 0;

    Point CursorPos() override { return cursor; }
    void SetCursorPos(Point p) override { cursor = p; }
    unsigned MouseButtonState() override { return buttons; }
    bool ButtonsSwapped() override { return false; }
    bool MainWindowVisible() override { return true; }
    bool InjectMouse(uint32_t) override { return true; }
    void KeyEvent(uint8_t, bool) override {}
    void Sleep(unsigned) override {}
    void PlayWave(bool) override {}
    void StartDwellTimer(unsigned) override {}
    void KillDwellTimer() override {}
    void StartKeyTimer(unsigned) override {}
    void KillKeyTimer() override {}
    void PostClickActionToMain(int) override {}
    void PostDragStateToMenu() override {}
    bool PostClickToMenuButton(Point) override { return false; }
    void SetDragCursors() override {}
    void RestoreSystemCursors() override {}
    void StartProgress(int) override {}
    void CancelProgress() override {}
    void CompleteProgress() override {}
};

// Resets the globals the engine reads, so each benchmark starts from default settings, no start-up
// pending, the left-click action and a fixed menu rectangle.
void PrepareProgramState()
{
    g_Settings = SettingsRecord{};
    g_Settings.ComputeEffectiveViewMode(false);
    g_bStartupPending = false;
    g_ClickAction = ClickActionLeft;
    g_MenuArea = {0, 0, 100, 300};
}

// beforeTick runs inside the counted loop, so any allocation it makes is counted along with those
// of OnPollTick.
template <typename Step>
void RunTicks(benchmark::State& state, DwellEngine& engine, Step beforeTick)
{
    g_allocations = 0;
    g_countAllocations = true;
    for (auto _ : state) {
        beforeTick();
        engine.OnPollTick();
        // Handing the engine's rest point and timer state to DoNotOptimize keeps the tick's
        // effects in use.
        benchmark::DoNotOptimize(engine.m_ptRest);
        benchmark::DoNotOptimize(engine.m_nDwellTimer);
    }
    g_countAllocations = false;
    // The count is the total over all iterations, not per tick; any value above 0 means some tick
    // allocated.
    state.counters["allocs"] = static_cast<double>(g_allocations.load());
}

// The pointer never moves from the rest point and the dwell timer is marked running, so each tick
// takes the resting path.
void BM_PollTick_RestingDwellRunning(benchmark::State& state)
{
    PrepareProgramState();
    TrivialPlatform platform;
    DwellEngine engine(platform);
    engine.ResetRestPoint();
    engine.m_nDwellTimer = true;
    RunTicks(state, engine, [] {});
}
BENCHMARK(BM_PollTick_RestingDwellRunning);

// 500 has the bit of 64 set, so the x coordinate alternates between 500 and 436 from tick to tick.
void BM_PollTick_PointerMoving(benchmark::State& state)
{
    PrepareProgramState();
    TrivialPlatform platform;
    DwellEngine engine(platform);
    engine.ResetRestPoint();
    // Every tick the pointer jumps 64 pixels, out of the tolerance square.
    RunTicks(state, engine, [&platform] { platform.cursor.x ^= 64; });
}
BENCHMARK(BM_PollTick_PointerMoving);

// The engine is held in DragHolding while the platform reports the left button down on every tick.
void BM_PollTick_DragHolding(benchmark::State& state)
{
    PrepareProgramState();
    TrivialPlatform platform;
    DwellEngine engine(platform);
    engine.ResetRestPoint();
    engine.m_nDragState = DragHolding;
    platform.buttons = ButtonStateBits::Left;
    RunTicks(state, engine, [] {});
}
BENCHMARK(BM_PollTick_DragHolding);

}  // namespace

BENCHMARK_MAIN();
