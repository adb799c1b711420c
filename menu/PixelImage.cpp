#include "menu/PixelImage.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Double to int32 toward zero, for results that must fit: values beyond the
// range (or NaN) give 0 rather than undefined behaviour.
int32_t TruncToInt32(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return 0;
    return static_cast<int32_t>(value);
}

// 4-bit fraction of a sample position: trunc(frac * 16 + 0.49), 0 to 16.
// The position is single precision; the 0.49 is added in double.
int32_t Fraction16(float position, int32_t whole)
{
    const float frac16 = (position - static_cast<float>(whole)) * 16.0f;
    return static_cast<int32_t>(static_cast<double>(frac16) + 0.49);
}

struct ColumnSample {
    int32_t c0;  // left neighbour
    int32_t c1;  // right neighbour; c0 itself where c0 + 1 is outside (weight 0)
    uint32_t fx; // weight of c1 in sixteenths
};

// The blend of the four neighbours, (16 - fy) ((16 - fx) p00 + fx p01) +
// fy ((16 - fx) p10 + fx p11), equals the sum with the weights
// (16 - fx)(16 - fy), fx (16 - fy), (16 - fx) fy and fx fy; it is computed
// row by row so that rows with fy 0 or 16 read only one source row.
// Blue and red share one 32-bit sum in separate 16-bit lanes, green is
// summed in place (shifted by 8). A row's lane holds at most 16 * 255, the
// full sum at most 256 * 255 + 127: no lane carries into the next, so every
// channel comes out as (sum + 127) / 256 exactly as a separate sum would.
struct RowBlend {
    uint32_t rb;
    uint32_t g;
};

inline RowBlend BlendColumns(const uint32_t* row, const ColumnSample& c)
{
    const uint32_t p0 = row[c.c0];
    const uint32_t p1 = row[c.c1];
    const uint32_t w0 = 16 - c.fx;
    return {(p0 & 0x00FF00FFu) * w0 + (p1 & 0x00FF00FFu) * c.fx,
            (p0 & 0x0000FF00u) * w0 + (p1 & 0x0000FF00u) * c.fx};
}

// (sum + 127) / 256 per channel of sums weighted to 256 in all; fourth byte 0.
inline uint32_t RoundBlend(uint32_t rb, uint32_t g)
{
    return (((rb + 0x007F007Fu) >> 8) & 0x00FF00FFu) | (((g + 0x00007F00u) >> 8) & 0x0000FF00u);
}

}  // namespace

PixelImage PixelImage::Blank(int32_t width, int32_t height)
{
    PixelImage image;
    if (width < 1 || height < 1 ||
        static_cast<int64_t>(width) * height > std::numeric_limits<int32_t>::max())
        return image;
    image.Width = width;
    image.Height = height;
    image.PixelCount = width * height;
    image.Pixels.assign(static_cast<size_t>(image.PixelCount), 0u);
    image.BitsPerPixel = 32;
    image.RowLength = width;
    return image;
}

bool PixelImage::HasPixels() const
{
    return Width > 0 && Height > 0 && RowLength >= Width &&
           Pixels.size() >= static_cast<size_t>(RowLength) * static_cast<size_t>(Height - 1) +
                                static_cast<size_t>(Width);
}

double ZoomDivisor(int step)
{
    switch (step) {
    case 1: return 4.0;
    case 2: return 3.5;
    case 3: return 3.0;
    case 4: return 2.5;
    case 5: return 2.0;
    case 6: return 1.5;
    case 7: return 1.0;
    case 8: return 1.5;
    case 9: return 2.0;
    case 10: return 2.5;
    default: return 1.0;
    }
}

PictureSize ScaledSize(int32_t width, int32_t height, double divisor)
{
    if (width < 1 || height < 1 || !(divisor > 0.0))
        return {};
    return {TruncToInt32(static_cast<double>(width) / divisor),
            TruncToInt32(static_cast<double>(height) / divisor)};
}

