// Build-time generator for Lumidor's sounds, drag cursor and program icons.
// The artwork is described here as simple geometry and rendered with 4x4
// supersampling, so no binary files live in the source tree.
//
// Usage: gen_assets OUTDIR
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr double kPi = std::numbers::pi;

// ---------------------------------------------------------------- output

void put8(Bytes& b, unsigned v) { b.push_back(static_cast<std::uint8_t>(v & 0xFF)); }
void put16(Bytes& b, unsigned v) { put8(b, v); put8(b, v >> 8); }
void put32(Bytes& b, std::uint32_t v) { put16(b, v & 0xFFFF); put16(b, v >> 16); }
void putTag(Bytes& b, const char (&tag)[5]) { b.insert(b.end(), tag, tag + 4); }

bool writeFile(const std::filesystem::path& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) {
        std::cerr << "gen_assets: cannot write " << path.string() << '\n';
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- sounds

constexpr int kRate = 22050;

struct Partial {
    double freq;   // Hz
    double level;  // relative amplitude
    double decay;  // exponential time constant, seconds
};

// A percussive tick: decaying partials behind a raised-cosine attack, tapered
// to silence at the end, free of DC and scaled to the given peak (dBFS).
std::vector<double> tick(int samples, double attack, std::initializer_list<Partial> partials,
                         double peakDb) {
    const double taper = 0.004;
    const double length = static_cast<double>(samples - 1) / kRate;
    std::vector<double> s(samples);
    for (int i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double env = t < attack ? 0.5 - 0.5 * std::cos(kPi * t / attack) : 1.0;
        if (length - t < taper) env *= 0.5 - 0.5 * std::cos(kPi * (length - t) / taper);
        double v = 0;
        for (const Partial& p : partials)
            v += p.level * std::exp(-t / p.decay) * std::sin(2 * kPi * p.freq * t);
        s[i] = env * v;
    }
    // Subtract the mean through a window that vanishes at both ends, so the
    // first and last samples stay exactly zero.
    double sum = 0, windowSum = 0;
    std::vector<double> window(samples);
    for (int i = 0; i < samples; ++i) {
        window[i] = std::pow(std::sin(kPi * i / (samples - 1)), 2);
        sum += s[i];
        windowSum += window[i];
    }
    for (int i = 0; i < samples; ++i) s[i] -= sum / windowSum * window[i];

    double peak = 0;
    for (double v : s) peak = std::max(peak, std::abs(v));
    const double gain = std::pow(10.0, peakDb / 20.0) / peak;
    for (double& v : s) v *= gain;
    return s;
}

Bytes wavFile(const std::vector<double>& samples) {
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    Bytes b;
    putTag(b, "RIFF");
    put32(b, 36 + dataSize);
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, 1);          // PCM
    put16(b, 1);          // mono
    put32(b, kRate);
    put32(b, kRate * 2);  // bytes per second
    put16(b, 2);          // block align
    put16(b, 16);         // bits per sample
    putTag(b, "data");
    put32(b, dataSize);
    for (double v : samples)
        put16(b, static_cast<std::uint16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767)));
    return b;
}

// ---------------------------------------------------------------- geometry

struct Pt {
    double x, y;
};
using Poly = std::vector<Pt>;
using Shape = std::function<bool(Pt)>;

// Even-odd rule.
Shape polygon(Poly p) {
    return [p = std::move(p)](Pt q) {
        bool inside = false;
        for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
            if ((p[i].y > q.y) != (p[j].y > q.y) &&
                q.x < p[j].x + (q.y - p[j].y) * (p[i].x - p[j].x) / (p[i].y - p[j].y))
                inside = !inside;
        }
        return inside;
    };
}

Shape roundedRect(double x0, double y0, double x1, double y1, double r) {
    return [=](Pt q) {
        if (q.x < x0 || q.x > x1 || q.y < y0 || q.y > y1) return false;
        const double dx = q.x - std::clamp(q.x, x0 + r, x1 - r);
        const double dy = q.y - std::clamp(q.y, y0 + r, y1 - r);
        return dx * dx + dy * dy <= r * r;
    };
}

