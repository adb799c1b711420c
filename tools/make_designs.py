#!/usr/bin/env python3
"""Builds the button pictures of LumidorRes.dll from the design sources.

The sources in resources/designs/ are SVG templates with ${name} parameters
and a palette per design (see resources/designs/README.md). For one design
this script fills the templates for every picture and state and for the
layout previews, lays them out on one sheet, renders the sheet once with
rsvg-convert, reads the pixels back through ImageMagick and cuts them into
24-bit BMP files, one per bitmap resource.

    make_designs.py list    --src DIR [designs] [--design NAME]   names, ';'-separated
    make_designs.py render  --src DIR --design NAME --out DIR
    make_designs.py rc      --src DIR --bmp-dir DIR --out FILE.rc
    make_designs.py sheet   --src DIR --bmp-dir DIR --scaler TOOL --out FILE.png
                            [--design NAME]...

"sheet" draws the contact sheet: every picture of every design in its
three states as stored and as the menu shows it at zoom step 1, the menu
at step 1 and the previews. TOOL is the host tool design_scale, which
scales with the program's own code.

Tools: rsvg-convert (librsvg2-bin) and ImageMagick's convert; the
environment variables RSVG_CONVERT and IM_CONVERT name other copies.
"""

import argparse
import base64
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

RSVG = os.environ.get("RSVG_CONVERT", "rsvg-convert")
# /usr/local/bin may hold a wrapper that changes transparent pixels; the
# real ImageMagick is asked for by its full path.
IM_CONVERT = os.environ.get("IM_CONVERT", "/usr/bin/convert")

SVG_NS = "http://www.w3.org/2000/svg"
PARAM = re.compile(r"\$\{([A-Za-z_][A-Za-z0-9_]*)\}")


class DesignError(Exception):
    pass


# ---------------------------------------------------------------- sources

def load_library(src):
    with open(os.path.join(src, "library.json"), encoding="utf-8") as f:
        return json.load(f)


def picture_names(lib):
    return list(lib["pictures"])


def preview_names(lib):
    return [k for k in lib["previews"] if k.startswith("PREV")]


def resource_names(lib, design):
    """Bitmap resource names of one design, pictures first."""
    names = [f"{design}_{p}{s}" for p in picture_names(lib) for s in lib["states"]]
    names += [f"{design}_{p}" for p in preview_names(lib)]
    return names


class Design:
    """One design: its palette and its templates."""

    def __init__(self, src, lib, name):
        self.name = name
        self.lib = lib
        folder = os.path.join(src, name)
        with open(os.path.join(folder, "palette.json"), encoding="utf-8") as f:
            self.palette = json.load(f)
        self.templates = {}
        for fn in sorted(os.listdir(folder)):
            if fn.endswith(".svg"):
                with open(os.path.join(folder, fn), encoding="utf-8") as f:
                    self.templates[fn[:-4]] = f.read()
        for needed in ["tile"] + sorted({p["symbol"] for p in lib["pictures"].values()}):
            if needed not in self.templates:
                raise DesignError(f"design {name}: template {needed}.svg is missing")
        self.shared = {}
        for fn in sorted(os.listdir(src)):
            if fn.endswith(".svg"):
                with open(os.path.join(src, fn), encoding="utf-8") as f:
                    self.shared[fn[:-4]] = f.read()

    def params(self, picture, state, uid):
        """Parameters of one picture in one state, later entries winning."""
        p = {"id": uid, "design": self.name, "picture": picture, "state": state,
             "menu": self.lib["menu_colour"]}
        p.update(self.palette.get("common", {}))
        p.update(self.palette.get(state, {}))
        table = dict(self.lib["pictures"][picture])
        table.pop("symbol")
        p.update(table)
        p.update(self.palette.get("buttons", {}).get(picture, {}))
        p.update(self.palette.get("button_states", {}).get(picture, {}).get(state, {}))
        return p

    def expand(self, text, params, where, depth=0):
        """Fills ${name} from params, or with the template of that name."""
        if depth > 6:
            raise DesignError(f"{where}: parameters nest too deeply")

        def one(m):
            key = m.group(1)
            if key in params:
                return str(params[key])
            if key in self.templates:
                return self.expand(self.templates[key], params, where, depth + 1)
            raise DesignError(f"{where}: unknown parameter ${{{key}}}")

        for _ in range(8):
            text, count = PARAM.subn(one, text)
            if not count:
                return text
        raise DesignError(f"{where}: parameters refer to each other in a loop")

    def tile(self, picture, state, uid):
        """SVG fragment of one 120 x 120 picture (user units = pixels)."""
        where = f"{self.name}_{picture}{state}"
        params = self.params(picture, state, uid)
        symbol = self.lib["pictures"][picture]["symbol"]
        params["symbol"] = self.expand(self.templates[symbol], params, where)
        return self.expand(self.templates["tile"], params, where)


