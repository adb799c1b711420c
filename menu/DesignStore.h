// The designs of the menu's button pictures: the resource library that
// holds them, the unscaled pixels of the current design and the screen
// bitmaps built from them for the zoom step in force.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "framework/Handles.h"
#include "menu/PixelImage.h"

// Normal, pressed and hover picture of one button. The buttons keep
// pointers to these members, so a set never moves; rebuilding replaces the
// bitmaps inside it.
struct PictureSet {
    UniqueBitmap normal;
    UniqueBitmap pressed;
    UniqueBitmap hover;
};

// Picture groups in store order.
enum PictureGroup : int {
    PictureLeft, PictureRight, PictureMiddle, Picture2Left, PictureDrag, PictureSetup,
    PictureMacroA, PictureMacroB, PictureMacroC, PictureMacroD, PictureMacroE,
    kPictureGroupCount
};

inline constexpr int kMaxDesigns = 50;
inline constexpr int kPreviewCount = 4;

struct DesignStore {
    std::array<std::wstring, kMaxDesigns> designNames;
    int designCount = 0;
    // Per group: normal ("U"), pressed ("D"), hover ("F").
    std::array<std::array<PixelImage, 3>, kPictureGroupCount> stored;
    std::array<PictureSet, kPictureGroupCount> pictureSets;
    UniqueBitmap zoomPreview;
    // "PREVDYN", "PREVHOR", "PREVVER", "PREV2COL" of the current design.
    std::array<UniqueBitmap, kPreviewCount> previews;
    COLORREF MenuBackColour = RGB(198, 198, 197);
    UniqueModule library;
    std::wstring currentDesign;
};

extern DesignStore g_Designs;

// The design of a new installation; it stands in for a design that cannot
// be loaded.
inline constexpr wchar_t kDefaultDesignName[] = L"Maus";

// Loads "LumidorRes.dll" and the design named in the settings, or the
// default design when that one cannot be loaded completely (the settings
// then name the default design); -1 when the library cannot be loaded or
// its default design is incomplete.
int LoadDesignLibrary();
// 0 on success or when the design is already current, -1 at the first
// missing picture.
int SelectDesign(const std::wstring& name);
int LoadPixelImage(const std::wstring& resourceName, PixelImage& target);
void ScaleAllPictures(int zoom);
void MakeZoomPreview(int zoom);
void ScalePicture(const PixelImage& source, double divisor, UniqueBitmap& target);