// A stroke of half-width hw along the circle of radius r around c, from
// startDeg sweeping sweepDeg clockwise (0 = twelve o'clock), with round caps.
Shape arc(Pt c, double r, double hw, double startDeg, double sweepDeg) {
    const auto onCircle = [=](double deg) {
        const double a = deg * kPi / 180;
        return Pt{c.x + r * std::sin(a), c.y - r * std::cos(a)};
    };
    const Pt capA = onCircle(startDeg), capB = onCircle(startDeg + sweepDeg);
    return [=](Pt q) {
        const auto near = [&](Pt p) { return std::hypot(q.x - p.x, q.y - p.y) <= hw; };
        const double dx = q.x - c.x, dy = q.y - c.y;
        if (std::abs(std::hypot(dx, dy) - r) > hw) return false;
        double deg = std::atan2(dx, -dy) * 180 / kPi - startDeg;
        deg = std::fmod(deg + 720, 360);
        return deg <= sweepDeg || near(capA) || near(capB);
    };
}

// Moves every edge of a simple polygon inwards by d (outwards when d < 0)
// and joins neighbouring edges with mitred corners.
Poly inset(const Poly& p, double d) {
    double area = 0;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        area += p[j].x * p[i].y - p[i].x * p[j].y;
    const double side = area > 0 ? 1 : -1;
    const auto inwardNormal = [&](Pt a, Pt b) {
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        return Pt{-side * (b.y - a.y) / len, side * (b.x - a.x) / len};
    };
    Poly out;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Pt prev = p[(i + p.size() - 1) % p.size()], next = p[(i + 1) % p.size()];
        const Pt n1 = inwardNormal(prev, p[i]), n2 = inwardNormal(p[i], next);
        const double k = d / (1 + n1.x * n2.x + n1.y * n2.y);
        out.push_back({p[i].x + k * (n1.x + n2.x), p[i].y + k * (n1.y + n2.y)});
    }
    return out;
}

Poly place(Poly p, double scale, Pt origin) {
    for (Pt& q : p) q = {origin.x + q.x * scale, origin.y + q.y * scale};
    return p;
}

// Pointer arrow with its tip at (0,0). The right-hand edge runs along
// x = y + 0.5, which keeps the tip pixel itself inside the shape.
const Poly kArrow = {{0, 0},      {0, 17},      {4.2, 13.0}, {7.3, 19.8},
                     {10.3, 18.5}, {7.4, 12.4}, {12.9, 12.4}, {0.5, 0}};

// Four-headed "move" arrow centred on c: shaft half-width w, heads of
// half-width h starting at distance a from the centre, tips at distance len.
Poly moveArrows(Pt c, double w, double a, double h, double len) {
    const Poly arm = {{w, -w}, {a, -w}, {a, -h}, {len, 0}, {a, h}, {a, w}};
    Poly out;
    for (int quarter = 0; quarter < 4; ++quarter) {
        for (Pt q : arm) {
            for (int k = 0; k < quarter; ++k) q = {-q.y, q.x};
            out.push_back({c.x + q.x, c.y + q.y});
        }
    }
    return out;
}

// ---------------------------------------------------------------- raster

struct Rgba {
    double r, g, b, a;  // 0..1, straight alpha
};
using Paint = std::function<Rgba(Pt)>;

Rgba hex(std::uint32_t rgb, double alpha = 1) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

Paint vertical(Rgba top, Rgba bottom, double y0, double y1) {
    return [=](Pt p) {
        const double t = std::clamp((p.y - y0) / (y1 - y0), 0.0, 1.0);
        return Rgba{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                    top.b + (bottom.b - top.b) * t, top.a + (bottom.a - top.a) * t};
    };
}

