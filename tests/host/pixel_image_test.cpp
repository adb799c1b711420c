#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menu/PixelImage.h"

namespace {

// A picture whose every pixel differs from its neighbours, so that a copy
// from the wrong place or a dropped channel shows.
PixelImage Pattern(int32_t width, int32_t height)
{
    PixelImage image = PixelImage::Blank(width, height);
    uint32_t state = 12345;
    for (uint32_t& p : image.Pixels) {
        state = state * 1103515245u + 12345u;
        p = (state >> 8) & 0x00FFFFFFu;
    }
    return image;
}

PixelImage Uniform(int32_t width, int32_t height, uint32_t pixel)
{
    PixelImage image = PixelImage::Blank(width, height);
    image.Pixels.assign(image.Pixels.size(), pixel);
    return image;
}

TEST(ZoomDivisorTest, TableOfStepsAndEverythingElseIsOne)
{
    const struct {
        int step;
        double divisor;
    } cases[] = {
        {1, 4.0}, {2, 3.5}, {3, 3.0}, {4, 2.5}, {5, 2.0}, {6, 1.5}, {7, 1.0},
        {8, 1.5}, {9, 2.0}, {10, 2.5},
        {0, 1.0}, {11, 1.0}, {12, 1.0}, {-1, 1.0}, {-4, 1.0}, {INT_MIN, 1.0}, {INT_MAX, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoomDivisor(c.step), c.divisor) << "step " << c.step;
}

TEST(ScaledSizeTest, StoredPictureOf120AtEachStep)
{
    // 120 / 3.5 = 34.28 and 120 / 1.5 = 80: truncated toward zero.
    const int32_t sides[] = {30, 34, 40, 48, 60, 80, 120};
    for (int step = 1; step <= 7; ++step) {
        const int32_t side = sides[step - 1];
        EXPECT_EQ(ScaledSize(120, 120, ZoomDivisor(step)), (PictureSize{side, side})) << "step " << step;
        const PixelImage scaled = ScalePixels(Pattern(120, 120), ZoomDivisor(step));
        EXPECT_EQ(scaled.Width, side) << "step " << step;
        EXPECT_EQ(scaled.Height, side) << "step " << step;
        EXPECT_EQ(scaled.PixelCount, side * side) << "step " << step;
        EXPECT_EQ(scaled.RowLength, side) << "step " << step;
        EXPECT_EQ(scaled.BitsPerPixel, 32) << "step " << step;
        EXPECT_EQ(scaled.Pixels.size(), static_cast<size_t>(side * side)) << "step " << step;
    }
}

TEST(ScaledSizeTest, EachSideTruncatedOnItsOwn)
{
    // 121 / 3.5 = 34.57, 57 / 3.5 = 16.29; 99 / 2.5 = 39.6, 10 / 2.5 = 4.
    EXPECT_EQ(ScaledSize(121, 57, 3.5), (PictureSize{34, 16}));
    EXPECT_EQ(ScaledSize(99, 10, 2.5), (PictureSize{39, 4}));
    EXPECT_EQ(ScaledSize(0, 120, 1.0), (PictureSize{}));
    EXPECT_EQ(ScaledSize(120, 120, 0.0), (PictureSize{}));
}

TEST(ResampleBilinearTest, StepSevenCopiesThePictureUnchanged)
{
    for (const PixelImage& source : {Pattern(120, 120), Pattern(37, 5), Pattern(2, 2)}) {
        const PixelImage copy = ScalePixels(source, ZoomDivisor(7));
        EXPECT_EQ(copy, source) << source.Width << " x " << source.Height;
    }
}

TEST(ResampleBilinearTest, LastTargetRowAndColumnTakeTheLastSourceRowAndColumn)
{
    // Red is full only in the last source column, green only in the last
    // stored row; blue varies everywhere. Any weight taken from another
    // column or row lowers red or green below 255.
    PixelImage source = PixelImage::Blank(120, 120);
    for (int32_t row = 0; row < 120; ++row) {
        for (int32_t x = 0; x < 120; ++x) {
            source.Pixels[static_cast<size_t>(row * 120 + x)] =
                MakePixel(static_cast<uint8_t>(x + row), row == 119 ? 255 : 0, x == 119 ? 255 : 0);
        }
    }
    for (int step = 1; step <= 7; ++step) {
        const PixelImage t = ScalePixels(source, ZoomDivisor(step));
        const int32_t last = t.Width - 1;
        for (int32_t i = 0; i < t.Width; ++i) {
            EXPECT_EQ(PixelRed(t.At(last, i)), 255) << "step " << step << ", row " << i;
            EXPECT_EQ(PixelGreen(t.At(i, last)), 255) << "step " << step << ", column " << i;
        }
        // The column and row before the last are not the source's last ones.
        EXPECT_LT(PixelRed(t.At(last - 1, 0)), 255) << "step " << step;
        EXPECT_LT(PixelGreen(t.At(0, last - 1)), 255) << "step " << step;
        // The last corner is the source's last corner exactly.
        EXPECT_EQ(t.At(last, last), source.At(119, 119)) << "step " << step;
        EXPECT_EQ(t.At(0, 0), source.At(0, 0)) << "step " << step;
    }
}

TEST(ResampleBilinearTest, TwoByTwoToThreeByThreeByHand)
{
    // Stored rows: row 0 = a b, row 1 = c d. Scale factors 1 / 2 = 0.5:
    // columns 0, 1, 2 sample u = 0, 0.5, 1 -> (column 0, fx 0), (column 0,
    // fx trunc(8 + 0.49) = 8), (column 1, fx 0; column 2 is outside and
    // unread). Rows 0, 1 the same with fy 0, 8; row 2 has v = 1 >= h - 1,
    // so base row 0 with fy 16. Per channel:
    //   middle of an edge: (128 p + 128 q + 127) / 256
    //   centre:            (64 (a + b + c + d) + 127) / 256
    // blue  a 0,   b 101, c 200, d 255:
    //   ab (12928 + 127) / 256 = 50   (50.99: the +127 rounds a half down)
    //   ac (25600 + 127) / 256 = 100,  bd (45568 + 127) / 256 = 178,
    //   cd (58240 + 127) / 256 = 227,  centre (35584 + 127) / 256 = 139
    // green a 255, b 0, c 0, d 0:
    //   ab = ac = (32640 + 127) / 256 = 127, bd = cd = 0,
    //   centre (16320 + 127) / 256 = 64
    // red   a 1, b 2, c 3, d 4:
    //   ab (384 + 127) / 256 = 1, ac (512 + 127) / 256 = 2,
    //   bd (768 + 127) / 256 = 3, cd (896 + 127) / 256 = 3,
    //   centre (640 + 127) / 256 = 2
    const uint32_t a = MakePixel(0, 255, 1);
    const uint32_t b = MakePixel(101, 0, 2);
    const uint32_t c = MakePixel(200, 0, 3);
    const uint32_t d = MakePixel(255, 0, 4);
    PixelImage source = PixelImage::Blank(2, 2);
    source.Pixels = {a, b, c, d};

    const PixelImage t = ResampleBilinear(source, 3, 3);
    const std::vector<uint32_t> expected = {
        a,                      MakePixel(50, 127, 1), b,
        MakePixel(100, 127, 2), MakePixel(139, 64, 2), MakePixel(178, 0, 3),
        c,                      MakePixel(227, 0, 3),  d,
    };
    EXPECT_EQ(t.Pixels, expected);
}

TEST(ResampleBilinearTest, FractionsRoundWithPointFortyNine)
{
    // 18 samples to 33, along a row and along a column: the scale factor
    // 17 / 32 = 0.53125 is exact in single precision. Sample 1 lies at
    // 0.53125: 8.5 + 0.49 gives the fraction 8 (rounding at one half would
    // give 9). Sample 31 lies at 16.46875: 7.5 + 0.49 gives 7, so source
    // sample 16 weighs 9 and sample 17 weighs 7 (sixteenths). With one
    // column or row the other direction adds a factor of 16.
    // Blue 0 at even and 255 at odd source samples:
    //   sample 1:  (128 * 0 + 128 * 255 + 127) / 256 = 127  (fraction 9: 143)
    //   sample 31: (144 * 0 + 112 * 255 + 127) / 256 = 112  (weights swapped
    //              or fraction 8: 143 or 127)
    PixelImage row = PixelImage::Blank(18, 1);
    for (int32_t i = 0; i < 18; ++i)
        row.Pixels[static_cast<size_t>(i)] = MakePixel(i % 2 == 1 ? 255 : 0, 0, 0);
    PixelImage column = row;
    column.Width = column.RowLength = 1;
    column.Height = 18;

    const PixelImage wide = ResampleBilinear(row, 33, 1);
    const PixelImage tall = ResampleBilinear(column, 1, 33);
    ASSERT_EQ(wide.Pixels.size(), 33u);
    ASSERT_EQ(tall.Pixels.size(), 33u);
    EXPECT_EQ(PixelBlue(wide.At(1, 0)), 127);
    EXPECT_EQ(PixelBlue(wide.At(31, 0)), 112);
    EXPECT_EQ(wide.At(32, 0), row.At(17, 0));
    EXPECT_EQ(PixelBlue(tall.At(0, 1)), 127);
    EXPECT_EQ(PixelBlue(tall.At(0, 31)), 112);
    EXPECT_EQ(tall.At(0, 32), column.At(0, 17));
}

TEST(ResampleBilinearTest, UniformPicturesStayUniformAtEveryStep)
{
    // Weights always sum to 256, so a flat colour comes out unchanged,
    // including full white, where each channel sum is at its largest.
    for (uint32_t colour : {0x00FFFFFFu, 0x00000000u, MakePixel(198, 198, 197), MakePixel(255, 0, 255),
                            MakePixel(0, 255, 0), MakePixel(1, 128, 254)}) {
        const PixelImage source = Uniform(120, 120, colour);
        for (int step = 1; step <= 7; ++step) {
            const PixelImage t = ScalePixels(source, ZoomDivisor(step));
            ASSERT_TRUE(t.HasPixels());
            for (uint32_t p : t.Pixels)
                ASSERT_EQ(p, colour) << std::hex << "colour " << colour << std::dec << ", step " << step;
        }
    }
}

TEST(ResampleBilinearTest, FourthByteIsAlwaysZero)
{
    PixelImage source = Pattern(120, 120);
    for (uint32_t& p : source.Pixels)
        p |= 0xAB000000u;
    for (int step = 1; step <= 7; ++step) {
        const PixelImage t = ScalePixels(source, ZoomDivisor(step));
        for (uint32_t p : t.Pixels)
            ASSERT_EQ(p >> 24, 0u) << "step " << step;
    }
}

TEST(ResampleBilinearTest, DegenerateSizesReadOnlyInsideTheSource)
{
    // One row or one column: the missing neighbour has weight 0 and must
    // not be read (the sanitizers see any read past the pixels).
    const uint32_t p = MakePixel(10, 20, 30);
    const uint32_t q = MakePixel(50, 60, 70);
    PixelImage single = PixelImage::Blank(1, 1);
    single.Pixels = {p};
    EXPECT_EQ(ResampleBilinear(single, 3, 2).Pixels, std::vector<uint32_t>(6, p));

    PixelImage wide = PixelImage::Blank(2, 1);
    wide.Pixels = {p, q};
    // Column 1 samples u = 0.5: (128 p + 128 q + 127) / 256 per channel.
    EXPECT_EQ(ResampleBilinear(wide, 3, 1).Pixels, (std::vector<uint32_t>{p, MakePixel(30, 40, 50), q}));

    PixelImage tall = PixelImage::Blank(1, 2);
    tall.Pixels = {p, q};
    EXPECT_EQ(ResampleBilinear(tall, 1, 3).Pixels, (std::vector<uint32_t>{p, MakePixel(30, 40, 50), q}));

    // A target side of 1 takes the first column or row.
    const PixelImage source = Pattern(4, 4);
    EXPECT_EQ(ResampleBilinear(source, 1, 1).Pixels, std::vector<uint32_t>{source.At(0, 0)});
}

TEST(ResampleBilinearTest, NothingFromAPictureWithoutPixels)
{
    EXPECT_FALSE(ResampleBilinear(PixelImage{}, 30, 30).HasPixels());
    PixelImage shortPixels = PixelImage::Blank(4, 4);
    shortPixels.Pixels.resize(15);
    EXPECT_FALSE(ResampleBilinear(shortPixels, 2, 2).HasPixels());
    EXPECT_FALSE(ResampleBilinear(Pattern(4, 4), 0, 2).HasPixels());
    EXPECT_FALSE(ResampleBilinear(Pattern(4, 4), 2, -1).HasPixels());
}

// A 24-bit DIB buffer of a picture with rows `stride` bytes apart; every
// fill byte is 0xEE so that a reader that does not skip it gets a wrong
// colour. Pixel (x, r), r counted from the top, is B = 10 x + r,
// G = 100 + x, R = 200 + r.
std::vector<uint8_t> Dib24(int32_t width, int32_t height, size_t stride, DibRowOrder order)
{
    std::vector<uint8_t> bits(stride * static_cast<size_t>(height), 0xEE);
    for (int32_t i = 0; i < height; ++i) {
        const int32_t r = order == DibRowOrder::TopDown ? i : height - 1 - i;
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* px = bits.data() + static_cast<size_t>(i) * stride + static_cast<size_t>(x) * 3;
            px[0] = static_cast<uint8_t>(10 * x + r);
            px[1] = static_cast<uint8_t>(100 + x);
            px[2] = static_cast<uint8_t>(200 + r);
        }
    }
    return bits;
}

uint32_t ExpectedDibPixel(int32_t x, int32_t r)
{
    return MakePixel(static_cast<uint8_t>(10 * x + r), static_cast<uint8_t>(100 + x),
                     static_cast<uint8_t>(200 + r));
}

TEST(Dib24StrideTest, RowsFilledToFourBytes)
{
    EXPECT_EQ(Dib24Stride(1), 4u);
    EXPECT_EQ(Dib24Stride(4), 12u);
    EXPECT_EQ(Dib24Stride(5), 16u);
    EXPECT_EQ(Dib24Stride(7), 24u);
    EXPECT_EQ(Dib24Stride(120), 360u);
    EXPECT_EQ(Dib24Stride(0), 0u);
}

TEST(PixelImageFromDib24Test, PaddedRowsInBothOrdersTopRowStoredLast)
{
    // Five pixels are 15 bytes; the rows are 16 (or 20) bytes apart. A
    // reader stepping 15 bytes per row would shear every row after the
    // first by one byte and pick up the 0xEE fill.
    const int32_t width = 5;
    const int32_t height = 3;
    for (DibRowOrder order : {DibRowOrder::TopDown, DibRowOrder::BottomUp}) {
        for (size_t stride : {Dib24Stride(width), size_t{20}}) {
            const std::vector<uint8_t> bits = Dib24(width, height, stride, order);
            PixelImage image;
            ASSERT_TRUE(PixelImageFromDib24(bits, width, height, stride, order, image));
            EXPECT_EQ(image.Width, width);
            EXPECT_EQ(image.Height, height);
            EXPECT_EQ(image.PixelCount, width * height);
            EXPECT_EQ(image.RowLength, width);
            EXPECT_EQ(image.BitsPerPixel, 32);
            ASSERT_EQ(image.Pixels.size(), static_cast<size_t>(width * height));
            for (int32_t r = 0; r < height; ++r)
                for (int32_t x = 0; x < width; ++x)
                    EXPECT_EQ(image.At(x, height - 1 - r), ExpectedDibPixel(x, r))
                        << (order == DibRowOrder::TopDown ? "top-down" : "bottom-up") << ", stride "
                        << stride << ", x " << x << ", row from top " << r;
        }
    }
}

TEST(PixelImageFromDib24Test, UnpaddedRowsWhenTheWidthFillsWholeWords)
{
    const std::vector<uint8_t> bits = Dib24(4, 2, 12, DibRowOrder::TopDown);
    PixelImage image;
    ASSERT_TRUE(PixelImageFromDib24(bits, 4, 2, 12, DibRowOrder::TopDown, image));
    EXPECT_EQ(image.Pixels, (std::vector<uint32_t>{ExpectedDibPixel(0, 1), ExpectedDibPixel(1, 1),
                                                   ExpectedDibPixel(2, 1), ExpectedDibPixel(3, 1),
                                                   ExpectedDibPixel(0, 0), ExpectedDibPixel(1, 0),
                                                   ExpectedDibPixel(2, 0), ExpectedDibPixel(3, 0)}));
}

TEST(PixelImageFromDib24Test, RefusesBuffersThatDoNotHoldThePicture)
{
    const int32_t width = 5;
    const int32_t height = 3;
    const size_t stride = 16;
    // The last row needs its 15 pixel bytes but not its fill byte.
    const std::vector<uint8_t> full = Dib24(width, height, stride, DibRowOrder::TopDown);
    const std::vector<uint8_t> lastRowUnfilled(full.begin(), full.end() - 1);
    const std::vector<uint8_t> truncated(full.begin(), full.end() - 2);

    const PixelImage before = Uniform(2, 2, 0x00123456u);
    PixelImage image = before;
    ASSERT_TRUE(PixelImageFromDib24(lastRowUnfilled, width, height, stride, DibRowOrder::TopDown, image));
    EXPECT_EQ(image.At(4, 0), ExpectedDibPixel(4, 2));

    const struct {
        const char* what;
        std::span<const uint8_t> bits;
        int32_t width;
        int32_t height;
        size_t stride;
    } refused[] = {
        {"buffer one byte short", truncated, width, height, stride},
        {"empty buffer", {}, width, height, stride},
        {"stride shorter than the pixels", full, width, height, 14},
        {"zero width", full, 0, height, stride},
        {"negative height", full, width, -3, stride},
        {"more rows than the buffer holds", full, width, height + 1, stride},
        {"stride that overflows the row offsets", full, width, height, SIZE_MAX / 2},
        {"pixel count beyond 32 bits", full, 65536, 65536, stride},
    };
    for (const auto& c : refused) {
        image = before;
        EXPECT_FALSE(PixelImageFromDib24(c.bits, c.width, c.height, c.stride, DibRowOrder::TopDown, image))
            << c.what;
        EXPECT_EQ(image, before) << c.what << ": the target must stay as it was";
    }
}

// A bitmap resource as the resource compiler stores it: header, `colours`
// colour entries, then the rows of Dib24 (bottom-up for a positive height).
struct PackedDibFields {
    uint32_t headerSize = 40;
    int32_t width = 5;
    int32_t height = 3;
    uint16_t planes = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t colours = 0;
};

std::vector<uint8_t> PackedDib(const PackedDibFields& f)
{
    std::vector<uint8_t> out(f.headerSize, 0);
    const auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes && at + i < out.size(); ++i)
            out[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    put(0, f.headerSize, 4);
    put(4, static_cast<uint32_t>(f.width), 4);
    put(8, static_cast<uint32_t>(f.height), 4);
    put(12, f.planes, 2);
    put(14, f.bitCount, 2);
    put(16, f.compression, 4);
    put(32, f.colours, 4);
    out.insert(out.end(), static_cast<size_t>(f.colours) * 4, 0x77);
    if (f.width > 0 && f.height != 0 && f.height != INT32_MIN) {
        const int32_t rows = f.height < 0 ? -f.height : f.height;
        const DibRowOrder order = f.height < 0 ? DibRowOrder::TopDown : DibRowOrder::BottomUp;
        const std::vector<uint8_t> bits = Dib24(f.width, rows, Dib24Stride(f.width), order);
        out.insert(out.end(), bits.begin(), bits.end());
    }
    return out;
}

TEST(PixelImageFromPackedDibTest, ReadsPlain24BitResourcesWhateverTheHeaderAndRowOrder)
{
    const struct {
        const char* what;
        PackedDibFields fields;
    } accepted[] = {
        {"bottom-up, as the resource compiler stores a .bmp", {}},
        {"top-down", {.height = -3}},
        {"larger header (version 5)", {.headerSize = 124}},
        {"colour entries before the rows", {.colours = 2}},
        {"rows without fill", {.width = 4, .height = 2}},
    };
    for (const auto& c : accepted) {
        const int32_t rows = c.fields.height < 0 ? -c.fields.height : c.fields.height;
        PixelImage image;
        ASSERT_TRUE(PixelImageFromPackedDib(PackedDib(c.fields), image)) << c.what;
        ASSERT_EQ(image.Width, c.fields.width) << c.what;
        ASSERT_EQ(image.Height, rows) << c.what;
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t x = 0; x < c.fields.width; ++x)
                ASSERT_EQ(image.At(x, rows - 1 - r), ExpectedDibPixel(x, r))
                    << c.what << ", x " << x << ", row from top " << r;
    }
}

