// Scales button pictures exactly as the menu does, for the design check and
// the contact sheet: each picture is converted by the program's own DIB
// reader and resampled by its own ScalePixels with the zoom divisor of each
// step given on the command line.
//
//   design_scale STEP...
//
// Standard input: one or more 24-bit device-independent bitmaps as a
// BITMAP resource holds them (a 40-byte BITMAPINFOHEADER, then the rows,
// each filled up to a multiple of four bytes; a positive height means the
// bottom row comes first).
// Standard output: for every picture in input order and every step in
// command-line order, the width and the height as little-endian 32-bit
// integers, then width x height pixels as little-endian 32-bit values
// 0x00RRGGBB in storage order (bottom row first), as the program hands them
// to GDI.
//
// Exit code 0, or 2 with a message on standard error for a malformed input
// or a step outside 1 to 7.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "menu/PixelImage.h"

namespace {

int32_t ReadInt32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) |
                                (static_cast<uint32_t>(p[3]) << 24));
}

uint16_t ReadUInt16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void WriteInt32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "design_scale: %s\n", message.c_str());
    std::exit(2);
}

std::vector<uint8_t> ReadAll(std::FILE* f)
{
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.insert(data.end(), buffer, buffer + n);
    if (std::ferror(f))
        Fail("cannot read standard input");
    return data;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> steps;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        const long step = std::strtol(argv[i], &end, 10);
        if (*argv[i] == '\0' || *end != '\0' || step < 1 || step > 7)
            Fail(std::string("not a zoom step from 1 to 7: ") + argv[i]);
        steps.push_back(static_cast<int>(step));
    }
    if (steps.empty())
        Fail("usage: design_scale STEP... < pictures");

    const std::vector<uint8_t> input = ReadAll(stdin);
    std::vector<uint8_t> out;
    size_t pos = 0;
    for (int index = 0; pos < input.size(); ++index) {
        const std::string which = "picture " + std::to_string(index);
        if (input.size() - pos < 40)
            Fail(which + ": input ends inside its header");
        const uint8_t* h = input.data() + pos;
        const int32_t size = ReadInt32(h);
        const int32_t width = ReadInt32(h + 4);
        const int32_t height = ReadInt32(h + 8);
        const uint16_t bits = ReadUInt16(h + 14);
        const int32_t compression = ReadInt32(h + 16);
        if (size != 40 || bits != 24 || compression != 0)
            Fail(which + ": not an uncompressed 24-bit BITMAPINFOHEADER bitmap");
        if (width < 1 || width > 4096 || height == 0 || height < -4096 || height > 4096)
            Fail(which + ": size outside 1 to 4096 pixels");
        const int32_t rows = height < 0 ? -height : height;
        const size_t stride = Dib24Stride(width);
        const size_t length = stride * static_cast<size_t>(rows);
        pos += 40;
        if (input.size() - pos < length)
            Fail(which + ": input ends inside its pixels");
        PixelImage picture;
        if (!PixelImageFromDib24(std::span<const uint8_t>(input.data() + pos, length), width, rows,
                                 stride, height < 0 ? DibRowOrder::TopDown : DibRowOrder::BottomUp,
                                 picture))
            Fail(which + ": the DIB reader refused it");
        pos += length;
        for (int step : steps) {
            const PixelImage scaled = ScalePixels(picture, ZoomDivisor(step));
            if (!scaled.HasPixels())
                Fail(which + ": too small for step " + std::to_string(step));
            WriteInt32(out, static_cast<uint32_t>(scaled.Width));
            WriteInt32(out, static_cast<uint32_t>(scaled.Height));
            for (int32_t row = 0; row < scaled.Height; ++row)
                for (int32_t x = 0; x < scaled.Width; ++x)
                    WriteInt32(out, scaled.At(x, row));
        }
    }
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
        Fail("cannot write standard output");
    return 0;
}
