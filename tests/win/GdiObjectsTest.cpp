// What the soak's test hook reports of the process: every kind of GDI object
// the program makes is counted once while it exists and no longer after it
// is deleted, and the heaps' bytes in use, all of them and the C runtime's
// alone, follow what malloc hands out and takes back, small and large blocks
// alike.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "framework/GdiObjects.h"
#include "framework/HeapUse.h"

namespace {

// The name becomes the test's suffix; make creates one new object of that kind on each call.
struct ObjectKind {
    const char* name;
    std::function<HGDIOBJ()> make;
};

// One test per kind; every object a make call returns is deleted by that test.
const ObjectKind kKinds[] = {
    {"brush", [] { return static_cast<HGDIOBJ>(CreateSolidBrush(RGB(10, 20, 30))); }},
    {"pen", [] { return static_cast<HGDIOBJ>(CreatePen(PS_SOLID, 2, RGB(0, 0, 0))); }},
    {"bitmap", [] { return static_cast<HGDIOBJ>(CreateBitmap(16, 16, 1, 32, nullptr)); }},
    {"region", [] { return static_cast<HGDIOBJ>(CreateRectRgn(0, 0, 10, 10)); }},
    {"font", [] {
         // Zeroed so every field but the height keeps its default; a negative height asks for a
         // character height of 12 logical units.
         LOGFONTW lf{};
         lf.lfHeight = -12;
         return static_cast<HGDIOBJ>(CreateFontIndirectW(&lf));
     }},
};

class GdiObjects : public ::testing::TestWithParam<ObjectKind> {
protected:
    static void SetUpTestSuite() {
        // The first device context brings the stock objects that GDI makes
        // on demand; they stay for the life of the process.
        DeleteDC(CreateCompatibleDC(nullptr));
    }
};

TEST_P(GdiObjects, EachLiveObjectIsCountedOnceAndNoLongerAfterItIsDeleted) {
    // Twenty-five objects, so counting each once can be told apart from counting none or twice.
    constexpr size_t kMade = 25;
    const size_t before = CountGdiObjects();
    // Zero would mean nothing was counted at all, and the equalities below would say nothing.
    ASSERT_GT(before, 0u) << "not even the stock objects were counted";
    std::vector<HGDIOBJ> objects;
    for (size_t i = 0; i < kMade; ++i) {
        objects.push_back(GetParam().make());
        ASSERT_NE(objects.back(), nullptr);
    }
    EXPECT_EQ(CountGdiObjects(), before + kMade);
    for (HGDIOBJ object : objects) DeleteObject(object);
    EXPECT_EQ(CountGdiObjects(), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, GdiObjects, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<ObjectKind>& info) { return info.param.name; });

TEST(GdiObjectsOfADeviceContext, ADcAndTheBitmapSelectedIntoItCountTwoUntilBothAreGone) {
    // This test is outside the GdiObjects fixture, so it does the same warm-up itself.
    DeleteDC(CreateCompatibleDC(nullptr));
    const size_t before = CountGdiObjects();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(CountGdiObjects(), before + 2);
    // The original bitmap is selected back before DeleteDC, so the DC goes first and the count
    // falls by one while the bitmap still exists.
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_EQ(CountGdiObjects(), before + 1) << "the bitmap still exists";
    DeleteObject(bitmap);
    EXPECT_EQ(CountGdiObjects(), before);
}

// blocks allocations of bytes each.
struct Allocations {
    const char* name;
    size_t blocks;
    size_t bytes;
};

class HeapUseOf : public ::testing::TestWithParam<Allocations> {};

TEST_P(HeapUseOf, MallocIsCountedWhileItIsHeldAndNoLongerAfterFree) {
    const Allocations a = GetParam();
    // E.g. Small: 400 × 100 = 40000 bytes held between the first two measurements.
    const size_t held = a.blocks * a.bytes;
    std::vector<void*> blocks;
    // Reserved before the first measurement, so the vector's own buffer is already counted and
    // does not show up as growth.
    blocks.reserve(a.blocks);
    const HeapUse before = MeasureHeapUse();
    ASSERT_GT(before.busyBlocks, 0u) << "the process heaps were not walked";
    for (size_t i = 0; i < a.blocks; ++i) {
        blocks.push_back(std::malloc(a.bytes));
        ASSERT_NE(blocks.back(), nullptr);
    }
    const HeapUse during = MeasureHeapUse();
    for (void* block : blocks) std::free(block);
    const HeapUse after = MeasureHeapUse();
    const struct {
        const char* heaps;
        std::uint64_t before, during, after;
        std::uint64_t blocksBefore, blocksDuring, blocksAfter;
    } views[] = {
        {"all heaps", before.busyBytes, during.busyBytes, after.busyBytes, before.busyBlocks, during.busyBlocks,
         after.busyBlocks},
        {"the C runtime's heap", before.runtimeBytes, during.runtimeBytes, after.runtimeBytes, before.runtimeBlocks,
         during.runtimeBlocks, after.runtimeBlocks},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.heaps);
        // Held bytes plus overhead below a quarter of them: for Small, during lies in [before +
        // 40000, before + 50000).
        EXPECT_GE(v.during, v.before + held);
        EXPECT_LT(v.during, v.before + held + held / 4);
        EXPECT_GE(v.blocksDuring, v.blocksBefore + a.blocks);
        EXPECT_LT(v.after, v.before + held / 4);
        // For Large, 4 / 4 + 1 = 2, so fewer than before + 2 busy blocks may remain.
        EXPECT_LT(v.blocksAfter, v.blocksBefore + a.blocks / 4 + 1);
    }
    // The runtime's heap is one of all the heaps, so while other heaps hold blocks its count stays
    // below the total.
    EXPECT_LT(before.runtimeBlocks, before.busyBlocks) << "the other heaps hold blocks as well";
}

// Large asks for 4 blocks of 1 << 20 = 1048576 bytes each.
INSTANTIATE_TEST_SUITE_P(Sizes, HeapUseOf,
                         ::testing::Values(Allocations{"Small", 400, 100}, Allocations{"Medium", 200, 10000},
                                           Allocations{"Large", 4, 1 << 20}),
                         [](const ::testing::TestParamInfo<Allocations>& info) { return info.param.name; });

}  // namespace
