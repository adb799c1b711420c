// Unscaled button pictures in memory and the arithmetic that turns them into
// the pictures of a zoom step: the zoom divisor, the target size, the
// integer bilinear resampling and the conversion of 24-bit DIB rows into the
// stored 32-bit layout. Portable: the window code creates the bitmaps from
// the pixels and the header values computed here.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The pixels are handed to GDI as they lie in memory, bytes blue, green,
// red, 0; a 32-bit value 0x00RRGGBB has that layout only on little-endian
// machines, which every Windows target is.
static_assert(std::endian::native == std::endian::little,
              "PixelImage stores 0x00RRGGBB values as the bytes B, G, R, 0");

// One picture, rows stored bottom row first.
struct PixelImage {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t PixelCount = 0;          // Width * Height
    std::vector<uint32_t> Pixels;    // 0x00RRGGBB: bytes B, G, R, 0
    int32_t BitsPerPixel = 32;
    int32_t RowLength = 0;           // pixels per stored row = Width

    // A picture of the given size, all pixels 0 (black). Sizes below 1
    // give an empty picture.
    static PixelImage Blank(int32_t width, int32_t height);

    // False for a picture whose loading failed or that was never loaded;
    // such a picture is never scaled.
    bool HasPixels() const;

    // Stored row 0 is the bottom row of the picture.
    uint32_t At(int32_t x, int32_t storedRow) const
    {
        return Pixels[static_cast<size_t>(storedRow) * static_cast<size_t>(RowLength) +
                      static_cast<size_t>(x)];
    }

    friend bool operator==(const PixelImage&, const PixelImage&) = default;
};

constexpr uint32_t MakePixel(uint8_t blue, uint8_t green, uint8_t red)
{
    return static_cast<uint32_t>(blue) | (static_cast<uint32_t>(green) << 8) |
           (static_cast<uint32_t>(red) << 16);
}
constexpr uint8_t PixelBlue(uint32_t p) { return static_cast<uint8_t>(p); }
constexpr uint8_t PixelGreen(uint32_t p) { return static_cast<uint8_t>(p >> 8); }
constexpr uint8_t PixelRed(uint32_t p) { return static_cast<uint8_t>(p >> 16); }

// Factor by which the stored pictures are divided at a zoom step: 4.0 at
// step 1 down to 1.0 at step 7, 1.5 / 2.0 / 2.5 at steps 8 / 9 / 10, and
// 1.0 for every other value (0, negatives, 11 and above).
double ZoomDivisor(int step);

struct PictureSize {
    int32_t Width = 0;
    int32_t Height = 0;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// Size of a picture of width x height divided by the divisor: each side
// divided in double precision and truncated toward zero (120 / 3.5 = 34).
PictureSize ScaledSize(int32_t width, int32_t height, double divisor);

// Integer bilinear resampling of the source to width x height, both images
// addressed in storage order. Scale factors (source side - 1) / (target
// side - 1) in single precision; each target pixel blends up to four source
// pixels with 4-bit fractions (weights summing to 256) and rounds each
// channel with (sum + 127) / 256; the fourth byte is 0. A neighbour outside
// the source has weight 0 and is never read, so the last target row and
// column take the last source row and column, and equal sizes copy the
// source unchanged.
// A target side of 1 takes the first source column or row. Returns an empty
// picture when the source has no pixels or a target side is below 1.
PixelImage ResampleBilinear(const PixelImage& source, int32_t width, int32_t height);

// The pixels of a picture at a zoom divisor: ScaledSize, then
// ResampleBilinear. Pictures that shrink below 2 pixels a side (stored
// sides below 8 at step 1) are outside what the resampling is meant for.
PixelImage ScalePixels(const PixelImage& source, double divisor);

// Rows of a 24-bit DIB as the loader finds them in memory.
enum class DibRowOrder {
    TopDown,   // the first row in the buffer is the top row (negative biHeight)
    BottomUp,  // the first row in the buffer is the bottom row (positive biHeight)
};

// Bytes per row of an uncompressed 24-bit DIB: width * 3 filled up to a
// multiple of four. 0 for widths below 1.
size_t Dib24Stride(int32_t width);

// Converts the pixels of a 24-bit DIB (bytes blue, green, red per pixel,
// each row `stride` bytes apart, the bytes past width * 3 being fill) into
// out: the picture's top row becomes stored row height - 1, its bottom row
// stored row 0, each pixel B, G, R, 0. Returns false, leaving out
// untouched, when a side is below 1, the stride is shorter than width * 3,
// or the buffer ends before the last pixel of the last row; nothing outside
// the buffer is read.
bool PixelImageFromDib24(std::span<const uint8_t> bits, int32_t width, int32_t height,
                         size_t stride, DibRowOrder order, PixelImage& out);

// Converts a bitmap resource as a resource library holds it: a packed DIB,
// that is a BITMAPINFOHEADER (or a larger header of the same start), the
// colour entries it counts, then the rows. Only uncompressed 24-bit
// pictures with one plane are taken, bottom-up or top-down; for anything
// else, and for a header or rows cut short, returns false and leaves out
// untouched, so that the caller can load the picture another way.
bool PixelImageFromPackedDib(std::span<const uint8_t> resource, PixelImage& out);

// BITMAPINFOHEADER values for building a screen bitmap from a picture's
// pixels with CreateDIBitmap / SetDIBits: field for field the Win32
// structure (40 bytes, same order, same types), no colour table follows.
struct DibHeader32 {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;          // positive: bottom row first
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 32;
    uint32_t biCompression = 0;    // BI_RGB
    uint32_t biSizeImage = 0;      // width * height * 4
    int32_t biXPelsPerMeter = 2834;
    int32_t biYPelsPerMeter = 2834;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
    friend bool operator==(const DibHeader32&, const DibHeader32&) = default;
};
static_assert(sizeof(DibHeader32) == 40, "must match BITMAPINFOHEADER");

DibHeader32 MakeDibHeader32(const PixelImage& image);