// Square image drawn in design units; each fill composites a shape over the
// existing pixels. A hard canvas rounds coverage to all-or-nothing, for
// bitmaps that only have a 1-bit mask.
class Canvas {
public:
    Canvas(int size, double unitsAcross, bool hard)
        : size_(size), scale_(size / unitsAcross), hard_(hard), px_(size * size, Rgba{0, 0, 0, 0}) {}

    int size() const { return size_; }

    void fill(const Shape& shape, Rgba colour) {
        fill(shape, [colour](Pt) { return colour; });
    }

    void fill(const Shape& shape, const Paint& paint) {
        constexpr int kSub = 4;
        for (int y = 0; y < size_; ++y) {
            for (int x = 0; x < size_; ++x) {
                int hits = 0;
                for (int sy = 0; sy < kSub; ++sy)
                    for (int sx = 0; sx < kSub; ++sx)
                        hits += shape({(x + (sx + 0.5) / kSub) / scale_, (y + (sy + 0.5) / kSub) / scale_});
                double cover = static_cast<double>(hits) / (kSub * kSub);
                if (hard_) cover = cover >= 0.5 ? 1 : 0;
                if (cover == 0) continue;
                const Rgba c = paint({(x + 0.5) / scale_, (y + 0.5) / scale_});
                const double a = c.a * cover;
                Rgba& d = px_[y * size_ + x];  // premultiplied
                d = {c.r * a + d.r * (1 - a), c.g * a + d.g * (1 - a), c.b * a + d.b * (1 - a), a + d.a * (1 - a)};
            }
        }
    }