# ---------------------------------------------------------------- layouts

def layout_menu(kind, names, setup, w, key_actions, key_gap):
    """Places menu buttons as the menu window does: returns the positions
    [(name, x, y)] and the menu size (width, height). Every slot is w x w."""
    h = w
    placed = []
    g = 0
    for n, name in enumerate(names):
        if kind != "two_columns" and name in key_actions:
            g = key_gap
        if kind == "row":
            placed.append((name, 2 + g + n * w, 2))
        elif kind == "column":
            placed.append((name, 2, 2 + g + n * h))
        elif kind == "two_columns":
            placed.append((name, 2 + (n % 2) * w, 2 + (n // 2) * h))
        else:
            raise DesignError(f"unknown layout {kind}")
    if setup:
        N = len(names)
        if kind == "row":
            placed.append((setup, 8 + g + N * w, 2))
        elif kind == "column":
            placed.append((setup, 2, 8 + g + N * h))
        else:
            placed.append((setup, 2 + (N % 2) * w, 2 + (N // 2) * h))
    x_last, y_last = (placed[-1][1], placed[-1][2]) if placed else (2, 2)
    if kind == "row":
        size = (x_last + w + 2, h + 4)
    elif kind == "column":
        size = (w + 4, y_last + h + 2)
    else:
        size = (2 * w + 4, y_last + h + 2)
    return placed, size


def preview_menu(design, cfg, uid):
    """SVG fragment and size of the menu drawn in a preview."""
    pv = design.lib["previews"]
    size = design.lib["picture_size"]
    w = cfg["button"]
    placed, (mw, mh) = layout_menu(cfg["layout"], pv["buttons"], pv["setup"], w,
                                   pv["key_actions"], pv["key_gap"])
    parts = [f'<rect width="{mw}" height="{mh}" fill="{design.lib["menu_colour"]}"/>']
    for i, (name, x, y) in enumerate(placed):
        state = "D" if name == pv["pressed"] else "U"
        body = design.tile(name, state, f"{uid}b{i}")
        parts.append(f'<svg x="{x}" y="{y}" width="{w}" height="{w}" '
                     f'viewBox="0 0 {size} {size}">{body}</svg>')
    return "".join(parts), mw, mh


def preview(design, prev_name, uid):
    """SVG fragment and size of one preview bitmap."""
    cfg = design.lib["previews"][prev_name]
    menu, mw, mh = preview_menu(design, cfg, uid)
    if "template" not in cfg:
        return menu, mw, mh
    template = cfg["template"][:-4]
    params = design.params("Left", "U", uid)
    params.update({"menu_svg": menu, "menu_w": mw, "menu_h": mh,
                   "width": cfg["width"], "height": cfg["height"]})
    text = design.expand(design.shared[template], params, f"{design.name}_{prev_name}")
    return text, cfg["width"], cfg["height"]


# ---------------------------------------------------------------- pixels

def write_bmp(path, width, height, rgb_rows):
    """24-bit BMP (BITMAPINFOHEADER, no colour table), rows bottom-up and
    padded to four bytes. rgb_rows: top row first, bytes R, G, B."""
    stride = (width * 3 + 3) & ~3
    pad = b"\0" * (stride - width * 3)
    data = bytearray()
    for row in reversed(rgb_rows):
        bgr = bytearray(row)
        bgr[0::3], bgr[2::3] = row[2::3], row[0::3]
        data += bgr + pad
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data),
                       2835, 2835, 0, 0)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(header + info + data)
    os.replace(tmp, path)


def read_bmp(path):
    """Reads a 24-bit BMP: (width, height, rows bottom row first, each a
    bytearray of B, G, R triples)."""
    with open(path, "rb") as f:
        d = f.read()
    if d[:2] != b"BM":
        raise DesignError(f"{path}: not a BMP file")
    off, = struct.unpack_from("<I", d, 10)
    size, w, h, planes, bpp, comp = struct.unpack_from("<IiiHHI", d, 14)
    if size != 40 or planes != 1 or bpp != 24 or comp != 0 or w <= 0 or h <= 0:
        raise DesignError(f"{path}: not a plain bottom-up 24-bit BMP")
    stride = (w * 3 + 3) & ~3
    rows = [bytearray(d[off + r * stride: off + r * stride + w * 3]) for r in range(h)]
    return w, h, rows


def png_bytes(width, height, rgb_rows):
    """A PNG file (8-bit RGB) from rows top first, bytes R, G, B."""
    raw = b"".join(b"\0" + bytes(r) for r in rgb_rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def rasterise(svg_text, width, height, workdir, stem):
    """Renders an SVG document once and returns its pixels as rows of
    R, G, B bytes, top row first."""
    svg_path = os.path.join(workdir, stem + ".svg")
    png_path = os.path.join(workdir, stem + ".png")
    with open(svg_path, "w", encoding="utf-8") as f:
        f.write(svg_text)
    subprocess.run([RSVG, "-o", png_path, svg_path], check=True)
    raw = subprocess.run([IM_CONVERT, png_path, "-background", "#C6C6C5", "-flatten",
                          "-alpha", "off", "-depth", "8", "rgb:-"],
                         check=True, stdout=subprocess.PIPE).stdout
    if len(raw) != width * height * 3:
        raise DesignError(f"{stem}: rendered {len(raw)} bytes, expected {width}x{height} RGB")
    return [raw[y * width * 3:(y + 1) * width * 3] for y in range(height)]


def scale_with(scaler, pictures, step):
    """Scales pictures as the menu does at a zoom step, with the program's
    own code (the host tool design_scale). pictures: [(width, height, rows
    bottom row first, each of B, G, R triples)]. Returns [(width, height,
    rows top row first, each of R, G, B bytes)]."""
    dib = bytearray()
    for w, h, rows in pictures:
        pad = b"\0" * (((w * 3 + 3) & ~3) - w * 3)
        dib += struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, 0, 0, 0, 0, 0)
        dib += b"".join(bytes(r) + pad for r in rows)
    out = subprocess.run([scaler, str(step)], input=bytes(dib), stdout=subprocess.PIPE,
                         check=True).stdout
    result = []
    pos = 0
    for _ in pictures:
        w, h = struct.unpack_from("<ii", out, pos)
        pos += 8
        rows = []
        for _ in range(h):
            row = bytearray(out[pos:pos + 4 * w])
            pos += 4 * w
            # Stored 0x00RRGGBB little-endian: bytes B, G, R, 0.
            rows.append(bytes(bytearray(v for x in range(w)
                                        for v in (row[4 * x + 2], row[4 * x + 1], row[4 * x]))))
        result.append((w, h, rows[::-1]))
    if pos != len(out):
        raise DesignError(f"{scaler}: unexpected output")
    return result


def rgb_top_first(rows_bottom_first):
    """Rows of B, G, R triples, bottom row first, as rows of R, G, B bytes
    with the top row first."""
    out = []
    for r in reversed(rows_bottom_first):
        t = bytearray(r)
        t[0::3], t[2::3] = r[2::3], r[0::3]
        out.append(bytes(t))
    return out


# ---------------------------------------------------------------- commands

def cmd_list(args):
    lib = load_library(args.src)
    if args.what == "designs":
        print(";".join(lib["designs"]))
        return
    designs = [args.design] if args.design else lib["designs"]
    print(";".join(n for d in designs for n in resource_names(lib, d)))


def cmd_render(args):
    lib = load_library(args.src)
    if args.design not in lib["designs"]:
        raise DesignError(f"{args.design} is not a design of library.json")
    design = Design(args.src, lib, args.design)
    size = lib["picture_size"]
    pics = picture_names(lib)
    states = lib["states"]
    # One sheet per design: the pictures in a grid (a row per state), the
    # previews in a strip below.
    items = []
    for si, state in enumerate(states):
        for pi, pic in enumerate(pics):
            items.append((f"{args.design}_{pic}{state}", pi * size, si * size, size, size,
                          design.tile(pic, state, f"t{pi}{state}")))
    x = 0
    strip_y = len(states) * size
    strip_h = 0
    for name in preview_names(lib):
        body, w, h = preview(design, name, f"p{name}")
        items.append((f"{args.design}_{name}", x, strip_y, w, h, body))
        x += w + 4
        strip_h = max(strip_h, h)
    sheet_w = max(len(pics) * size, x)
    sheet_h = strip_y + strip_h
    parts = [f'<svg xmlns="{SVG_NS}" width="{sheet_w}" height="{sheet_h}" '
             f'viewBox="0 0 {sheet_w} {sheet_h}">',
             f'<rect width="{sheet_w}" height="{sheet_h}" fill="{lib["menu_colour"]}"/>']
    for name, ix, iy, w, h, body in items:
        # Pictures and previews are drawn in their own pixels: user space = w x h.
        parts.append(f'<svg x="{ix}" y="{iy}" width="{w}" height="{h}" viewBox="0 0 {w} {h}" '
                     f'overflow="hidden">{body}</svg>')
    parts.append("</svg>\n")
    os.makedirs(args.out, exist_ok=True)
    rows = rasterise("\n".join(parts), sheet_w, sheet_h, args.out, args.design)
    for name, ix, iy, w, h, _ in items:
        write_bmp(os.path.join(args.out, name + ".bmp"), w, h,
                  [rows[iy + r][ix * 3:(ix + w) * 3] for r in range(h)])


def cmd_rc(args):
    lib = load_library(args.src)
    lines = ["// Generated by tools/make_designs.py: the button pictures and layout",
             "// previews of every design. Do not edit.", "",
             "// The pictures hold no text: language neutral.",
             "LANGUAGE 0, 0", ""]
    for d in lib["designs"]:
        for name in resource_names(lib, d):
            path = os.path.abspath(os.path.join(args.bmp_dir, name + ".bmp")).replace("\\", "/")
            lines.append(f'{name} BITMAP "{path}"')
        lines.append("")
    tmp = args.out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    os.replace(tmp, args.out)


SHEET_STATES = (("U", "normal"), ("F", "hover"), ("D", "pressed"))


def sheet_layout(lib, bmp_dir, scaler, designs):
    """What the contact sheet shows and where: (width, height, pictures,
    labels). pictures: [(x, y, width, height, rows top first of R, G, B)],
    labels: [(x, y, text, font size)]. Per design: every picture in its
    three states as stored (120 pixels, zoom step 7) and as the menu
    shows it at zoom step 1 (30 pixels), the menu in a row at step 1 with
    the left click pressed and the pointer resting on the drag button, and
    the layout previews."""
    size = lib["picture_size"]
    pics = picture_names(lib)
    pv = lib["previews"]
    label_w, gap, pad = 72, 4, 12
    pictures, labels = [], []
    width = label_w + len(pics) * (size + gap)
    y = 0

    def stored(name):
        return read_bmp(os.path.join(bmp_dir, name + ".bmp"))

    for design in designs:
        labels.append((4, y + 30, design, 22))
        y += 44
        keys = [(p, s) for s, _ in SHEET_STATES for p in pics]
        files = {k: stored(f"{design}_{k[0]}{k[1]}") for k in keys}
        grids = [("as stored: zoom step 7, 120 pixels",
                  {k: (w, h, rgb_top_first(rows)) for k, (w, h, rows) in files.items()}),
                 ("as the menu shows them at zoom step 1, 30 pixels",
                  dict(zip(keys, scale_with(scaler, [files[k] for k in keys], 1))))]
        for heading, grid in grids:
            labels.append((label_w, y + 12, heading, 13))
            y += 18
            cell = grid[keys[0]][0]
            for s, text in SHEET_STATES:
                labels.append((4, y + cell // 2 + 5, text, 13))
                for pi, p in enumerate(pics):
                    w, h, rows = grid[p, s]
                    pictures.append((label_w + pi * (cell + gap), y, w, h, rows))
                y += cell + gap
            y += pad
        # The menu in a row at step 1, laid out as the program does.
        shown = {name: "D" if name == pv["pressed"] else ("F" if name == "Drag" else "U")
                 for name in lib["menu_order"] + [pv["setup"]]}
        scaled = dict(zip(shown, scale_with(scaler, [stored(f"{design}_{n}{s}")
                                                     for n, s in shown.items()], 1)))
        tw = scaled[lib["menu_order"][0]][0]
        placed, (mw, mh) = layout_menu("row", lib["menu_order"], pv["setup"], tw,
                                       pv["key_actions"], pv["key_gap"])
        canvas = [bytearray(bytes.fromhex(lib["menu_colour"][1:]) * mw) for _ in range(mh)]
        for name, px, py in placed:
            w, h, rows = scaled[name]
            for r in range(h):
                canvas[py + r][px * 3:(px + w) * 3] = rows[r]
        labels.append((4, y + mh // 2 + 5, "menu", 13))
        pictures.append((label_w, y, mw, mh, [bytes(r) for r in canvas]))
        x = label_w + mw + 40
        row_h = mh
        for name in preview_names(lib):
            w, h, rows = stored(f"{design}_{name}")
            labels.append((x, y + 10, name, 11))
            pictures.append((x, y + 14, w, h, rgb_top_first(rows)))
            x += max(w, 60) + 16
            row_h = max(row_h, 14 + h)
        y += row_h + pad
    return width, y, pictures, labels


def cmd_sheet(args):
    """Contact sheet (see sheet_layout), drawn without colour reduction so
    that every pixel is the pixel the program shows."""
    lib = load_library(args.src)
    width, height, pictures, labels = sheet_layout(lib, args.bmp_dir, args.scaler,
                                                   args.design or lib["designs"])
    body = []
    for x, y, w, h, rows in pictures:
        data = base64.b64encode(png_bytes(w, h, rows)).decode()
        body.append(f'<image x="{x}" y="{y}" width="{w}" height="{h}" '
                    f'image-rendering="optimizeSpeed" href="data:image/png;base64,{data}"/>')
    for x, y, text, size_px in labels:
        weight = "bold" if size_px >= 20 else "normal"
        body.append(f'<text x="{x}" y="{y}" font-family="DejaVu Sans, sans-serif" '
                    f'font-size="{size_px}" font-weight="{weight}" fill="#202020">{text}</text>')
    svg = (f'<svg xmlns="{SVG_NS}" width="{width}" height="{height}" '
           f'viewBox="0 0 {width} {height}">'
           f'<rect width="{width}" height="{height}" fill="#F4F4F2"/>' + "".join(body) + "</svg>\n")
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "sheet.svg")
        png = os.path.join(tmp, "sheet.png")
        with open(src, "w", encoding="utf-8") as f:
            f.write(svg)
        subprocess.run([RSVG, "-o", png, src], check=True)
        subprocess.run([IM_CONVERT, png, "-strip", "-alpha", "off",
                        "-define", "png:compression-level=9", "PNG24:" + args.out], check=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = ap.add_subparsers(dest="cmd", required=True)
    for name in ("list", "render", "rc", "sheet"):
        p = sub.add_parser(name)
        p.add_argument("--src", required=True, help="resources/designs")
        if name == "list":
            p.add_argument("what", nargs="?", choices=("resources", "designs"),
                           default="resources")
            p.add_argument("--design", help="only the resources of this design")
        if name == "render":
            p.add_argument("--design", required=True)
            p.add_argument("--out", required=True)
        if name == "sheet":
            p.add_argument("--design", action="append",
                           help="only this design (repeatable); all by default")
        if name in ("rc", "sheet"):
            p.add_argument("--bmp-dir", required=True)
            p.add_argument("--out", required=True)
        if name == "sheet":
            p.add_argument("--scaler", required=True,
                           help="the host tool design_scale (the program's own scaling)")
    args = ap.parse_args()
    try:
        {"list": cmd_list, "render": cmd_render, "rc": cmd_rc, "sheet": cmd_sheet}[args.cmd](args)
    except (DesignError, OSError, subprocess.CalledProcessError, KeyError, ValueError) as e:
        print(f"make_designs: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
