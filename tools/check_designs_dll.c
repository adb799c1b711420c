/* Loads LumidorRes.dll the way the program does and checks every bitmap of
 * every design.
 *
 *   check_designs_dll.exe [DLL] [BMP-DIR]
 *
 * DLL defaults to "LumidorRes.dll" (found by the system's library search, as
 * the program finds it). The library is loaded twice: as a normal module and
 * as a data file. For each handle:
 *   - each button picture loads as a device-independent section
 *     (LoadImageW, IMAGE_BITMAP, LR_CREATEDIBSECTION) of 120 x 120 pixels at
 *     24 bits per pixel, and GetDIBits gives it as rows of width x 3 bytes,
 *     top row first, the way the design store reads it;
 *   - each preview loads with LoadBitmapW in its expected size;
 *   - a name that is not in the library does not load.
 * With BMP-DIR the pixels are compared with the BMP files the library was
 * built from.
 *
 * Prints one line per failed check and "N passed, N failed"; exit code 1
 * when anything failed.
 */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const wchar_t *const kDesigns[] = {L"Standard", L"Maus", L"Punkte", L"Kontrast"};
static const wchar_t *const kPictures[] = {
    L"Left", L"Right", L"Middle", L"2Left", L"Drag", L"Setup",
    L"Macro_A", L"Macro_B", L"Macro_C", L"Macro_D", L"Macro_E"};
static const wchar_t kStates[] = L"UDF";
static const struct {
    const wchar_t *name;
    int width, height;
} kPreviews[] = {
    {L"PREVDYN", 100, 80}, {L"PREVHOR", 100, 16}, {L"PREVVER", 16, 100}, {L"PREV2COL", 28, 52}};
enum { kPictureSize = 120 };

static int g_passed, g_failed;

static int Check(int ok, const wchar_t *what, const wchar_t *name)
{
    if (ok) {
        ++g_passed;
    } else {
        ++g_failed;
        wprintf(L"FAILED: %ls: %ls\n", name, what);
    }
    return ok;
}

/* The BMP file of a resource: its pixel rows as stored (bottom row first,
 * padded to four bytes), or NULL when there is no BMP directory. */
static unsigned char *ReadBmpPixels(const wchar_t *dir, const wchar_t *name, int w, int h)
{
    wchar_t path[MAX_PATH];
    FILE *f;
    long size, want = 54 + (long)((w * 3 + 3) & ~3) * h;
    unsigned char *data;

    if (!dir)
        return NULL;
    swprintf(path, MAX_PATH, L"%ls\\%ls.bmp", dir, name);
    f = _wfopen(path, L"rb");
    if (!f)
        return NULL;
    fseek(f, 0, SEEK_END);
    size = ftell(f);
    fseek(f, 0, SEEK_SET);
    data = size == want ? malloc(size) : NULL;
    if (data && fread(data, 1, size, f) != (size_t)size) {
        free(data);
        data = NULL;
    }
    fclose(f);
    if (data)
        memmove(data, data + 54, size - 54);
    return data;
}

