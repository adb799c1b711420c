#!/usr/bin/env python3
"""Checks the built design library against what the program loads from it,
and measures whether a user can tell its pictures apart.

    check_designs.py --rc build/win/designs/LumidorRes.rc
                     --bmp-dir build/win/designs [--dll dist/LumidorRes.dll]
                     [--scaler build/host/design_scale]

The expected names and sizes are written out here on purpose, independent
of resources/designs/library.json, so that a change of the design sources
cannot quietly change the contract with the program:

  - every design has the 33 button pictures "<design>_<picture><U|D|F>",
    120 x 120 pixels, 24 bits per pixel (the loader reads rows of exactly
    width x 3 bytes, which a width of 120 gives without fill bytes);
  - every design has the four layout previews "<design>_PREVDYN", _PREVHOR,
    _PREVVER and _PREV2COL in the sizes the appearance page is laid out for.

With --dll the module itself is read: it must be a DLL without code to run
(no entry point, no imports), and its bitmap resources must be exactly the
expected names, each holding the bytes of its BMP file.

With --scaler PATH (the host tool design_scale, which runs the menu's own
picture scaling) every button picture - from the DLL when --dll is given,
otherwise from its BMP file - is scaled as the menu shows it at every zoom
step, 1 to 7 (30, 34, 40, 48, 60, 80 and 120 pixels), and compared pixel
by pixel by the contrast ratio of relative luminance (WCAG 2.1:
(L1 + 0.05) / (L2 + 0.05)). Two pictures "differ" in a pixel where they
reach 3:1 there. At every size:

  - states: normal, hover and pressed picture of every button differ
    pairwise in at least 10 % of the pixels;
  - actions: the normal pictures of left, double, drag, middle and right
    click differ pairwise in at least 8 % of the pixels;
  - lit parts kept: hover and pressed pictures of left, middle and right
    click keep what tells them apart - at most 10 % of the pixels in which
    two of them differ are swapped (see kept_share), so that a pressed
    state never shows the lit part of another button.

For each design and measure the weakest figure is printed with the
pictures and the size it was found at.

Prints one line per failed check and a summary "N passed, N failed"; exits 1
when anything failed.
"""

import argparse
import os
import re
import struct
import subprocess
import sys

DESIGNS = ["Standard", "Maus", "Punkte", "Kontrast"]
PICTURES = ["Left", "Right", "Middle", "2Left", "Drag", "Setup",
            "Macro_A", "Macro_B", "Macro_C", "Macro_D", "Macro_E"]
STATES = ["U", "D", "F"]
PICTURE_SIZE = (120, 120)
PREVIEWS = {"PREVDYN": (100, 80), "PREVHOR": (100, 16), "PREVVER": (16, 100),
            "PREV2COL": (28, 52)}
RT_BITMAP = 2


def expected():
    """{resource name: (width, height)} of the whole library."""
    out = {}
    for d in DESIGNS:
        for p in PICTURES:
            for s in STATES:
                out[f"{d}_{p}{s}"] = PICTURE_SIZE
        for p, size in PREVIEWS.items():
            out[f"{d}_{p}"] = size
    return out


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = []

    def check(self, ok, what):
        if ok:
            self.passed += 1
        else:
            self.failed.append(what)
        return ok


# ---------------------------------------------------------------- BMP files

def parse_bmp(data):
    """Returns (width, height, bottom-up rows of pixel bytes) of a plain
    24-bit BMP, or raises ValueError naming what is wrong."""
    if len(data) < 54 or data[:2] != b"BM":
        raise ValueError("no BMP file header")
    file_size, = struct.unpack_from("<I", data, 2)
    offset, = struct.unpack_from("<I", data, 10)
    hsize, w, h, planes, bpp, comp, image_size = struct.unpack_from("<IiiHHII", data, 14)
    if hsize != 40:
        raise ValueError(f"info header of {hsize} bytes, not 40")
    if planes != 1 or bpp != 24 or comp != 0:
        raise ValueError(f"{bpp} bits per pixel, compression {comp}: not plain 24-bit")
    if h <= 0:
        raise ValueError("rows stored top-down")
    stride = (w * 3 + 3) & ~3
    if offset != 54 or file_size != len(data) or len(data) != 54 + stride * h:
        raise ValueError("sizes in the header do not match the file")
    rows = [data[offset + r * stride: offset + r * stride + w * 3] for r in range(h)]
    return w, h, rows