PixelImage ResampleBilinear(const PixelImage& source, int32_t width, int32_t height)
{
    if (!source.HasPixels())
        return {};
    PixelImage target = PixelImage::Blank(width, height);
    if (!target.HasPixels())
        return target;

    const int32_t sw = source.Width;
    const int32_t sh = source.Height;
    const float sx = width > 1 ? static_cast<float>(sw - 1) / static_cast<float>(width - 1) : 0.0f;
    const float sy = height > 1 ? static_cast<float>(sh - 1) / static_cast<float>(height - 1) : 0.0f;

    // The column neighbours and fractions are the same for every row.
    std::vector<ColumnSample> columns(static_cast<size_t>(width));
    for (int32_t x = 0; x < width; ++x) {
        const float u = static_cast<float>(x) * sx;
        const int32_t whole = static_cast<int32_t>(u);
        ColumnSample& c = columns[static_cast<size_t>(x)];
        c.c0 = std::min(whole, sw - 1);
        c.c1 = c.c0 + 1 < sw ? c.c0 + 1 : c.c0;
        c.fx = static_cast<uint32_t>(Fraction16(u, whole));
    }

    const uint32_t* const pixels = source.Pixels.data();
    const size_t stride = static_cast<size_t>(source.RowLength);
    uint32_t* out = target.Pixels.data();
    for (int32_t y = 0; y < height; ++y) {
        const float v = static_cast<float>(y) * sy;
        const int32_t whole = static_cast<int32_t>(v);
        int32_t base = whole;
        uint32_t fy = 0;
        if (whole >= sh - 1) {
            // At and past the last row the blend takes the last row whole.
            base = sh - 2;
            fy = 16;
        } else {
            fy = static_cast<uint32_t>(Fraction16(v, whole));
        }
        const int32_t r1 = base + 1;
        // A one-row source has base row -1 (fy 16, weight 0): no pointer to it.
        const int32_t r0 = base >= 0 ? base : r1;
        const uint32_t* const row0 = pixels + static_cast<size_t>(r0) * stride;
        const uint32_t* const row1 = pixels + static_cast<size_t>(r1) * stride;

        if (fy == 0) {
            for (const ColumnSample& c : columns) {
                const RowBlend b = BlendColumns(row0, c);
                *out++ = RoundBlend(b.rb << 4, b.g << 4);
            }
        } else if (fy == 16) {
            for (const ColumnSample& c : columns) {
                const RowBlend b = BlendColumns(row1, c);
                *out++ = RoundBlend(b.rb << 4, b.g << 4);
            }
        } else {
            const uint32_t wy0 = 16 - fy;
            for (const ColumnSample& c : columns) {
                const RowBlend b0 = BlendColumns(row0, c);
                const RowBlend b1 = BlendColumns(row1, c);
                *out++ = RoundBlend(b0.rb * wy0 + b1.rb * fy, b0.g * wy0 + b1.g * fy);
            }
        }
    }
    return target;
}

PixelImage ScalePixels(const PixelImage& source, double divisor)
{
    const PictureSize size = ScaledSize(source.Width, source.Height, divisor);
    return ResampleBilinear(source, size.Width, size.Height);
}

size_t Dib24Stride(int32_t width)
{
    if (width < 1)
        return 0;
    return (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
}

bool PixelImageFromDib24(std::span<const uint8_t> bits, int32_t width, int32_t height,
                         size_t stride, DibRowOrder order, PixelImage& out)
{
    if (width < 1 || height < 1 ||
        static_cast<int64_t>(width) * height > std::numeric_limits<int32_t>::max())
        return false;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    if (stride < rowBytes || bits.size() < rowBytes)
        return false;
    // The last row needs only its pixels, not its fill bytes.
    const size_t rowsBefore = static_cast<size_t>(height - 1);
    if (rowsBefore > 0 && stride > (bits.size() - rowBytes) / rowsBefore)
        return false;

    PixelImage image = PixelImage::Blank(width, height);
    for (int32_t i = 0; i < height; ++i) {
        // Buffer row i is picture row i from the top (top-down) or from the
        // bottom (bottom-up); the picture's top row is stored last.
        const int32_t storedRow = order == DibRowOrder::TopDown ? height - 1 - i : i;
        const uint8_t* src = bits.data() + static_cast<size_t>(i) * stride;
        uint32_t* dst = image.Pixels.data() + static_cast<size_t>(storedRow) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x, src += 3)
            dst[x] = MakePixel(src[0], src[1], src[2]);
    }
    out = std::move(image);
    return true;
}

bool PixelImageFromPackedDib(std::span<const uint8_t> resource, PixelImage& out)
{
    constexpr size_t kInfoHeaderSize = 40;
    if (resource.size() < kInfoHeaderSize)
        return false;
    const auto u16 = [&](size_t at) {
        return static_cast<uint16_t>(resource[at] | resource[at + 1] << 8);
    };
    const auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(resource[at]) | static_cast<uint32_t>(resource[at + 1]) << 8 |
               static_cast<uint32_t>(resource[at + 2]) << 16 | static_cast<uint32_t>(resource[at + 3]) << 24;
    };
    const uint32_t headerSize = u32(0);
    const auto width = static_cast<int32_t>(u32(4));
    const auto height = static_cast<int32_t>(u32(8));
    const uint16_t planes = u16(12);
    const uint16_t bitCount = u16(14);
    const uint32_t compression = u32(16);
    const uint32_t coloursUsed = u32(32);
    if (headerSize < kInfoHeaderSize || headerSize > resource.size() || planes != 1 || bitCount != 24 ||
        compression != 0 || height == 0 || height == std::numeric_limits<int32_t>::min())
        return false;
    // A 24-bit picture may still carry colour entries (an optimisation
    // hint); the rows start after them.
    if (coloursUsed > (resource.size() - headerSize) / 4)
        return false;
    const size_t rowsAt = headerSize + static_cast<size_t>(coloursUsed) * 4;
    const DibRowOrder order = height < 0 ? DibRowOrder::TopDown : DibRowOrder::BottomUp;
    return PixelImageFromDib24(resource.subspan(rowsAt), width, height < 0 ? -height : height,
                               Dib24Stride(width), order, out);
}

DibHeader32 MakeDibHeader32(const PixelImage& image)
{
    DibHeader32 header;
    header.biWidth = image.Width;
    header.biHeight = image.Height;
    header.biSizeImage = static_cast<uint32_t>(image.Width) * static_cast<uint32_t>(image.Height) * 4u;
    return header;
}
