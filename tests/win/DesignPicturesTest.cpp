// The button pictures of the real LumidorRes.dll of the build, read the way
// the program reads them at every start, against what the system's own
// bitmap loader makes of the same resources.
#include <gtest/gtest.h>

#include <windows.h>

#include <span>
#include <string>
#include <vector>

#include "menu/DesignStore.h"
#include "menu/PixelImage.h"
#include "tests/win/harness/Harness.h"

namespace {

using lumidor_test::Narrow;

// The picture as LoadImage gives it: a DIB section, its pixels read back
// as a top-down 24-bit DIB.
bool ReadThroughLoadImage(HMODULE library, const std::wstring& name, PixelImage& out) {
    // LR_CREATEDIBSECTION keeps the bitmap as a DIB section instead of converting it to the
    // display's format.
    HBITMAP bitmap = static_cast<HBITMAP>(
        ::LoadImageW(library, name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap) return false;
    BITMAP info{};
    ::GetObjectW(bitmap, sizeof(info), &info);
    BITMAPINFO request{};
    request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    request.bmiHeader.biWidth = info.bmWidth;
    // A negative height asks GetDIBits for top-down rows, which matches DibRowOrder::TopDown
    // below.
    request.bmiHeader.biHeight = -info.bmHeight;
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 24;
    request.bmiHeader.biCompression = BI_RGB;
    const size_t stride = Dib24Stride(info.bmWidth);
    std::vector<uint8_t> bits(stride * static_cast<size_t>(info.bmHeight));
    // The screen DC is only the device context GetDIBits needs for the conversion, and it is
    // released straight away.
    HDC screen = ::GetDC(nullptr);
    const int rows = ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(info.bmHeight), bits.data(), &request,
                                 DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(bitmap);
    // Succeeds only if GetDIBits copied every row and the conversion into out also succeeds.
    return rows == info.bmHeight &&
           PixelImageFromDib24(bits, info.bmWidth, info.bmHeight, stride, DibRowOrder::TopDown, out);
}

// Names are the design name, an underscore, the group and the state, for example "<design>_LeftU".
// Each picture is read two ways, straight from the resource bytes and through LoadPixelImage, and
// both must equal what LoadImage gives.
TEST(DesignPictures, EveryButtonPictureReadsAsTheSystemsBitmapLoaderGivesIt) {
    ::SetDllDirectoryW(LUMIDOR_DIST_DIR);
    ASSERT_EQ(LoadDesignLibrary(), 0) << "LumidorRes.dll not found in " << Narrow(LUMIDOR_DIST_DIR);
    const wchar_t* const groups[] = {L"Left",    L"Right",   L"Middle",  L"2Left",   L"Drag",   L"Setup",
                                     L"Macro_A", L"Macro_B", L"Macro_C", L"Macro_D", L"Macro_E"};
    int compared = 0;
    for (int design = 0; design < g_Designs.designCount; ++design) {
        for (const wchar_t* group : groups) {
            for (const wchar_t* state : {L"U", L"D", L"F"}) {
                const std::wstring name = g_Designs.designNames[design] + L"_" + group + state;
                PixelImage expected;
                ASSERT_TRUE(ReadThroughLoadImage(g_Designs.library.Get(), name, expected)) << Narrow(name);
                // Every picture of the library is one the fast path takes.
                HRSRC found = ::FindResourceW(g_Designs.library.Get(), name.c_str(), RT_BITMAP);
                ASSERT_NE(found, nullptr) << Narrow(name);
                const auto* data = static_cast<const uint8_t*>(
                    ::LockResource(::LoadResource(g_Designs.library.Get(), found)));
                PixelImage inPlace;
                ASSERT_TRUE(PixelImageFromPackedDib(
                    std::span<const uint8_t>(data, ::SizeofResource(g_Designs.library.Get(), found)), inPlace))
                    << Narrow(name) << " is not read in place";
                PixelImage read;
                ASSERT_EQ(LoadPixelImage(name, read), 0) << Narrow(name);
                // Both readings must have exactly the same size and pixels as the LoadImage
                // reading.
                for (const PixelImage* image : {&inPlace, &read}) {
                    ASSERT_EQ(image->Width, expected.Width) << Narrow(name);
                    ASSERT_EQ(image->Height, expected.Height) << Narrow(name);
                    EXPECT_TRUE(image->Pixels == expected.Pixels) << Narrow(name) << ": other pixels";
                }
                ++compared;
            }
        }
    }
    // 4 designs times 11 groups times 3 states makes 132 pictures, so this also checks that
    // designCount is 4.
    EXPECT_EQ(compared, 4 * 11 * 3);
}

TEST(DesignPictures, AMissingPictureLeavesTheTargetAsItWas) {
    ::SetDllDirectoryW(LUMIDOR_DIST_DIR);
    ASSERT_EQ(LoadDesignLibrary(), 0);
    // One pixel is set to a non-blank value, so a target reset to blank would show up as different
    // from before.
    PixelImage target = PixelImage::Blank(3, 2);
    target.Pixels[4] = 0x00ABCDEFu;
    const PixelImage before = target;
    EXPECT_EQ(LoadPixelImage(L"Standard_NoSuchPictureU", target), -1);
    EXPECT_TRUE(target == before);
}

}  // namespace