def check_bmps(c, bmp_dir, names):
    pixels = {}
    for name, (ew, eh) in sorted(names.items()):
        path = os.path.join(bmp_dir, name + ".bmp")
        try:
            with open(path, "rb") as f:
                w, h, rows = parse_bmp(f.read())
        except (OSError, ValueError) as e:
            c.check(False, f"{name}.bmp: {e}")
            continue
        if c.check((w, h) == (ew, eh), f"{name}.bmp: {w} x {h}, expected {ew} x {eh}"):
            pixels[name] = b"".join(rows)
    return pixels


def check_pictures_differ(c, pixels):
    """Catches template mistakes that draw the same thing twice: the three
    states of a button, the buttons of a design and the designs themselves
    must all look different, and no picture may be one flat colour."""
    cases = []
    for d in DESIGNS:
        for p in PICTURES:
            for a, b in (("U", "D"), ("U", "F"), ("D", "F")):
                cases.append((f"{d}_{p}{a}", f"{d}_{p}{b}"))
        for i, p in enumerate(PICTURES):
            for q in PICTURES[i + 1:]:
                cases.append((f"{d}_{p}U", f"{d}_{q}U"))
    for i, d in enumerate(DESIGNS):
        for e in DESIGNS[i + 1:]:
            cases.append((f"{d}_LeftU", f"{e}_LeftU"))
    for a, b in cases:
        if a in pixels and b in pixels:
            c.check(pixels[a] != pixels[b], f"{a} and {b} are the same picture")
    for name, px in sorted(pixels.items()):
        colours = {px[i:i + 3] for i in range(0, len(px), 3)}
        c.check(len(colours) >= 3, f"{name}: only {len(colours)} colour(s)")


def check_menu_colour_at_corners(c, pixels):
    """The button pictures sit side by side in the menu without gaps; their
    corners show the menu background RGB(198, 198, 197) so the rounded keys
    stand apart."""
    menu = bytes((197, 198, 198))  # stored blue, green, red
    for d in DESIGNS:
        for p in PICTURES:
            for s in STATES:
                name = f"{d}_{p}{s}"
                if name not in pixels:
                    continue
                px = pixels[name]
                w = PICTURE_SIZE[0]
                corners = [px[0:3], px[(w - 1) * 3:w * 3],
                           px[-3:], px[-w * 3:-w * 3 + 3]]
                c.check(all(k == menu for k in corners),
                        f"{name}: corners are not the menu colour")


# ---------------------------------------------------------------- RC file

RC_LINE = re.compile(r'^\s*(\S+)\s+BITMAP\s+"([^"]+)"\s*$')