    // Straight-alpha colour as 8-bit B, G, R, A.
    std::array<unsigned, 4> bgra(int x, int y) const {
        const Rgba& p = px_[y * size_ + x];
        const auto byte = [](double v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
        if (p.a <= 0) return {0, 0, 0, 0};
        return {byte(p.b / p.a), byte(p.g / p.a), byte(p.r / p.a), byte(p.a)};
    }

private:
    int size_;
    double scale_;
    bool hard_;
    std::vector<Rgba> px_;
};

// ---------------------------------------------------------------- icon files

// Device-independent bitmap as stored in .ico/.cur: header with doubled
// height, colour rows bottom-up, then the 1-bit AND mask (1 = transparent).
Bytes iconDib(const Canvas& c, int bitsPerPixel) {
    const int n = c.size();
    const int colourRow = (n * bitsPerPixel / 8 + 3) / 4 * 4;
    const int maskRow = (n + 31) / 32 * 4;
    Bytes b;
    put32(b, 40);
    put32(b, n);
    put32(b, 2 * n);
    put16(b, 1);
    put16(b, bitsPerPixel);
    put32(b, 0);  // BI_RGB
    put32(b, (colourRow + maskRow) * n);
    for (int i = 0; i < 4; ++i) put32(b, 0);
    const auto transparent = [&](int x, int y) { return c.bgra(x, y)[3] < (bitsPerPixel == 32 ? 1u : 128u); };
    for (int y = n - 1; y >= 0; --y) {
        const std::size_t start = b.size();
        for (int x = 0; x < n; ++x) {
            const auto px = c.bgra(x, y);
            const bool clear = transparent(x, y);
            for (int k = 0; k < bitsPerPixel / 8; ++k) put8(b, clear && k < 3 ? 0 : px[k]);
        }
        b.resize(start + colourRow, 0);
    }
    for (int y = n - 1; y >= 0; --y) {
        Bytes row(maskRow, 0);
        for (int x = 0; x < n; ++x)
            if (transparent(x, y)) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

struct IconImage {
    int size;
    Bytes dib;
    unsigned field1, field2;  // icons: planes and bit count; cursors: hot spot x and y
};

// type 1 = icon, 2 = cursor.
Bytes iconContainer(unsigned type, const std::vector<IconImage>& images) {
    Bytes b;
    put16(b, 0);
    put16(b, type);
    put16(b, static_cast<unsigned>(images.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (const IconImage& img : images) {
        put8(b, img.size);
        put8(b, img.size);
        put8(b, 0);  // no palette
        put8(b, 0);
        put16(b, img.field1);
        put16(b, img.field2);
        put32(b, static_cast<std::uint32_t>(img.dib.size()));
        put32(b, offset);
        offset += static_cast<std::uint32_t>(img.dib.size());
    }
    for (const IconImage& img : images) b.insert(b.end(), img.dib.begin(), img.dib.end());
    return b;
}

// ---------------------------------------------------------------- artwork

// Drag cursor: the pointer arrow plus a four-way arrow mark, dark blue with a
// white outline, hot spot on the arrow tip at (0,0).
Bytes dragCursor() {
    Canvas c(32, 32, true);
    const Rgba outline = hex(0xFFFFFF), body = hex(0x1A3A96);
    c.fill(polygon(kArrow), outline);
    c.fill(polygon(inset(kArrow, 1)), body);
    const Poly mark = moveArrows({23, 23}, 1, 4, 3, 7);
    c.fill(polygon(inset(mark, -1)), outline);
    c.fill(polygon(mark), body);
    return iconContainer(2, {{32, iconDib(c, 24), 0, 0}});
}

// Program icon: a rounded tile in the base colour, a progress ring around the
// tip of a white pointer -- the pointer resting while the dwell time runs.
Canvas iconArt(int size, std::uint32_t light, std::uint32_t dark, std::uint32_t rim) {
    Canvas c(size, 32, false);
    const bool small = size <= 16;
    c.fill(roundedRect(0.5, 0.5, 31.5, 31.5, 7), hex(rim));
    c.fill(roundedRect(1.7, 1.7, 30.3, 30.3, 5.8), vertical(hex(light), hex(dark), 2, 30));

    // At 16 pixels the ring is thicker and kept two pixels inside the
    // tile's edge, and the pointer ends inside the tile.
    const Pt tip{small ? 10.5 : 11.0, small ? 10.5 : 11.0};
    const double radius = small ? 5.0 : 7, stroke = small ? 2.4 : 1.5;
    c.fill(arc(tip, radius, stroke, 0, 360), hex(0xFFFFFF, 0.3));
    c.fill(arc(tip, radius, stroke, 0, 250), hex(0xFFD23F));

    const Poly pointer = place(kArrow, 0.95, tip);
    c.fill(polygon(pointer), hex(0x0E1E40));
    c.fill(polygon(inset(pointer, small ? 1.2 : 1.3)), hex(0xFFFFFF));
    return c;
}

Bytes iconFile(std::uint32_t light, std::uint32_t dark, std::uint32_t rim) {
    std::vector<IconImage> images;
    for (int size : {32, 16}) images.push_back({size, iconDib(iconArt(size, light, dark, rim), 32), 1, 32});
    return iconContainer(1, images);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: gen_assets OUTDIR\n";
        return 1;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::cerr << "gen_assets: cannot create " << dir.string() << ": " << ec.message() << '\n';
        return 1;
    }

    // Main click: bright 2.4 kHz burst over a short low thump.
    const auto click = tick(2205, 0.0008,
                            {{2400, 1.0, 0.006}, {3500, 0.45, 0.004}, {170, 0.6, 0.012}}, -6);
    // Secondary tick: quieter, lower and rounder.
    const auto click2 = tick(1257, 0.0012, {{1500, 1.0, 0.007}, {4100, 0.2, 0.003}, {260, 0.4, 0.008}}, -11);

    const std::pair<const char*, Bytes> files[] = {
        {"click.wav", wavFile(click)},
        {"click2.wav", wavFile(click2)},
        {"drag.cur", dragCursor()},
        {"lumidor.ico", iconFile(0x5AA2F0, 0x1F5FC0, 0x123C80)},
        {"companion.ico", iconFile(0x5CCB7E, 0x1F8E4A, 0x135A2E)},
    };
    for (const auto& [name, data] : files)
        if (!writeFile(dir / name, data)) return 1;
    return 0;
}
