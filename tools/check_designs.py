#!/usr/bin/env python3
"""Checks the built design library against what the program loads from it.

    check_designs.py --rc build/win/designs/LumidorRes.rc
                     --bmp-dir build/win/designs [--dll dist/LumidorRes.dll]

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

Prints one line per failed check and a summary "N passed, N failed"; exits 1
when anything failed.
"""

import argparse
import os
import re
import struct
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
    try:
        with open(dll_path, "rb") as f:
            pe = PE(f.read())
    except (OSError, ValueError, struct.error) as e:
        c.check(False, f"{dll_path}: {e}")
        return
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


def main():
    ap = argparse.ArgumentParser(description="Checks LumidorRes.rc, its BMP files and the DLL.")
    ap.add_argument("--rc", required=True)
    ap.add_argument("--bmp-dir", required=True)
    ap.add_argument("--dll")
    args = ap.parse_args()
    names = expected()
    c = Checks()
    check_rc(c, args.rc, args.bmp_dir, names)
    pixels = check_bmps(c, args.bmp_dir, names)
    check_pictures_differ(c, pixels)
    check_menu_colour_at_corners(c, pixels)
    if args.dll:
        check_dll(c, args.dll, args.bmp_dir, names)
    for f in c.failed:
        print("FAILED:", f)
    print(f"check_designs: {c.passed} passed, {len(c.failed)} failed")
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())