TEST(PixelImageFromPackedDibTest, LeavesEverythingElseToTheCallerUntouched)
{
    const std::vector<uint8_t> plain = PackedDib({});
    std::vector<uint8_t> lastByteMissing = plain;
    lastByteMissing.resize(plain.size() - 2);
    std::vector<uint8_t> headerOnly(plain.begin(), plain.begin() + 40);
    std::vector<uint8_t> coloursBeyondTheEnd = plain;
    coloursBeyondTheEnd[32] = 0xFF;
    coloursBeyondTheEnd[35] = 0x3F;
    std::vector<uint8_t> headerBeyondTheEnd = plain;
    headerBeyondTheEnd[1] = 0x10;

    const struct {
        const char* what;
        std::vector<uint8_t> resource;
    } refused[] = {
        {"8 bits per pixel", PackedDib({.bitCount = 8, .colours = 256})},
        {"32 bits per pixel", PackedDib({.bitCount = 32})},
        {"run-length compressed", PackedDib({.compression = 1})},
        {"bit fields", PackedDib({.compression = 3})},
        {"two planes", PackedDib({.planes = 2})},
        {"core header (12 bytes)", PackedDib({.headerSize = 12})},
        {"height 0", PackedDib({.height = 0})},
        {"lowest height", PackedDib({.height = INT32_MIN})},
        {"width 0", PackedDib({.width = 0})},
        {"negative width", PackedDib({.width = -5})},
        {"rows cut short", lastByteMissing},
        {"header without rows", headerOnly},
        {"colour entries past the end", coloursBeyondTheEnd},
        {"header size past the end", headerBeyondTheEnd},
        {"shorter than a header", std::vector<uint8_t>(plain.begin(), plain.begin() + 39)},
        {"empty", {}},
    };
    const PixelImage before = Uniform(2, 2, 0x00123456u);
    for (const auto& c : refused) {
        PixelImage image = before;
        EXPECT_FALSE(PixelImageFromPackedDib(c.resource, image)) << c.what;
        EXPECT_EQ(image, before) << c.what << ": the target must stay as it was";
    }
}

TEST(MakeDibHeader32Test, HeaderOfAScaledPicture)
{
    const PixelImage image = ScalePixels(Pattern(120, 120), ZoomDivisor(2));
    const DibHeader32 h = MakeDibHeader32(image);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 34);
    EXPECT_EQ(h.biHeight, 34);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 32);
    EXPECT_EQ(h.biCompression, 0u);
    EXPECT_EQ(h.biSizeImage, 34u * 34u * 4u);
    EXPECT_EQ(h.biXPelsPerMeter, 2834);
    EXPECT_EQ(h.biYPelsPerMeter, 2834);
    EXPECT_EQ(h.biClrUsed, 0u);
    EXPECT_EQ(h.biClrImportant, 0u);
}

}  // namespace