def check_rc(c, rc_path, bmp_dir, names):
    try:
        with open(rc_path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        c.check(False, f"{rc_path}: {e}")
        return
    seen = {}
    for line in lines:
        s = line.strip()
        if not s or s.startswith("//") or s.startswith("LANGUAGE"):
            continue
        m = RC_LINE.match(line)
        if not c.check(m is not None, f"{rc_path}: unexpected line: {s}"):
            continue
        name, path = m.groups()
        c.check(name not in seen, f"{rc_path}: {name} listed twice")
        seen[name] = path
    for name in sorted(names):
        if c.check(name in seen, f"{rc_path}: {name} missing"):
            same = os.path.realpath(seen[name]) == os.path.realpath(
                os.path.join(bmp_dir, name + ".bmp"))
            c.check(same, f"{rc_path}: {name} points to {seen[name]}")
    for name in sorted(set(seen) - set(names)):
        c.check(False, f"{rc_path}: {name} is not a resource of the library")


# ---------------------------------------------------------------- the DLL

class PE:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe, = struct.unpack_from("<I", data, 0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, nsec, _, _, _, opt_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        opt = pe + 24
        magic, = struct.unpack_from("<H", data, opt)
        if magic != 0x20B:
            raise ValueError("not a 64-bit image")
        self.size_of_code, = struct.unpack_from("<I", data, opt + 4)
        self.entry, = struct.unpack_from("<I", data, opt + 16)
        ndirs, = struct.unpack_from("<I", data, opt + 108)
        self.dirs = [struct.unpack_from("<II", data, opt + 112 + 8 * i) for i in range(ndirs)]
        self.sections = []
        for i in range(nsec):
            off = opt + opt_size + 40 * i
            name = data[off:off + 8].rstrip(b"\0").decode()
            vsize, va, raw_size, raw_ptr = struct.unpack_from("<IIII", data, off + 8)
            self.sections.append((name, va, max(vsize, raw_size), raw_ptr))

    def offset(self, rva):
        for _, va, size, raw in self.sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError(f"RVA {rva:#x} outside every section")

    def directory(self, index):
        return self.dirs[index] if index < len(self.dirs) else (0, 0)

    def imports(self):
        """Names of the imported DLLs."""
        rva, size = self.directory(1)
        names = []
        if not rva or not size:
            return names
        off = self.offset(rva)
        while True:
            desc = struct.unpack_from("<IIIII", self.data, off)
            if not any(desc):
                return names
            name_off = self.offset(desc[3])
            names.append(self.data[name_off:self.data.index(b"\0", name_off)].decode())
            off += 20

    def export_count(self):
        rva, size = self.directory(0)
        if not rva or not size:
            return 0
        functions, names = struct.unpack_from("<II", self.data, self.offset(rva) + 20)
        return max(functions, names)

    def resources(self):
        """{(type, name): data} with type and name as int or upper-case str."""
        rva, size = self.directory(2)
        out = {}
        if not rva or not size:
            return out
        base = self.offset(rva)

        def entries(off):
            named, ids = struct.unpack_from("<HH", self.data, base + off + 12)
            for i in range(named + ids):
                key, target = struct.unpack_from("<II", self.data, base + off + 16 + 8 * i)
                if key & 0x80000000:
                    p = base + (key & 0x7FFFFFFF)
                    n, = struct.unpack_from("<H", self.data, p)
                    key = self.data[p + 2:p + 2 + 2 * n].decode("utf-16-le").upper()
                yield key, target

        for rtype, t in entries(0):
            for name, n in entries(t & 0x7FFFFFFF):
                for _, leaf in entries(n & 0x7FFFFFFF):
                    data_rva, data_size = struct.unpack_from("<II", self.data, base + leaf)
                    o = self.offset(data_rva)
                    out[rtype, name] = self.data[o:o + data_size]
        return out


def check_dll(c, dll_path, bmp_dir, names):
    """Checks the module; returns its resources, None when it is unreadable."""
    try:
        with open(dll_path, "rb") as f:
            pe = PE(f.read())
    except (OSError, ValueError, struct.error) as e:
        c.check(False, f"{dll_path}: {e}")
        return None
    c.check(pe.machine == 0x8664, f"{dll_path}: machine {pe.machine:#x}, not x86-64")
    c.check(pe.characteristics & 0x2000, f"{dll_path}: not marked as a DLL")
    c.check(pe.entry == 0, f"{dll_path}: has an entry point at {pe.entry:#x}")
    c.check(pe.size_of_code == 0, f"{dll_path}: {pe.size_of_code} bytes of code")
    c.check(not pe.imports(), f"{dll_path}: imports {pe.imports()}")
    c.check(pe.export_count() == 0, f"{dll_path}: exports {pe.export_count()} functions")
    res = pe.resources()
    types = {t for t, _ in res}
    c.check(types <= {RT_BITMAP}, f"{dll_path}: resource types other than bitmaps: {types}")
    in_dll = {n for t, n in res if t == RT_BITMAP}
    for name in sorted(names):
        key = name.upper()
        if not c.check(key in in_dll, f"{dll_path}: bitmap {name} missing"):
            continue
        try:
            with open(os.path.join(bmp_dir, name + ".bmp"), "rb") as f:
                file_data = f.read()
        except OSError as e:
            c.check(False, f"{name}.bmp: {e}")
            continue
        # A BITMAP resource is the BMP file without its 14-byte file header.
        c.check(res[RT_BITMAP, key] == file_data[14:],
                f"{dll_path}: bitmap {name} differs from {name}.bmp")
    extra = in_dll - {n.upper() for n in names}
    c.check(not extra, f"{dll_path}: unexpected bitmaps {sorted(extra)}")
    return res


# ---------------------------------------------------------------- legibility

ACTIONS = ["Left", "2Left", "Drag", "Middle", "Right"]
# The pictures that show the same mouse with another part lit.
MOUSE_BUTTONS = ["Left", "Middle", "Right"]
STEPS = (1, 2, 3, 4, 5, 6, 7)   # every zoom step of the menu: 30 to 120 pixels
CONTRAST = 3.0                  # WCAG 2.1 non-text contrast
STATE_BAR = 0.10
ACTION_BAR = 0.08
KEPT_BAR = 0.90
KEPT_AREA = 0.01


def _linear(c):
    c /= 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


_LINEAR = [_linear(c) for c in range(256)]


def luminance(rgb):
    """Relative luminance of an sRGB colour 0xRRGGBB, plus 0.05: the
    contrast ratio of two colours is the larger of these divided by the
    smaller."""
    return (0.2126 * _LINEAR[rgb >> 16 & 255] + 0.7152 * _LINEAR[rgb >> 8 & 255]
            + 0.0722 * _LINEAR[rgb & 255] + 0.05)


def contrast_ratio(a, b):
    la, lb = luminance(a), luminance(b)
    return max(la, lb) / min(la, lb)


def _reaches(a, b, ratio):
    return a >= ratio * b or b >= ratio * a


class Scaled:
    """One picture as the menu shows it at one size: width, height and the
    luminance (plus 0.05) of every pixel, rows in storage order."""

    def __init__(self, width, height, lum):
        self.width, self.height, self.lum = width, height, lum


def scale_pictures(scaler, dibs, steps):
    """Scales DIBs (a BITMAPINFOHEADER and the rows, as a BITMAP resource
    holds them) with the program's own code, the host tool design_scale:
    [[Scaled for each step] for each DIB]."""
    run = subprocess.run([scaler] + [str(s) for s in steps], input=b"".join(dibs),
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if run.returncode != 0:
        raise ValueError(f"{scaler}: {run.stderr.decode(errors='replace').strip()}")
    data = run.stdout
    known = {}
    result = []
    pos = 0
    for _ in dibs:
        per_step = []
        for _ in steps:
            w, h = struct.unpack_from("<ii", data, pos)
            pos += 8
            lum = []
            for v in struct.unpack_from(f"<{w * h}I", data, pos):
                x = known.get(v)
                if x is None:
                    x = known[v] = luminance(v)
                lum.append(x)
            pos += 4 * w * h
            per_step.append(Scaled(w, h, lum))
        result.append(per_step)
    if pos != len(data):
        raise ValueError(f"{scaler}: {len(data) - pos} bytes more than expected")
    return result


def differing_share(a, b, ratio=CONTRAST):
    """Share of the pixel positions where two pictures of one size reach
    the contrast ratio."""
    return sum(1 for x, y in zip(a.lum, b.lum) if _reaches(x, y, ratio)) / len(a.lum)


def _erode(mask, w, h, r):
    """The positions whose whole (2r + 1) x (2r + 1) square lies in mask."""
    def centres(inside, n):
        out = [False] * n
        run = 0
        for k in range(n):
            run = run + 1 if inside(k) else 0
            if run >= 2 * r + 1:
                out[k - r] = True
        return out

    across = []
    for y in range(h):
        across += centres(lambda x: mask[y * w + x], w)
    out = [False] * (w * h)
    for x in range(w):
        for y, inside in enumerate(centres(lambda y: across[y * w + x], h)):
            out[y * w + x] = inside
    return out


def kept_share(x_normal, y_normal, x_shown, y_shown, ratio=CONTRAST):
    """Whether two buttons keep, in another state, what tells them apart.

    The pixels compared are the inside of the areas where the normal
    pictures of x and y reach the contrast ratio, one pixel in from their
    edge for every 30 pixels of size (the edges move when a state draws
    the symbol a little lower). A pixel is swapped when, in the pictures
    shown, x is nearer (lower ratio) to y's normal picture than to its own
    and y nearer to x's: a pressed state that turns lit parts dark and
    dark parts lit swaps the pixels that tell left from right click.
    Returns the share of the compared pixels that are not swapped; None
    when they are fewer than KEPT_AREA of the picture (pictures that differ
    only in thin lines)."""
    w, h = x_normal.width, x_normal.height
    differs = [_reaches(a, b, ratio) for a, b in zip(x_normal.lum, y_normal.lum)]
    inside = _erode(differs, w, h, max(1, w // 30))
    swapped = total = 0
    for i, compared in enumerate(inside):
        if not compared:
            continue
        xn, yn, xs, ys = x_normal.lum[i], y_normal.lum[i], x_shown.lum[i], y_shown.lum[i]
        total += 1
        if (max(xs, yn) / min(xs, yn) < max(xs, xn) / min(xs, xn)
                and max(ys, xn) / min(ys, xn) < max(ys, yn) / min(ys, yn)):
            swapped += 1
    if total < KEPT_AREA * w * h:
        return None
    return 1 - swapped / total


class Weakest:
    """The lowest figure of one measure and where it was found."""

    def __init__(self):
        self.value = None
        self.where = "nothing measured"

    def add(self, value, where):
        if self.value is None or value < self.value:
            self.value, self.where = value, where

    def text(self):
        return "-" if self.value is None else f"{100 * self.value:.1f} % ({self.where})"


def check_legibility(c, scaled, report=print):
    """scaled: {picture resource name: [Scaled for each of STEPS]}. Checks
    the three bars for every design and size; reports the weakest figure
    of each design and measure."""
    for d in DESIGNS:
        mine = {n[len(d) + 1:]: v for n, v in scaled.items() if n.startswith(d + "_")}
        if not mine:
            continue
        states, actions, kept = Weakest(), Weakest(), Weakest()
        for si in range(len(STEPS)):
            pic = {n: v[si] for n, v in mine.items()}
            size = f"{next(iter(pic.values())).width} px"
            for p in PICTURES:
                for a, b in (("U", "F"), ("U", "D"), ("F", "D")):
                    if p + a in pic and p + b in pic:
                        share = differing_share(pic[p + a], pic[p + b])
                        where = f"{p} {a}/{b} at {size}"
                        states.add(share, where)
                        c.check(share >= STATE_BAR,
                                f"{d}: {where}: {100 * share:.1f} % of the pixels differ "
                                f"by {CONTRAST:g}:1, fewer than {100 * STATE_BAR:.0f} %")
            for i, p in enumerate(ACTIONS):
                for q in ACTIONS[i + 1:]:
                    if p + "U" in pic and q + "U" in pic:
                        share = differing_share(pic[p + "U"], pic[q + "U"])
                        where = f"{p}/{q} at {size}"
                        actions.add(share, where)
                        c.check(share >= ACTION_BAR,
                                f"{d}: {where}: {100 * share:.1f} % of the pixels differ "
                                f"by {CONTRAST:g}:1, fewer than {100 * ACTION_BAR:.0f} %")
            for i, p in enumerate(MOUSE_BUTTONS):
                for q in MOUSE_BUTTONS[i + 1:]:
                    for st in ("F", "D"):
                        four = [p + "U", q + "U", p + st, q + st]
                        if not all(n in pic for n in four):
                            continue
                        share = kept_share(*(pic[n] for n in four))
                        if share is None:
                            continue
                        where = f"{p}{st}/{q}{st} at {size}"
                        kept.add(share, where)
                        c.check(share >= KEPT_BAR,
                                f"{d}: {where}: {100 * (1 - share):.1f} % of the pixels that "
                                f"tell {p} from {q} are swapped, more than "
                                f"{100 * (1 - KEPT_BAR):.0f} %")
        report(f"{d}: weakest states {states.text()}; actions {actions.text()}; "
               f"lit parts kept {kept.text()}")


def legibility_sources(bmp_dir, resources):
    """{picture resource name: DIB bytes} of every button picture: from
    the DLL's resources when they were read, otherwise from the BMP files
    (without their 14-byte file header). Missing ones are left out; the
    checks above report them."""
    out = {}
    for name in sorted(expected()):
        if not any(name.endswith(f"_{p}{s}") for p in PICTURES for s in STATES):
            continue
        if resources is not None:
            data = resources.get((RT_BITMAP, name.upper()))
        else:
            try:
                with open(os.path.join(bmp_dir, name + ".bmp"), "rb") as f:
                    data = f.read()[14:]
            except OSError:
                data = None
        if data:
            out[name] = data
    return out


def check_legibility_of(c, scaler, sources, report=print):
    names = sorted(sources)
    try:
        per_step = scale_pictures(scaler, [sources[n] for n in names], STEPS)
    except (OSError, ValueError, struct.error) as e:
        c.check(False, f"scaling the pictures: {e}")
        return
    check_legibility(c, dict(zip(names, per_step)), report)


def main():
    ap = argparse.ArgumentParser(description="Checks LumidorRes.rc, its BMP files and the DLL.")
    ap.add_argument("--rc", required=True)
    ap.add_argument("--bmp-dir", required=True)
    ap.add_argument("--dll")
    ap.add_argument("--scaler", help="the host tool design_scale: measure the pictures")
    args = ap.parse_args()
    names = expected()
    c = Checks()
    check_rc(c, args.rc, args.bmp_dir, names)
    pixels = check_bmps(c, args.bmp_dir, names)
    check_pictures_differ(c, pixels)
    check_menu_colour_at_corners(c, pixels)
    resources = None
    if args.dll:
        resources = check_dll(c, args.dll, args.bmp_dir, names)
    if args.scaler:
        check_legibility_of(c, args.scaler, legibility_sources(args.bmp_dir, resources))
    for f in c.failed:
        print("FAILED:", f)
    print(f"check_designs: {c.passed} passed, {len(c.failed)} failed")
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())
