// Build-time generator of Setup's window icon: a tile in the title window's
// blue with a light arrow pointing down into a tray, at 32 and 16 pixels,
// 32 bits per pixel with alpha, written as an .ico file.
//
//   make_setup_icon OUTPUT.ico
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Values are written little-endian, low byte first: put32(b, 40) appends 28 00 00 00.
void put8(Bytes& b, unsigned v) { b.push_back(static_cast<std::uint8_t>(v)); }
void put16(Bytes& b, unsigned v) {
    put8(b, v & 0xFF);
    put8(b, (v >> 8) & 0xFF);
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

struct Colour {
    double r, g, b;
};

constexpr Colour kTile{0, 124, 170};
constexpr Colour kRim{0, 84, 120};
constexpr Colour kMark{230, 230, 230};

// Signed distance to a rounded rectangle centred at (cx, cy).
double roundedBox(double x, double y, double cx, double cy, double halfW, double halfH, double radius) {
    // Negative inside the box, zero on its edge and positive outside. For the tile's centre (0.5,
    // 0.5) with half size 0.47 and radius 0.16, qx and qy are both -0.31 and the result is -0.31 -
    // 0.16 = -0.47.
    const double qx = std::abs(x - cx) - (halfW - radius);
    const double qy = std::abs(y - cy) - (halfH - radius);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

// Whether (x, y), in units of the icon's size, lies on the arrow or the tray.
bool onMark(double x, double y) {
    const bool shaft = std::abs(x - 0.5) <= 0.08 && y >= 0.18 && y <= 0.50;
    // The head is a triangle whose half width shrinks to zero at y = 0.66; at y = 0.42 it is 0.24
    // * 0.95 = 0.228.
    const bool head = y >= 0.42 && y <= 0.66 && std::abs(x - 0.5) <= (0.66 - y) * 0.95;
    const bool trayBottom = y >= 0.74 && y <= 0.82 && x >= 0.22 && x <= 0.78;
    const bool traySides = y >= 0.60 && y <= 0.82 && ((x >= 0.22 && x <= 0.30) || (x >= 0.70 && x <= 0.78));
    return shaft || head || trayBottom || traySides;
}

// One image as BGRA rows top-down, 4x4 supersampled.
std::vector<std::uint8_t> render(int n) {
    // Zero-filled, so pixels that no sample covers stay fully transparent.
    std::vector<std::uint8_t> px(static_cast<size_t>(n) * n * 4, 0);
    constexpr int kSamples = 4;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Each sample lies at the centre of its sub-cell: for x = 0, sx = 0 and n =
                    // 32, u is 0.125 / 32.
                    const double u = (x + (sx + 0.5) / kSamples) / n;
                    const double v = (y + (sy + 0.5) / kSamples) / n;
                    const double d = roundedBox(u, v, 0.5, 0.5, 0.47, 0.47, 0.16);
                    // Samples outside the tile add neither colour nor coverage, which is what
                    // softens the rounded edge.
                    if (d > 0) continue;
                    // The mark is drawn over both rim and tile; the rim is the band within 0.05 of
                    // the tile's edge.
                    const Colour& c = onMark(u, v) ? kMark : d > -0.05 ? kRim : kTile;
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    a += 1;
                }
            }
            if (a == 0) continue;
            std::uint8_t* p = &px[(static_cast<size_t>(y) * n + x) * 4];
            // Colour is averaged over the covered samples only, while alpha is the covered share:
            // 12 of 16 samples give 0.75 and alpha 191.
            const double coverage = a / (kSamples * kSamples);
            p[0] = static_cast<std::uint8_t>(std::lround(b / a));
            p[1] = static_cast<std::uint8_t>(std::lround(g / a));
            p[2] = static_cast<std::uint8_t>(std::lround(r / a));
            p[3] = static_cast<std::uint8_t>(std::lround(coverage * 255));
        }
    }
    return px;
}

// The image as an icon resource: BITMAPINFOHEADER with doubled height,
// colour rows bottom-up, then the AND mask (1 = transparent).
Bytes iconDib(int n) {
    const std::vector<std::uint8_t> px = render(n);
    // Mask rows are padded to whole 32-bit units: for n = 32 and for n = 16 alike, a row is 4
    // bytes.
    const int maskRow = (n + 31) / 32 * 4;
    Bytes b;
    put32(b, 40);
    put32(b, static_cast<std::uint32_t>(n));
    // The height is doubled because the image holds the colour rows followed by the mask.
    put32(b, static_cast<std::uint32_t>(2 * n));
    put16(b, 1);
    put16(b, 32);
    put32(b, 0);
    // The image size covers colour and mask: for n = 32 it is (128 + 4) * 32 = 4224.
    put32(b, static_cast<std::uint32_t>((n * 4 + maskRow) * n));
    for (int i = 0; i < 4; ++i) put32(b, 0);
    // The rows are copied bottom-up, the last rendered row first, as the positive height requires.
    for (int y = n - 1; y >= 0; --y)
        b.insert(b.end(), px.begin() + static_cast<long>(y) * n * 4, px.begin() + static_cast<long>(y + 1) * n * 4);
    for (int y = n - 1; y >= 0; --y) {
        Bytes row(static_cast<size_t>(maskRow), 0);
        for (int x = 0; x < n; ++x)
            if (px[(static_cast<size_t>(y) * n + x) * 4 + 3] == 0)
                row[static_cast<size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.ico\n", argv[0]);
        return 2;
    }
    // The order of sizes must match dibs, because the directory loop below indexes both by i.
    const int sizes[] = {32, 16};
    std::vector<Bytes> dibs;
    for (int n : sizes) dibs.push_back(iconDib(n));

    Bytes file;
    put16(file, 0);
    put16(file, 1);
    put16(file, static_cast<unsigned>(dibs.size()));
    // The first image starts after the 6-byte header and one 16-byte entry per image: at 38 for
    // two images.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(dibs.size());
    for (size_t i = 0; i < dibs.size(); ++i) {
        put8(file, static_cast<unsigned>(sizes[i]));
        put8(file, static_cast<unsigned>(sizes[i]));
        put8(file, 0);
        put8(file, 0);
        put16(file, 1);
        put16(file, 32);
        put32(file, static_cast<std::uint32_t>(dibs[i].size()));
        put32(file, offset);
        offset += static_cast<std::uint32_t>(dibs[i].size());
    }
    for (const Bytes& dib : dibs) file.insert(file.end(), dib.begin(), dib.end());

    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose is checked even after a short write, so either failure reports and returns 1.
    if (std::fclose(out) != 0 || !ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
