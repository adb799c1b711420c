#include "menu/DesignStore.h"

#include <cstring>
#include <vector>

#include "base/AppState.h"
#include "settings/Settings.h"

DesignStore g_Designs;

namespace {

constexpr const wchar_t* kGroupNames[kPictureGroupCount] = {
    L"Left", L"Right", L"Middle", L"2Left", L"Drag", L"Setup",
    L"Macro_A", L"Macro_B", L"Macro_C", L"Macro_D", L"Macro_E",
};
// The pictures are read in this order; the first missing one stops the
// loading.
constexpr PictureGroup kLoadOrder[kPictureGroupCount] = {
    PictureLeft, PictureRight, PictureMiddle, PictureDrag, Picture2Left, PictureSetup,
    PictureMacroA, PictureMacroB, PictureMacroC, PictureMacroD, PictureMacroE,
};
constexpr const wchar_t* kStateSuffixes[3] = {L"U", L"D", L"F"};
constexpr const wchar_t* kPreviewNames[kPreviewCount] = {L"PREVDYN", L"PREVHOR", L"PREVVER", L"PREV2COL"};

std::wstring ResourceName(const std::wstring& design, const wchar_t* picture) {
    return design + L"_" + picture;
}

}  // namespace

int LoadDesignLibrary() {
    g_Designs.designNames[0] = L"Standard";
    g_Designs.designNames[1] = L"Maus";
    g_Designs.designNames[2] = L"Punkte";
    g_Designs.designNames[3] = L"Kontrast";
    g_Designs.designCount = 4;
    g_Designs.library.Reset(::LoadLibraryW(L"LumidorRes.dll"));
    if (!g_Designs.library) return -1;
    if (SelectDesign(g_Settings.DesignName) == 0) return 0;
    // A design this library does not have (a hand edit, a name from another
    // version or installation) must not keep the program from starting:
    // the default design stands in, and is kept from now on.
    if (SelectDesign(kDefaultDesignName) != 0) return -1;
    g_Settings.DesignName = kDefaultDesignName;
    return 0;
}

int SelectDesign(const std::wstring& name) {
    if (!g_Designs.currentDesign.empty() && name == g_Designs.currentDesign) return 0;
    // Only a design loaded completely counts as the current one.
    g_Designs.currentDesign.clear();
    for (auto& group : g_Designs.stored)
        for (PixelImage& picture : group) picture = PixelImage{};
    g_Designs.MenuBackColour = RGB(198, 198, 197);

    for (int i = 0; i < kPreviewCount; ++i) {
        g_Designs.previews[i].Reset();
        const std::wstring resource = ResourceName(name, kPreviewNames[i]);
        g_Designs.previews[i].Reset(::LoadBitmapW(g_Designs.library.Get(), resource.c_str()));
        if (!g_Designs.previews[i]) return -1;
    }
    for (PictureGroup group : kLoadOrder) {
        for (int state = 0; state < 3; ++state) {
            const std::wstring resource =
                ResourceName(name, kGroupNames[group]) + kStateSuffixes[state];
            if (LoadPixelImage(resource, g_Designs.stored[group][state]) != 0) return -1;
        }
    }
    g_Designs.currentDesign = name;
    ScaleAllPictures(g_CurrentZoom);
    MakeZoomPreview(g_Settings.Zoom);
    return 0;
}

int LoadPixelImage(const std::wstring& resourceName, PixelImage& target) {
    if (!g_Designs.library) return -1;
    // The pictures the library holds are plain 24-bit DIBs, read straight
    // from the mapped resource: the same pixels LoadImage would give, without
    // a bitmap object and a conversion per picture. Any other kind of bitmap
    // goes through LoadImage.
    HRSRC found = ::FindResourceW(g_Designs.library.Get(), resourceName.c_str(), RT_BITMAP);
    if (!found) return -1;
    if (HGLOBAL loaded = ::LoadResource(g_Designs.library.Get(), found)) {
        const auto* data = static_cast<const uint8_t*>(::LockResource(loaded));
        const DWORD size = ::SizeofResource(g_Designs.library.Get(), found);
        if (data && PixelImageFromPackedDib(std::span<const uint8_t>(data, size), target)) return 0;
    }
    UniqueBitmap bitmap(static_cast<HBITMAP>(::LoadImageW(g_Designs.library.Get(), resourceName.c_str(),
                                                          IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    if (!bitmap) return -1;
    DIBSECTION dib{};
    if (::GetObjectW(bitmap.Get(), sizeof(dib), &dib) != sizeof(dib)) return -1;
    const int32_t width = dib.dsBm.bmWidth;
    const int32_t height = dib.dsBm.bmHeight;
    if (width < 1 || height < 1) return -1;

    // Read the pixels back as a top-down 24-bit DIB. GetDIBits fills each
    // row up to a multiple of four bytes; the converter skips that fill.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    const size_t stride = Dib24Stride(width);
    std::vector<uint8_t> bits(stride * static_cast<size_t>(height));
    const ClientDC screen(nullptr);
    const int rows = ::GetDIBits(screen.Get(), bitmap.Get(), 0, static_cast<UINT>(height), bits.data(), &info,
                                 DIB_RGB_COLORS);
    if (rows != height) return -1;
    return PixelImageFromDib24(bits, width, height, stride, DibRowOrder::TopDown, target) ? 0 : -1;
}

namespace {

void ScalePictureFor(HDC screen, const PixelImage& source, double divisor, UniqueBitmap& target) {
    const PixelImage scaled = ScalePixels(source, divisor);
    if (!scaled.HasPixels()) return;
    const DibHeader32 header = MakeDibHeader32(scaled);
    BITMAPINFO info{};
    static_assert(sizeof(header) == sizeof(info.bmiHeader));
    std::memcpy(&info.bmiHeader, &header, sizeof(header));
    target.Reset(::CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, scaled.Pixels.data(), &info, DIB_RGB_COLORS));
}

}  // namespace

void ScalePicture(const PixelImage& source, double divisor, UniqueBitmap& target) {
    const ClientDC screen(nullptr);
    ScalePictureFor(screen.Get(), source, divisor, target);
}

void ScaleAllPictures(int zoom) {
    const double divisor = ZoomDivisor(zoom);
    // One screen context for all 33 bitmaps: under Wine each GetDC is a
    // round trip to the server.
    const ClientDC screen(nullptr);
    for (int group = 0; group < kPictureGroupCount; ++group) {
        PictureSet& set = g_Designs.pictureSets[group];
        UniqueBitmap* targets[3] = {&set.normal, &set.pressed, &set.hover};
        for (int state = 0; state < 3; ++state) {
            const PixelImage& source = g_Designs.stored[group][state];
            if (source.HasPixels()) ScalePictureFor(screen.Get(), source, divisor, *targets[state]);
        }
    }
}

void MakeZoomPreview(int zoom) {
    const PixelImage& left = g_Designs.stored[PictureLeft][0];
    if (left.HasPixels()) ScalePicture(left, ZoomDivisor(zoom), g_Designs.zoomPreview);
}