static void CheckPicture(HMODULE lib, const wchar_t *name, const wchar_t *bmpDir)
{
    HBITMAP bmp = (HBITMAP)LoadImageW(lib, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    DIBSECTION ds;
    if (!Check(bmp != NULL, L"does not load as a DIB section", name))
        return;
    if (Check(GetObjectW(bmp, sizeof ds, &ds) == sizeof ds, L"is not a DIB section", name)
        && Check(ds.dsBm.bmWidth == kPictureSize && ds.dsBm.bmHeight == kPictureSize,
                 L"is not 120 x 120", name)
        && Check(ds.dsBmih.biBitCount == 24, L"is not 24 bits per pixel", name)) {
        /* Read as the design store does: 24-bit rows, top row first. */
        const int w = kPictureSize, h = kPictureSize, row = w * 3;
        unsigned char *top = malloc((size_t)row * h);
        unsigned char *file = ReadBmpPixels(bmpDir, name, w, h);
        BITMAPINFO bi;
        HDC dc = GetDC(NULL);
        memset(&bi, 0, sizeof bi);
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        bi.bmiHeader.biCompression = BI_RGB;
        Check(GetDIBits(dc, bmp, 0, h, top, &bi, DIB_RGB_COLORS) == h,
              L"GetDIBits does not give all rows", name);
        ReleaseDC(NULL, dc);
        if (bmpDir && Check(file != NULL, L"has no matching BMP file", name)) {
            int r, same = 1;
            for (r = 0; r < h && same; ++r)
                same = memcmp(top + (size_t)r * row, file + (size_t)(h - 1 - r) * row, row) == 0;
            Check(same, L"pixels differ from the BMP file", name);
        }
        free(file);
        free(top);
    }
    DeleteObject(bmp);
}

static void CheckPreview(HMODULE lib, const wchar_t *name, int w, int h, const wchar_t *bmpDir)
{
    HBITMAP bmp = LoadBitmapW(lib, name);
    BITMAP bm;
    if (!Check(bmp != NULL, L"does not load with LoadBitmapW", name))
        return;
    if (Check(GetObjectW(bmp, sizeof bm, &bm) == sizeof bm, L"is not a bitmap", name)
        && Check(bm.bmWidth == w && bm.bmHeight == h, L"has the wrong size", name)
        && bmpDir) {
        const int stride = (w * 3 + 3) & ~3;
        unsigned char *pixels = malloc((size_t)stride * h);
        unsigned char *file = ReadBmpPixels(bmpDir, name, w, h);
        BITMAPINFO bi;
        HDC dc = GetDC(NULL);
        memset(&bi, 0, sizeof bi);
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        bi.bmiHeader.biCompression = BI_RGB;
        if (Check(GetDIBits(dc, bmp, 0, h, pixels, &bi, DIB_RGB_COLORS) == h,
                  L"GetDIBits does not give all rows", name)
            && Check(file != NULL, L"has no matching BMP file", name)) {
            int r, same = 1;
            for (r = 0; r < h && same; ++r)
                same = memcmp(pixels + (size_t)r * stride, file + (size_t)r * stride, w * 3) == 0;
            Check(same, L"pixels differ from the BMP file", name);
        }
        ReleaseDC(NULL, dc);
        free(file);
        free(pixels);
    }
    DeleteObject(bmp);
}

static void CheckLibrary(HMODULE lib, const wchar_t *bmpDir)
{
    wchar_t name[64];
    size_t d, p, s;
    for (d = 0; d < ARRAYSIZE(kDesigns); ++d) {
        for (p = 0; p < ARRAYSIZE(kPictures); ++p) {
            for (s = 0; s < 3; ++s) {
                swprintf(name, ARRAYSIZE(name), L"%ls_%ls%lc", kDesigns[d], kPictures[p],
                         kStates[s]);
                CheckPicture(lib, name, bmpDir);
            }
        }
        for (p = 0; p < ARRAYSIZE(kPreviews); ++p) {
            swprintf(name, ARRAYSIZE(name), L"%ls_%ls", kDesigns[d], kPreviews[p].name);
            CheckPreview(lib, name, kPreviews[p].width, kPreviews[p].height, bmpDir);
        }
    }
    Check(LoadImageW(lib, L"Standard_LeftX", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION) == NULL,
          L"a name outside the library loads", L"Standard_LeftX");
}

int wmain(int argc, wchar_t **argv)
{
    const wchar_t *dll = argc > 1 ? argv[1] : L"LumidorRes.dll";
    const wchar_t *bmpDir = argc > 2 ? argv[2] : NULL;
    HMODULE lib = LoadLibraryW(dll);
    if (Check(lib != NULL, L"does not load as a module", dll)) {
        CheckLibrary(lib, bmpDir);
        FreeLibrary(lib);
    }
    lib = LoadLibraryExW(dll, NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (Check(lib != NULL, L"does not load as a data file", dll)) {
        CheckLibrary(lib, bmpDir);
        FreeLibrary(lib);
    }
    wprintf(L"check_designs_dll: %d passed, %d failed\n", g_passed, g_failed);
    return g_failed ? 1 : 0;
}
